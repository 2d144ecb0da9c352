#include "app/u_KorvoSource.h"

#include <QDir>

tStartState StartState;
QStringList ProgramArgs;

bool IsBatchCommandLine() { return ParamCount() > 1 && ParamStr(ParamCount()) == u"-b"; }

void SaveCommandLine() {
  StartState.StartParamCount = ParamCount();
  for (int i = 0; i <= std::min(ParamCount(), 2); ++i) StartState.StartParams[i] = ParamStr(i);
}

QString AbsoluteFileName(const QString& Name) { return QDir::current().absoluteFilePath(Name); }

void RunBatch() {
  StartState.BatchMode = true;
  OpenSource(AbsoluteFileName(ParamStr(1)));
  if (ParamCount() >= 2 && !ParamStr(2).startsWith(u'-')) SourceDoc.Proc = ParamStr(2);
  LoadSource();
}
