#include "app/IDialogs.h"
#include "app/u_Korvo.h"
#include "settings/UtilitiesDx.h"

#include <QApplication>
#include <QCoreApplication>

// The batch mode decides before any application object exists: it needs no display.
static bool BatchRequested(int argc, char** argv) {
  return argc > 2 && qstrcmp(argv[argc - 1], "-b") == 0;
}

int main(int argc, char** argv) {
  if (BatchRequested(argc, argv)) {
    QCoreApplication app(argc, argv);
    SetAppIdentity(QStringLiteral("Korvo"));
    ProgramArgs = app.arguments();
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
