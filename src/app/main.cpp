#include "app/IDialogs.h"
#include "app/u_Korvo.h"
#include "app/ufKorvoHelp.h"
#include "settings/UtilitiesDx.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

// The batch mode and the usage are told apart before any application object exists: they
// need no display.
static bool NeedsNoWindow(int argc, char** argv) {
  return (argc > 2 && qstrcmp(argv[argc - 1], "-b") == 0) ||
         (argc == 2 && qstrcmp(argv[1], "--help") == 0);
}

int main(int argc, char** argv) {
  if (NeedsNoWindow(argc, argv)) {
    QCoreApplication app(argc, argv);
    SetAppIdentity(QStringLiteral("Korvo"));
    ProgramArgs = app.arguments();
    if (IsUsageCommandLine()) {
      std::fputs(qPrintable(KorvoUsage()), stdout);
      return 0;
    }
    if (IsBatchCommandLine()) {
      RunBatch();
      MessageHooks.Exit(ExitCode);  // a large tree needs no tearing down
    }
  }
  QApplication app(argc, argv);
  SetAppIdentity(QStringLiteral("Korvo"));
  ProgramArgs = app.arguments();
  SaveCommandLine();
  TfrmKorvo window(std::unique_ptr<IDialogs>(NewQtDialogs(nullptr)));
  window.StartAfterCreate();
  window.show();
  const int code = app.exec();
  return ExitCode != 0 ? ExitCode : code;
}
