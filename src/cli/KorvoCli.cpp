#include "cli/KorvoCli.h"

#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "model/uTreeDump.h"
#include "scan/uScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace KorvoCli {

void Out(const QString& Text) {
  const QByteArray b = Text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
  std::fputc('\n', stdout);
}

void Err(const QString& Text) {
  const QByteArray b = Text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
  std::fputc('\n', stderr);
}

tLanguage LanguageByName(const QString& Name) {
  if (Name == u"pascal") return lgPascal;
  if (Name == u"c") return lgC;
  return lgUnknown;
}

void LoadAndParse(const QString& FileName, tLanguage Lang, const QString& Proc) {
  SourceDoc.Lang = Lang != lgUnknown ? Lang : LanguageOfFile(FileName);
  SetSourceLines(ReadSourceLines(FileName));
  SourceDoc.Name = QFileInfo(FileName).fileName();
  SourceDoc.Proc = Proc;
  ParseSourceOrThrow();
}

static const char* const CheckUsage =
    "usage: korvo-cli check [-v] [--lang pascal|c] [--proc NAME] FILE...\n"
    "Parses each file and prints one line per file: the file, \"ok\", the number of blocks\n"
    "and the time, or the message of the failure. Exit code: 0 when every file parsed,\n"
    "1 when a file could not be opened, has no parser or names no such procedure,\n"
    "else 7 when a parse failed.\n"
    "-v adds to a parse failure a line with the reason the parser knew: what was still\n"
    "open and where it began, or what the text ended inside. Positions are line:column,\n"
    "counted from 0 as in the message.";

static const char* const TreeUsage =
    "usage: korvo-cli tree [--lang pascal|c] FILE [PROC]\n"
    "Prints the block tree of FILE (or of the procedure PROC, a name or a line number):\n"
    "one line per block, indented by depth: Nr, kind, start-end as line:column,\n"
    "TxtZeilen/SubZeilen, the flags in brackets, and the header of a view in quotes.";

// Options shared by the commands: --lang and --proc; the rest are positional.
struct tOptions {
  tLanguage Lang = lgUnknown;
  QString Proc;
  QStringList Files;
  QString Error;
  bool Help = false;
  bool Verbose = false;
};

// --proc and -v belong to check only.
static tOptions ParseOptions(const QStringList& Args, bool forCheck) {
  tOptions o;
  for (qsizetype i = 0; i < Args.size(); ++i) {
    const QString& a = Args[i];
    if (a == u"--help" || a == u"-h") {
      o.Help = true;
    } else if (forCheck && (a == u"-v" || a == u"--verbose")) {
      o.Verbose = true;
    } else if (a == u"--lang" || (forCheck && a == u"--proc")) {
      if (i + 1 >= Args.size()) {
        o.Error = a + QStringLiteral(" needs a value");
        return o;
      }
      const QString v = Args[++i];
      if (a == u"--proc") {
        o.Proc = v;
      } else if ((o.Lang = LanguageByName(v)) == lgUnknown) {
        o.Error = QStringLiteral("unknown language \"%1\" (pascal or c)").arg(v);
        return o;
      }
    } else if (a.startsWith(u"--")) {
      o.Error = QStringLiteral("unknown option ") + a;
      return o;
    } else {
      o.Files << a;
    }
  }
  return o;
}

int Check(const QStringList& Args) {
  const tOptions o = ParseOptions(Args, true);
  if (o.Help) {
    Out(QString::fromLatin1(CheckUsage));
    return 0;
  }
  if (!o.Error.isEmpty() || o.Files.isEmpty()) {
    Err(o.Error.isEmpty() ? QString::fromLatin1(CheckUsage) : o.Error);
    return ExitFailure;
  }
  bool openFailed = false, parseFailed = false;
  for (const QString& file : o.Files) {
    QElapsedTimer timer;
    timer.start();
    try {
      LoadAndParse(file, o.Lang, o.Proc);
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      Out(QStringLiteral("%1: ok, %2 blocks, %3 ms")
              .arg(file)
              .arg(CountLinked(TBlock::BlockByNr(0)))
              .arg(ms, 0, 'f', 1));
    } catch (const EFatal& e) {
      (e.Exit == ExitParseError ? parseFailed : openFailed) = true;
      Out(file + QStringLiteral(": ") + e.Message().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
      if (o.Verbose && !e.Reason.isEmpty()) Out(QStringLiteral("  reason: ") + e.Reason);
    }
  }
  return openFailed ? ExitFailure : parseFailed ? ExitParseError : 0;
}

int Tree(const QStringList& Args) {
  const tOptions o = ParseOptions(Args, false);
  if (o.Help) {
    Out(QString::fromLatin1(TreeUsage));
    return 0;
  }
  if (!o.Error.isEmpty() || o.Files.isEmpty() || o.Files.size() > 2) {
    Err(o.Error.isEmpty() ? QString::fromLatin1(TreeUsage) : o.Error);
    return ExitFailure;
  }
  try {
    LoadAndParse(o.Files[0], o.Lang, o.Files.value(1));
  } catch (const EFatal& e) {
    Err(e.Message());
    return e.Exit;
  }
  const QByteArray dump = DumpTree(TBlock::BlockByNr(0)).toUtf8();
  std::fwrite(dump.constData(), 1, size_t(dump.size()), stdout);
  return 0;
}

}  // namespace KorvoCli
