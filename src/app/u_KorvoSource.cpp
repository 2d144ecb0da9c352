/*
 * Brings a source into SourceDoc in two steps: OpenSourceOrThrow reads the lines and names the
 * document, then LoadSourceOrThrow parses what is there. SourceWindow may be null, so its calls
 * are guarded and both steps also run without a window.
 */
#include "app/u_KorvoSource.h"

#include "model/uSourceText.h"
#include "scan/uScan.h"

#include <QDir>
#include <QFileInfo>

tSourceState SourceState;
ISourceWindow* SourceWindow = nullptr;

void SetLanguage(tLanguage Lang) {
  SourceDoc.Lang = Lang;
  if (SourceWindow) SourceWindow->LanguageChosen(Lang);
}

void OpenSourceOrThrow(const QString& FileName) {
  if (!SourceDoc.Name.isEmpty() && SourceWindow) SourceWindow->SourceClosing();
  SourceState.FromClip = false;
  const QFileInfo info(FileName);
  if (!info.exists()) throw EFatal(errFileNotFound, FileName);
  SetLanguage(LanguageOfFile(FileName));
  SetSourceLines(ReadSourceLines(FileName));
  // Comes after the read, because a relative FileName counts from the old directory. From here on
  // the bare name in SourceDoc.Name finds the file, as LoadSourceOrThrow needs for its date.
  QDir::setCurrent(info.absolutePath());
  SourceDoc.Name = info.fileName();
  SourceDoc.Proc.clear();
  if (SourceWindow) SourceWindow->SourceOpened();
}

void LoadSourceOrThrow() {
  if (SourceWindow) SourceWindow->ParseStarting();
  SourceDoc.Date = QFileInfo(SourceDoc.Name).lastModified();
  // A failed parse must not leave the guard up in a window that goes on.
  {
    struct tLoadingGuard {
      tLoadingGuard() { SourceState.Loading = true; }
      ~tLoadingGuard() { SourceState.Loading = false; }
    } loading;
    ParseSourceOrThrow();
  }
  if (SourceWindow) SourceWindow->SourceParsed();
}

void OpenSource(const QString& FileName) {
  try {
    OpenSourceOrThrow(FileName);
  } catch (const EFatal& e) {
    FatalError(e);
  }
}

void LoadSource() {
  try {
    LoadSourceOrThrow();
  } catch (const EFatal& e) {
    FatalError(e);
  }
}
