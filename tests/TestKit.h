// Helpers for the tests: loading a source from text, golden files, captured messages.
#pragma once

#include "model/uGlobalData.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace TestKit {

QString SourcePath(const QString& Relative);  // below the source tree
QString ReadText(const QString& Path);
void WriteText(const QString& Path, const QString& Text);

// Makes Text (lines separated by \n) the current source with Lang.
void SetSource(const QString& Text, tLanguage Lang = lgPascal);

// Parses the current source; the dump of the tree, or "error: <message>" on failure.
QString ParseToDump();

// A source whose deepest block has the Level Depth (at least 5): begins nested in a main
// block (Pascal), or braces nested in a function (C), around one statement.
QString NestedBlocks(tLanguage Lang, int Depth);
// The deepest Level of the blocks linked in the tree.
int DeepestLevel();

// Runs a program and returns its exit code; output and error output go to Out and Err. Env
// holds NAME=value pairs added to the environment.
int RunProgram(const QString& Program, const QStringList& Args, QString* Out = nullptr,
               QString* Err = nullptr, const QString& WorkDir = QString(),
               const QStringList& Env = {});

// A program that keeps running (a window), started at once and killed at the end.
class RunningProgram {
 public:
  RunningProgram(const QString& Program, const QStringList& Args, const QString& WorkDir,
                 const QStringList& Env = {});
  ~RunningProgram();
  // Waits until the error output contains Part, at most 30 s; false if it did not come.
  bool WaitForError(const QString& Part);
  bool Running() const { return process_.state() == QProcess::Running; }
  QString Err;  // what it wrote to standard error so far

 private:
  QProcess process_;
};

// Catches ShowMessage while alive.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  QStringList Messages;

 private:
  std::function<void(const QString&)> saved_;
};

}  // namespace TestKit
