// IDialogs: every question and message the window puts to its user goes through this one
// interface, so that the program shows Qt dialogs and the tests answer from a script.
// Nothing else in the program calls QMessageBox, QInputDialog or QFileDialog.
//
// Every call is modal: it returns only once the user (or the script) has answered.
#pragma once

#include <QString>
#include <QStringList>

class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // A user-level problem or notice with one OK button; it ends the command, not the program.
  virtual void ShowMessage(const QString& Text) = 0;
  // An information box with one OK button (the Info window).
  virtual void ShowInformation(const QString& Text) = 0;
  // The message of a fatal error; the caller ends the program after it.
  virtual void ShowFatal(const QString& Text) = 0;
  // A warning with the buttons OK and Cancel; true for OK.
  virtual bool AskOkCancel(const QString& Text) = 0;
  // An input box; OK returns the edited text, Cancel returns Default unchanged.
  virtual QString InputBox(const QString& Caption, const QString& Prompt,
                           const QString& Default) = 0;
  // The file-open dialog in the current directory; Filters as QFileDialog takes them
  // ("Pascal (*.pas *.dpr)"), the first one selected; a name typed without an extension
  // gets DefaultSuffix. Empty when cancelled.
  virtual QString OpenFileName(const QStringList& Filters, const QString& DefaultSuffix) = 0;
};

// The Qt dialogs, parented to Parent (may be nil).
class QWidget;
IDialogs* NewQtDialogs(QWidget* Parent);
