// u_KorvoSource: the program's spine — the command line and its usage, the batch mode, and
// opening and loading sources. The batch mode runs these steps alone; the main window joins in
// through ISourceWindow (caption, menus, the view), so that every way into a source takes one
// road.
//
// OpenSource and LoadSource end the program on a failure, as the command line and the batch
// mode want. Their ...OrThrow twins throw EFatal instead: the window opens through them, so
// that a file dropped or chosen in the running viewer that fails is reported and the window
// goes on without a source.
#pragma once

#include "model/uGlobalData.h"

#include <QStringList>

// How the program was started: the parameters 0 to 2 of its command line as far as they
// exist, and whether it runs without a window.
struct tStartState {
  bool BatchMode = false;
  int StartParamCount = 0;
  QString StartParams[3];
};
extern tStartState StartState;

// Where the source came from, and the guards that keep a drop, an activation check or a
// second load from starting while a load or a question is under way.
struct tSourceState {
  bool Loading = false;       // a parse is under way
  bool FromClip = false;      // the source is the copy of the clipboard
  bool ActivateBusy = false;  // the activation check runs
};
extern tSourceState SourceState;

// The program's arguments, parameter 0 being the program path.
extern QStringList ProgramArgs;
inline int ParamCount() { return int(ProgramArgs.size()) - 1; }
inline QString ParamStr(int i) {
  return i >= 0 && i < ProgramArgs.size() ? ProgramArgs[i] : QString();
}

bool IsBatchCommandLine();
// "korvo --help" (the one parameter): a file of that name is opened as "./--help".
bool IsUsageCommandLine();
// ExeDir + "KorvoHelp.txt", the manual that F1 shows.
QString HelpFileName();
// The command line in short and where the manual lies; needs ExeDir.
QString KorvoUsage();
void SaveCommandLine();
void RunBatch();
// Name made absolute against the current directory.
QString AbsoluteFileName(const QString& Name);

// The window's part in opening and loading, in the order the steps run.
class ISourceWindow {
 public:
  virtual ~ISourceWindow() = default;
  virtual void SourceClosing() = 0;                 // the side file of the source that is replaced
  virtual void LanguageChosen(tLanguage Lang) = 0;  // the Pascal-only menu item
  virtual void SourceOpened() = 0;                  // caption, scroll position, mouse, menu states
  virtual void ParseStarting() = 0;                 // the "Loading..." notice, the search's reset
  virtual void SourceParsed() = 0;                  // caption, the new view, its first layout
};
// Nil in the batch mode and in tools.
extern ISourceWindow* SourceWindow;

void SetLanguage(tLanguage Lang);
void OpenSourceOrThrow(const QString& FileName);
void LoadSourceOrThrow();
void OpenSource(const QString& FileName);
void LoadSource();
