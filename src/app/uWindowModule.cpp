/*
 * Sets up the application and its arguments before building the window, then runs the event loop.
 */
#include "app/uWindowModule.h"

#include "app/IDialogs.h"
#include "app/u_Korvo.h"

#include <QApplication>

int KorvoWindowMain(int& Argc, char** Argv) {
  QApplication app(Argc, Argv);
  SetAppIdentity(QStringLiteral("Korvo"));
  ProgramArgs = app.arguments();
  SaveCommandLine();
  TfrmKorvo window(std::unique_ptr<IDialogs>(NewQtDialogs(nullptr)));
  window.StartAfterCreate();
  window.show();
  const int code = app.exec();
  // A nonzero ExitCode wins over the loop's result: 2 and 0 return 2.
  return ExitCode != 0 ? ExitCode : code;
}
