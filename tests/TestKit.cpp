/*
 * Loads a text as the program's current source, parses it and gives the tree or the failure as
 * text, and runs other programs as child processes. The parsing helpers share global state:
 * SetSource must come before ParseToDump, and DeepestLevel walks whatever tree is there.
 * RunProgram waits for its child to end, while RunningProgram keeps one alive and gathers its
 * error output. MessageCapture diverts a global hook for as long as it lives.
 */
#include "TestKit.h"

#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "model/uTreeDump.h"
#include "scan/uScan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>

namespace TestKit {

QString SourcePath(const QString& Relative) {
  return QStringLiteral(KORVO_SOURCE_DIR "/") + Relative;
}

QString ReadText(const QString& Path) {
  QFile f(Path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

void WriteText(const QString& Path, const QString& Text) {
  QFile f(Path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(Text.toUtf8());
}

void SetSource(const QString& Text, tLanguage Lang) {
  // Starts from a fresh document, so no field of an earlier source carries over.
  SourceDoc = tSourceDoc{};
  SourceDoc.Lang = Lang;
  SourceDoc.Name = QStringLiteral("test.pas");
  SetSourceLines(SplitSourceLines(Text.toUtf8()));
}

QString ParseToDump() {
  try {
    ParseSourceOrThrow();
  } catch (const EFatal& e) {
    return QStringLiteral("error: ") + e.Message() + u'\n';
  }
  return DumpTree(TBlock::BlockByNr(0));
}

QString NestedBlocks(tLanguage Lang, int Depth) {
  // Pascal: each begin one level, the statement one more. C: the function's view, its
  // procedure and its body come first.
  const int opened = Lang == lgC ? Depth - 4 : Depth - 1;
  if (Lang == lgC)
    return QStringLiteral("void f() {\n") + QStringLiteral("{\n").repeated(opened) +
           QStringLiteral("x;\n") + QStringLiteral("}\n").repeated(opened) + QStringLiteral("}\n");
  // Depth 5 gives four begins, closed by three "end;" and the "end." of the main block; in C it
  // leaves one inner brace pair.
  return QStringLiteral("begin\n").repeated(opened) + QStringLiteral("x;\n") +
         QStringLiteral("end;\n").repeated(opened - 1) + QStringLiteral("end.\n");
}

int DeepestLevel() {
  int deepest = 0;
  TBlock::ForSubTree(TBlock::BlockByNr(0), [&deepest](pBlockInfo B, int32_t) {
    deepest = std::max(deepest, int(B->Level));
  });
  return deepest;
}

static void Prepare(QProcess& P, const QString& WorkDir, const QStringList& Env) {
  if (!WorkDir.isEmpty()) P.setWorkingDirectory(WorkDir);
  if (Env.isEmpty()) return;
  // Starts from the system's variables, because setProcessEnvironment replaces the whole set the
  // child gets.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Splits at the first = only: A=b=c sets A to b=c.
  for (const QString& pair : Env) env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
  P.setProcessEnvironment(env);
}

int RunProgram(const QString& Program, const QStringList& Args, QString* Out, QString* Err,
               const QString& WorkDir, const QStringList& Env) {
  QProcess p;
  Prepare(p, WorkDir, Env);
  p.start(Program, Args);
  p.waitForFinished(120000);
  if (Out) *Out = QString::fromUtf8(p.readAllStandardOutput());
  if (Err) *Err = QString::fromUtf8(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

RunningProgram::RunningProgram(const QString& Program, const QStringList& Args,
                               const QString& WorkDir, const QStringList& Env) {
  Prepare(process_, WorkDir, Env);
  process_.start(Program, Args);
}

RunningProgram::~RunningProgram() {
  process_.kill();
  process_.waitForFinished();
}

bool RunningProgram::WaitForError(const QString& Part) {
  // waitForReadyRead watches standard output, so its result is ignored and standard error is read
  // in every round; appending to Err lets Part span two reads.
  for (int i = 0; i < 300 && !Err.contains(Part); ++i) {
    process_.waitForReadyRead(100);
    Err += QString::fromLocal8Bit(process_.readAllStandardError());
  }
  return Err.contains(Part);
}

MessageCapture::MessageCapture() : saved_(MessageHooks.ShowMessage) {
  MessageHooks.ShowMessage = [this](const QString& m) { Messages << m; };
}
MessageCapture::~MessageCapture() { MessageHooks.ShowMessage = saved_; }

}  // namespace TestKit
