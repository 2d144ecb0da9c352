/*
 * Answers the IDialogs calls with modal Qt boxes. Each method looks up its parent widget at the
 * moment of the call, so the object can outlive the window it was made for. Cancelling is reported
 * through the return value: false, the default text or an empty file name.
 */
#include "app/IDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

class TQtDialogs final : public IDialogs {
 public:
  explicit TQtDialogs(QWidget* Parent) : parent_(Parent) {}

  void ShowMessage(const QString& Text) override {
    QMessageBox::information(parent(), title(), Text);
  }
  void ShowInformation(const QString& Text) override {
    QMessageBox::information(parent(), title(), Text);
  }
  void ShowFatal(const QString& Text) override { QMessageBox::critical(parent(), title(), Text); }
  bool AskOkCancel(const QString& Text) override {
    return QMessageBox::warning(parent(), title(), Text, QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Ok) == QMessageBox::Ok;
  }
  QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override {
    // An emptied box and a cancelled one both give an empty string; only ok tells them apart.
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent(), Caption, Prompt, QLineEdit::Normal, Default, &ok);
    return ok ? answer : Default;
  }
  QString OpenFileName(const QStringList& Filters, const QString& DefaultSuffix) override {
    QFileDialog dialog(parent(), QString(), QDir::currentPath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(Filters);
    dialog.setDefaultSuffix(DefaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
  }

 private:
  static QString title() { return QStringLiteral("Korvo"); }
  // Without a parent of their own (the window may be gone, or not made yet) the dialogs
  // stand over the active window.
  QWidget* parent() const { return parent_ ? parent_.data() : QApplication::activeWindow(); }
  // Turns null by itself when the widget is destroyed, which parent() relies on.
  QPointer<QWidget> parent_;
};

}  // namespace

// The result is no QObject, so Parent neither owns nor deletes it.
IDialogs* NewQtDialogs(QWidget* Parent) { return new TQtDialogs(Parent); }
