/*
 * Carries out the commands check and tree, which share one argument reader and one way to load a
 * source. Each builds a TCommandArgs, looks at its help flag and Error first, then calls
 * LoadAndParse and reads the result from the block tree. LoadAndParse works on the global
 * SourceDoc, so a file replaces the one before it and its result must be printed before the next
 * is loaded. Results go to stdout, usage errors to the message hook.
 */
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

void Err(const QString& Text) { MessageHooks.ShowMessage(Text); }

// Matches the exact lower-case names. For other names it gives lgUnknown, which TCommandArgs
// reports as an error, while LoadAndParse takes it as a request to go by the file name.
tLanguage LanguageByName(const QString& Name) {
  if (Name == u"pascal") return lgPascal;
  if (Name == u"c") return lgC;
  return lgUnknown;
}

// Does the work of OpenSourceOrThrow and LoadSourceOrThrow without a window. The current directory
// stays as it is, so further relative names on the command line still resolve.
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

// The value name is what makes Qt expect a value, and TakesValue tests for it; an empty one would
// turn this into a flag.
QCommandLineOption ValueOption(const char* Name, const char* Value) {
  return QCommandLineOption(QString::fromLatin1(Name), QString(), QString::fromLatin1(Value));
}

QCommandLineOption FlagOption(const QStringList& Names) { return QCommandLineOption(Names); }

TCommandArgs::TCommandArgs(const QStringList& Args, const QList<QCommandLineOption>& Options)
    : options_(Options) {
  options_ << FlagOption({QStringLiteral("h"), QStringLiteral("help")})
           << ValueOption("lang", "LANG");
  parser_.addOptions(options_);
  // The parser takes the first argument for the program's name.
  if (!parser_.parse(QStringList{QStringLiteral("korvo-cli")} + Args)) {
    Error = OptionError(Args);
    return;
  }
  // Of several values the last counts: "--lang c --lang pascal" gives lgPascal, but an unknown one
  // stops at once.
  for (const QString& name : Values(QStringLiteral("lang")))
    if ((Lang = LanguageByName(name)) == lgUnknown) {
      Error = QStringLiteral("unknown language \"%1\" (pascal or c)").arg(name);
      return;
    }
}

// The option Arg names, such as "width" for "--width" and "o" for "-o".
static QString OptionName(QString Arg) { return Arg.remove(0, Arg.startsWith(u"--") ? 2 : 1); }

// Puts a failed parse into words by trying the causes in turn: an unknown name, a value missing at
// the end, a value where none belongs. Qt's own text is the last resort.
QString TCommandArgs::OptionError(const QStringList& Args) const {
  const QStringList unknown = parser_.unknownOptionNames();
  // Qt reports names without dashes, so the length decides how many to put back: "x" becomes "-x",
  // "colour" becomes "--colour".
  if (!unknown.isEmpty())
    return QStringLiteral("unknown option ") + QString(unknown[0].size() > 1 ? 2 : 1, u'-') +
           unknown[0];
  // An option goes without its value only at the end: it takes the next argument, whatever
  // that is.
  const QString last = Args.isEmpty() ? QString() : Args.last();
  if (last.startsWith(u'-') && TakesValue(OptionName(last)))
    return last + QStringLiteral(" needs a value");
  // Else a value was given to an option that takes none: "--all=1".
  for (const QString& a : Args) {
    // "--verbose=1" is cut to "--verbose", and its name "verbose" is then looked up among the
    // options.
    const QString option = a.section(u'=', 0, 0);
    if (a.startsWith(u'-') && a.contains(u'=') && !TakesValue(OptionName(option)))
      return option + QStringLiteral(" takes no value");
  }
  return parser_.errorText();
}

bool TCommandArgs::TakesValue(const QString& Name) const {
  for (const QCommandLineOption& o : options_)
    if (o.names().contains(Name)) return !o.valueName().isEmpty();
  return false;
}

int Check(const QStringList& Args) {
  const TCommandArgs args(Args, {FlagOption({QStringLiteral("v"), QStringLiteral("verbose")}),
                                 ValueOption("proc", "NAME")});
  if (args.Help()) {
    Out(QString::fromLatin1(CheckUsage));
    return 0;
  }
  const QStringList files = args.Positional();
  if (!args.Error.isEmpty() || files.isEmpty()) {
    Err(args.Error.isEmpty() ? QString::fromLatin1(CheckUsage) : args.Error);
    return ExitFailure;
  }
  const QString proc = args.Value(QStringLiteral("proc"));
  const bool verbose = args.IsSet(QStringLiteral("verbose"));
  bool openFailed = false, parseFailed = false;
  for (const QString& file : files) {
    QElapsedTimer timer;
    timer.start();
    try {
      LoadAndParse(file, args.Lang, proc);
      // Taken before the blocks are counted, so it covers reading and parsing alone; 2500000 ns
      // print as 2.5 ms.
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      Out(QStringLiteral("%1: ok, %2 blocks, %3 ms")
              .arg(file)
              .arg(CountLinked(TBlock::BlockByNr(0)))
              .arg(ms, 0, 'f', 1));
    } catch (const EFatal& e) {
      (e.Exit == ExitParseError ? parseFailed : openFailed) = true;
      // A message may hold line breaks; they become blanks so that the file keeps to one line.
      Out(file + QStringLiteral(": ") +
          e.Message().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
      if (verbose && !e.Reason.isEmpty()) Out(QStringLiteral("  reason: ") + e.Reason);
    }
  }
  // An open failure outweighs a parse error whatever their order: one of each gives ExitFailure,
  // parse errors alone give ExitParseError.
  return openFailed ? ExitFailure : parseFailed ? ExitParseError : 0;
}

// Takes file and procedure by position and, unlike Check, returns the exit code that the failure
// itself carries.
int Tree(const QStringList& Args) {
  const TCommandArgs args(Args, {});
  if (args.Help()) {
    Out(QString::fromLatin1(TreeUsage));
    return 0;
  }
  const QStringList positional = args.Positional();
  if (!args.Error.isEmpty() || positional.isEmpty() || positional.size() > 2) {
    Err(args.Error.isEmpty() ? QString::fromLatin1(TreeUsage) : args.Error);
    return ExitFailure;
  }
  try {
    // value(1) gives an empty string when no PROC was named, where an index would run past the
    // list.
    LoadAndParse(positional[0], args.Lang, positional.value(1));
  } catch (const EFatal& e) {
    Err(e.Message());
    return e.Exit;
  }
  // The dump ends with its last line's break.
  Out(DumpTree(TBlock::BlockByNr(0)).chopped(1));
  return 0;
}

}  // namespace KorvoCli
