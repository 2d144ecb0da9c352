#include "cli/KorvoCli.h"

#include <QCoreApplication>

static const char* const Usage =
    "usage: korvo-cli COMMAND ...\n"
    "  check [--lang pascal|c] [--proc NAME] FILE...   parse files, one line of result each\n"
    "  tree [--lang pascal|c] FILE [PROC]              print the block tree\n"
    "korvo-cli COMMAND --help tells more.";

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString command = args.isEmpty() ? QString() : args.takeFirst();
  if (command == u"check") return KorvoCli::Check(args);
  if (command == u"tree") return KorvoCli::Tree(args);
  if (command == u"--help" || command == u"-h" || command == u"help") {
    KorvoCli::Out(QString::fromLatin1(Usage));
    return 0;
  }
  KorvoCli::Err(QString::fromLatin1(Usage));
  return 1;
}
