#include "app/u_KorvoSource.h"

#include <QDir>

bool BatchMode = false;
int StartParamCount = 0;
QString StartParams[3];
QStringList ProgramArgs;

bool IsBatchCommandLine() { return ParamCount() > 1 && ParamStr(ParamCount()) == u"-b"; }

void SaveCommandLine() {
  StartParamCount = ParamCount();
  for (int i = 0; i <= std::min(ParamCount(), 2); ++i) StartParams[i] = ParamStr(i);
}

QString AbsoluteFileName(const QString& Name) { return QDir::current().absoluteFilePath(Name); }

void RunBatch() {
  BatchMode = true;
  OpenSource(AbsoluteFileName(ParamStr(1)));
  if (ParamCount() >= 2 && !ParamStr(2).startsWith(u'-')) SourceDoc.Proc = ParamStr(2);
  LoadSource();
}
