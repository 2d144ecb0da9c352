#include "app/u_Korvo.h"
#include "model/uSourceText.h"
#include "scan/uScan.h"

#include <QDir>
#include <QFileInfo>

bool Loading = false;
bool FromClip = false;
bool ActivateBusy = false;

void SetLanguage(tLanguage Lang) { SourceDoc.Lang = Lang; }

void OpenSource(const QString& FileName) {
  FromClip = false;
  const QFileInfo info(FileName);
  if (!info.exists()) FatalError(errFileNotFound, FileName);
  SetLanguage(LanguageOfFile(FileName));
  try {
    SetSourceLines(ReadSourceLines(FileName));
  } catch (const EFatal& e) {
    FatalError(e);
  }
  QDir::setCurrent(info.absolutePath());
  SourceDoc.Name = info.fileName();
  SourceDoc.Proc.clear();
}

void LoadSource() {
  SourceDoc.Date = QFileInfo(SourceDoc.Name).lastModified();
  Loading = true;
  try {
    ParseSourceOrThrow();
  } catch (const EFatal& e) {
    FatalError(e);
  }
  Loading = false;
}
