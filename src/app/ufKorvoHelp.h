// ufKorvoHelp: the help window and the Info box. Help is the manual "KorvoHelp.txt" beside the
// program (HelpFileName), shown read-only and opened at its chapter "Bedienung". The window is
// made at the first request, owned by the main window, and only hidden afterwards, so every later
// request shows it as the user left it (text, font size, scroll position); the file is read once.
//
// The main window's handlers call ShowKorvoHelp and ShowKorvoInfo; the messages go through
// its IDialogs.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class IDialogs;
class QKeyEvent;
class QPlainTextEdit;

class TfrmKorvoHelp : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmKorvoHelp(QWidget* Owner);

  // Fills MemoHelp; the line TopLine (the chapter, or -1 for none) becomes the top line when
  // the window is first shown.
  void LoadHelp(const QStringList& Lines, int TopLine);

  QPlainTextEdit* MemoHelp;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  // True when the key was taken; other keys get the text control's normal handling.
  bool MemoHelpKeyDown(const QKeyEvent& Key);
  void ScrollToLine(int Line);

  // The line to bring to the top once the window has its size (wrapped lines move it).
  int pendingTopLine_ = -1;
};

// Empty until help is first requested; the owner's end ends it too.
extern QPointer<TfrmKorvoHelp> frmKorvoHelp;

// Index of the first line that is "Bedienung" as a whole, in any case; -1 when none is.
int FindChapterLine(const QStringList& Lines);

// "Help": shows the help window, made and loaded at the first request; a missing help file
// is reported and nothing is made. Modal (the key F1) runs the window as a modal dialog; when
// it is already on screen from the menu it is only brought to the front.
void ShowKorvoHelp(QWidget* Owner, IDialogs& Dialogs, bool Modal);

// The maker's contact address shown by Info.
extern const char* const KorvoContact;
// "Info": the program, its version and the maker's address in an information box.
QString KorvoInfoText();
void ShowKorvoInfo(IDialogs& Dialogs);
