/*
 * Takes the first argument as the command, passes the remaining ones to that command's function
 * and returns its result as the process exit code, after creating the kind of application object
 * the command needs.
 */
#include "cli/KorvoCli.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>

static const char* const Usage =
    "usage: korvo-cli COMMAND ...\n"
    "  check [--lang pascal|c] [--proc NAME] FILE...   parse files, one line of result each\n"
    "  tree [--lang pascal|c] FILE [PROC]              print the block tree\n"
    "  export [--format png|svg|pdf|bmp] [--all] ... FILE [PROC]\n"
    "                                                  render views to picture files\n"
    "korvo-cli COMMAND --help tells more.";

int main(int argc, char** argv) {
  // Rendering needs fonts, hence a GUI application, but never a display.
  const bool rendering = argc > 1 && std::strcmp(argv[1], "export") == 0;
  // Qt reads this variable while the QGuiApplication is constructed, so it is set before that; a
  // value the user already gave is kept.
  if (rendering && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::unique_ptr<QCoreApplication> app =
      rendering ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
  QStringList args = app->arguments().mid(1);
  const QString command = args.isEmpty() ? QString() : args.takeFirst();
  if (command == u"check") return KorvoCli::Check(args);
  if (command == u"tree") return KorvoCli::Tree(args);
  if (command == u"export") return KorvoCli::Export(args);
  if (command == u"--help" || command == u"-h" || command == u"help") {
    KorvoCli::Out(QString::fromLatin1(Usage));
    return 0;
  }
  // An unknown command and a missing one, which leaves command empty, both end here with exit code
  // 1.
  KorvoCli::Err(QString::fromLatin1(Usage));
  return 1;
}
