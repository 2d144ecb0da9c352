/*
 * Holds the globals the units share and turns a fatal error into a message and a process exit.
 * Both FatalError forms settle ExitCode, then send the formatted text and the code through
 * MessageHooks, which start out writing to standard error.
 */
#include "model/uGlobalData.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

tLargeVector<tTextRecord> TextRuns;
int32_t TextRunCount = 0;
tSourceDoc SourceDoc;
int ExitCode = 0;

const char* const ErrorMessages[] = {
    "File \"%s\" not found",
    "not supported",
    "Scanner/Parser Error (may be $IF(DEF)-Problem)\r\nLine / Row / ClassNesting / Block  =  %s",
    "Proc \"%s\" not found",
    "Line %s constains no Proc-Declaration",
    "out of memory for this size",
};
static_assert(std::size(ErrorMessages) == ErrorMessageCount);

QString FormatFatal(uint8_t Index, const QString& Arg) {
  // An index past the table, such as 6, becomes errNotSupported; that text has no %s, so Arg is
  // dropped.
  const int known = Index < ErrorMessageCount ? int(Index) : int(errNotSupported);
  QString s = QString::fromLatin1(ErrorMessages[known]);
  const qsizetype at = s.indexOf(QLatin1String("%s"));
  if (at >= 0) s.replace(at, 2, Arg);
  return s;
}

QString PosText(const tSourcePos& P) { return QStringLiteral("%1:%2").arg(P.ze).arg(P.sp); }

// The base is built first, so the message reads arg before the move empties it.
EFatal::EFatal(uint8_t index, QString arg, int exitCode, QString reason)
    : std::runtime_error(FormatFatal(index, arg).toStdString()),
      Index(index),
      Arg(std::move(arg)),
      Exit(exitCode),
      Reason(std::move(reason)) {}

static void WriteStdErr(const QString& Text) {
  const QByteArray b = Text.toLocal8Bit();
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

tMessageHooks MessageHooks{
    WriteStdErr,
    WriteStdErr,
    [](int code) {
      // _Exit runs no destructors or atexit handlers, so buffered output is flushed here first.
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(code);
    },
};

void ShowMessage(const QString& Text) { MessageHooks.ShowMessage(Text); }

void FatalError(uint8_t Index, const QString& Arg) {
  // A parse failure has set its own code; any other fatal end is a failure too.
  if (ExitCode == 0) ExitCode = ExitFailure;
  MessageHooks.ShowFatal(FormatFatal(Index, Arg));
  MessageHooks.Exit(ExitCode);
  std::_Exit(ExitCode);  // a hook that returns must not let the caller go on
}

void FatalError(const EFatal& e) {
  // Set before the other overload turns 0 into ExitFailure: an e.Exit of 7 survives, unless
  // ExitCode was already nonzero.
  if (ExitCode == 0) ExitCode = e.Exit;
  FatalError(e.Index, e.Arg);
}
