#include "app/u_Korvo.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ProgramArgs = app.arguments();
  if (IsBatchCommandLine()) {
    RunBatch();
    MessageHooks.Exit(ExitCode);  // a large tree needs no tearing down
  }
  SaveCommandLine();
  std::fputs("korvo: the window is not built yet; use -b as the last parameter for a batch check\n",
             stderr);
  return ExitFailure;
}
