// korvo-cli: the core without a window. Each command is one function over its arguments
// and returns the process exit code.
#pragma once

#include "model/uGlobalData.h"

#include <QCommandLineParser>
#include <QStringList>

namespace KorvoCli {

// Reads FileName into SourceDoc with Lang (lgUnknown: by the extension) and Proc, and
// parses it. Throws EFatal.
void LoadAndParse(const QString& FileName, tLanguage Lang, const QString& Proc);

// "pascal" or "c"; lgUnknown for anything else.
tLanguage LanguageByName(const QString& Name);

// An option that takes a value, named Value in messages; one that takes none.
QCommandLineOption ValueOption(const char* Name, const char* Value);
QCommandLineOption FlagOption(const QStringList& Names);

// A command's arguments, read with --help (-h), --lang and the command's own Options.
// Error tells the first problem found the way korvo-cli words it: an unknown option, an
// option without its value, or a --lang that names no language.
class TCommandArgs {
 public:
  TCommandArgs(const QStringList& Args, const QList<QCommandLineOption>& Options);
  TCommandArgs(const TCommandArgs&) = delete;
  TCommandArgs& operator=(const TCommandArgs&) = delete;

  bool Help() const { return parser_.isSet(QStringLiteral("help")); }
  bool IsSet(const QString& Name) const { return parser_.isSet(Name); }
  // The last value given to the option Name, or every one in order.
  QString Value(const QString& Name) const { return parser_.value(Name); }
  QStringList Values(const QString& Name) const { return parser_.values(Name); }
  QStringList Positional() const { return parser_.positionalArguments(); }

  tLanguage Lang = lgUnknown;
  QString Error;

 private:
  QString OptionError(const QStringList& Args) const;
  bool TakesValue(const QString& Name) const;
  QCommandLineParser parser_;
  QList<QCommandLineOption> options_;
};

int Check(const QStringList& Args);
int Tree(const QStringList& Args);
int Export(const QStringList& Args);  // needs a QGuiApplication

void Out(const QString& Text);  // a line to standard output
// A line to standard error, through the program's message writer (korvo-cli keeps the
// default hooks).
void Err(const QString& Text);

}  // namespace KorvoCli
