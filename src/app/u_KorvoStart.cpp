/*
 * Answers questions about the command line in ProgramArgs, keeps its first parameters for the
 * window's start, and runs the mode without a window.
 */
#include "app/u_KorvoSource.h"

#include "settings/UtilitiesDx.h"

#include <QDir>

tStartState StartState;
QStringList ProgramArgs;

// "korvo -b" alone does not count: with one parameter, -b is the file name.
bool IsBatchCommandLine() { return ParamCount() > 1 && ParamStr(ParamCount()) == u"-b"; }

bool IsUsageCommandLine() { return ParamCount() == 1 && ParamStr(1) == u"--help"; }

QString HelpFileName() { return ExeDir + QStringLiteral("KorvoHelp.txt"); }

QString KorvoUsage() {
  return QStringLiteral(
             "usage: korvo [FILE [PROC|LINE] [-b]]\n"
             "Shows FILE (a Pascal or C source) as structograms, only the procedure PROC or the\n"
             "one declared on line LINE (counted from 0) if given. With -b as the last of at\n"
             "least two parameters FILE is parsed without a window: exit code 0 when it parsed,\n"
             "7 after a parse error, 1 after any other failure.\n"
             "F1 in the window shows the manual: ") +
         HelpFileName() + u'\n';
}

void SaveCommandLine() {
  StartState.StartParamCount = ParamCount();
  // For "korvo a.pas Main -b" the slots take the program, a.pas and Main, while StartParamCount is
  // 3.
  for (int i = 0; i <= std::min(ParamCount(), 2); ++i) StartState.StartParams[i] = ParamStr(i);
}

QString AbsoluteFileName(const QString& Name) { return QDir::current().absoluteFilePath(Name); }

void RunBatch() {
  StartState.BatchMode = true;
  OpenSource(AbsoluteFileName(ParamStr(1)));
  // Must follow OpenSource, which empties Proc, and precede the parse. In "korvo a.pas -b"
  // parameter 2 is the switch, so Proc stays empty.
  if (ParamCount() >= 2 && !ParamStr(2).startsWith(u'-')) SourceDoc.Proc = ParamStr(2);
  LoadSource();
}
