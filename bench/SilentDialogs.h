// Dialogs that answer nothing, for benchmarks of commands that may ask: every message is
// dropped, every question cancelled.
#pragma once

#include "app/IDialogs.h"

class TSilentDialogs final : public IDialogs {
 public:
  void ShowMessage(const QString&) override {}
  void ShowInformation(const QString&) override {}
  void ShowFatal(const QString&) override {}
  bool AskOkCancel(const QString&) override { return false; }
  QString InputBox(const QString&, const QString&, const QString& Default) override {
    return Default;
  }
  QString OpenFileName(const QStringList&, const QString&) override { return QString(); }
};
