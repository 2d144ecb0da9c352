#include "TestKit.h"

#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "model/uTreeDump.h"
#include "scan/uScan.h"

#include <QDir>
#include <QFile>
#include <QProcess>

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

int RunProgram(const QString& Program, const QStringList& Args, QString* Out, QString* Err,
               const QString& WorkDir) {
  QProcess p;
  if (!WorkDir.isEmpty()) p.setWorkingDirectory(WorkDir);
  p.start(Program, Args);
  p.waitForFinished(120000);
  if (Out) *Out = QString::fromUtf8(p.readAllStandardOutput());
  if (Err) *Err = QString::fromUtf8(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

MessageCapture::MessageCapture() : saved_(MessageHooks.ShowMessage) {
  MessageHooks.ShowMessage = [this](const QString& m) { Messages << m; };
}
MessageCapture::~MessageCapture() { MessageHooks.ShowMessage = saved_; }

}  // namespace TestKit
