// u_Korvo: the program's spine — the command line, the batch mode, and opening and
// loading sources. The main window hangs its commands on these.
#pragma once

#include "model/uGlobalData.h"

#include <QStringList>

extern bool BatchMode;
extern int StartParamCount;
extern QString StartParams[3];

extern bool Loading;
extern bool FromClip;
extern bool ActivateBusy;

// The program's arguments, parameter 0 being the program path.
extern QStringList ProgramArgs;
inline int ParamCount() { return int(ProgramArgs.size()) - 1; }
inline QString ParamStr(int i) { return i >= 0 && i < ProgramArgs.size() ? ProgramArgs[i] : QString(); }

bool IsBatchCommandLine();
void SaveCommandLine();
void RunBatch();

void SetLanguage(tLanguage Lang);
void OpenSource(const QString& FileName);
void LoadSource();
