// The dialogs of the window answered from a script: each question is recorded, and its
// answer comes from a queue, or, when the queue is empty, from the fallback (which by
// default cancels: Cancel, the default text, no file).
#pragma once

#include "app/IDialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <variant>

class TScriptedDialogs final : public IDialogs {
 public:
  enum tKind { dkMessage, dkInformation, dkFatal, dkOkCancel, dkInput, dkOpenFile };
  struct tAsked {
    tKind Kind;
    QString Caption;  // input boxes only
    QString Text;     // the message, the prompt, or the filters joined by ";;"
    QString Default;  // input boxes only
  };
  // An answer: true/false for OK/Cancel, a text for an input box or the open dialog.
  using tAnswer = std::variant<bool, QString>;

  std::vector<tAsked> Asked;
  std::deque<tAnswer> Answers;
  // Answers a question when the queue is empty; nil means cancel.
  std::function<tAnswer(const tAsked&)> Fallback;

  QStringList Texts(tKind Kind) const {
    QStringList r;
    for (const tAsked& a : Asked)
      if (a.Kind == Kind) r << a.Text;
    return r;
  }

  void ShowMessage(const QString& Text) override { record({dkMessage, {}, Text, {}}); }
  void ShowInformation(const QString& Text) override { record({dkInformation, {}, Text, {}}); }
  void ShowFatal(const QString& Text) override { record({dkFatal, {}, Text, {}}); }
  bool AskOkCancel(const QString& Text) override {
    const tAnswer a = record({dkOkCancel, {}, Text, {}});
    return std::holds_alternative<bool>(a) && std::get<bool>(a);
  }
  QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override {
    const tAnswer a = record({dkInput, Caption, Prompt, Default});
    return std::holds_alternative<QString>(a) ? std::get<QString>(a) : Default;
  }
  QString OpenFileName(const QStringList& Filters, const QString&) override {
    const tAnswer a = record({dkOpenFile, {}, Filters.join(QStringLiteral(";;")), {}});
    return std::holds_alternative<QString>(a) ? std::get<QString>(a) : QString();
  }

 private:
  tAnswer record(const tAsked& q) {
    Asked.push_back(q);
    if (!Answers.empty()) {
      tAnswer a = Answers.front();
      Answers.pop_front();
      return a;
    }
    if (Fallback) return Fallback(q);
    return false;
  }
};
