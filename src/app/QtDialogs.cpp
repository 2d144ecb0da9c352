#include "app/IDialogs.h"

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
    QMessageBox::information(parent_, title(), Text);
  }
  void ShowInformation(const QString& Text) override {
    QMessageBox::information(parent_, title(), Text);
  }
  void ShowFatal(const QString& Text) override { QMessageBox::critical(parent_, title(), Text); }
  bool AskOkCancel(const QString& Text) override {
    return QMessageBox::warning(parent_, title(), Text, QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Ok) == QMessageBox::Ok;
  }
  QString InputBox(const QString& Caption, const QString& Prompt,
                   const QString& Default) override {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, Caption, Prompt, QLineEdit::Normal, Default, &ok);
    return ok ? answer : Default;
  }
  QString OpenFileName(const QStringList& Filters) override {
    return QFileDialog::getOpenFileName(parent_, QString(), QDir::currentPath(),
                                        Filters.join(QStringLiteral(";;")));
  }

 private:
  static QString title() { return QStringLiteral("Korvo"); }
  // The window may be gone while a fatal message is shown during its destruction.
  QPointer<QWidget> parent_;
};

}  // namespace

IDialogs* NewQtDialogs(QWidget* Parent) { return new TQtDialogs(Parent); }
