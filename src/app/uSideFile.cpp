#include "app/uSideFile.h"

#include "app/u_KorvoSource.h"
#include "model/SaveFile.h"
#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "settings/UtilitiesDx.h"
#include "view/uViewer.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

tSideFileState SideFile;

static bool MadeAfterParse(pBlockInfo B) { return B->Nr >= SideFile.ParsedBlocks; }

QString FolderKey(const QString& Folder) {
  QString key = Folder;
  if (key.size() >= 2 && key[1] == u':') key[1] = u'_';
  key.replace(u'/', u'_');
  return key + u'_';
}

static QString BaseName() {
  const QString proc = SourceDoc.Proc.isEmpty() ? QString() : SourceDoc.Proc + u'.';
  return SourceDoc.Name + u'.' + proc + QStringLiteral("korvo");
}

QString SourceFolderSideFile(const QString& SourceFolder) {
  return SourceFolder + u'/' + BaseName();
}

QString UserFolderSideFile(const QString& SourceFolder) {
  return DataDir + FolderKey(SourceFolder) + BaseName();
}

ESideFile::ESideFile(const QString& Path, const QString& Reason)
    : std::runtime_error(QStringLiteral("The sub views could not be saved to \"%1\": %2")
                             .arg(Path, Reason)
                             .toStdString()) {}

// ---- Writing ----

// The block of the parse that a view's content begins (Sub) or ends (LastSub) with: views
// made after the parse are looked through, since their numbers do not come back.
template <typename Step>
static pBlockInfo ParseBlockAtEdge(pBlockInfo B, Step&& step) {
  while (B && MadeAfterParse(B) && B->Sub) B = step(B);
  return B && !MadeAfterParse(B) ? B : nullptr;
}

// A header is one line of the file.
static QByteArray HeaderLine(QString Header) {
  Header.replace(u'\r', u' ').replace(u'\n', u' ');
  return Header.toUtf8();
}

static QByteArray SideFileRecords() {
  QByteArray bytes;
  TBlock::ForEach([&](pBlockInfo V) {
    if (V->Typ != btSubViewFix || V->Flags.has(fl_AutoSubFix)) return false;
    pBlockInfo first = ParseBlockAtEdge(V->Sub, [](pBlockInfo B) { return B->Sub; });
    pBlockInfo last = V->Sub ? ParseBlockAtEdge(TBlock::LastSub(V), TBlock::LastSub) : nullptr;
    if (!first || !last) return false;
    bytes += QByteArray::number(first->Nr) + "\r\n" + QByteArray::number(last->Nr) + "\r\n" +
             HeaderLine(SubInfo(V).Header) + "\r\n";
    return false;
  });
  return bytes;
}

// Replaces the file at Path by Bytes, or removes it when there are none; false, with the
// reason, when that fails.
static bool StoreSideFile(const QString& Path, const QByteArray& Bytes, QString& Error) {
  if (!Bytes.isEmpty()) return SaveFileAtomically(Path, Bytes, Error);
  QFile file(Path);
  if (!file.exists() || file.remove()) return true;
  Error = file.errorString();
  return false;
}

void FileClose(const QString& SourceFolder, bool& SaveLocal, IDialogs& Dialogs) {
  if (SourceState.FromClip || SourceDoc.Name.isEmpty()) return;
  if (SideFile.SubViewsChanged) {
    const QByteArray bytes = SideFileRecords();
    QString path =
        SaveLocal ? SourceFolderSideFile(SourceFolder) : UserFolderSideFile(SourceFolder);
    QString error;
    bool stored = StoreSideFile(path, bytes, error);
    if (!stored && SaveLocal) {
      Dialogs.ShowMessage(
          QStringLiteral("Can't write to Source-Directory.\r\nUsing User-Directory instead"));
      path = UserFolderSideFile(SourceFolder);
      stored = StoreSideFile(path, bytes, error);
    }
    if (!stored) throw ESideFile(path, error);
  }
  SaveLocal = false;
}

// ---- Reading ----

// An unsigned decimal number of 32 bits.
static bool ReadNumber(QStringView Line, uint32_t& Value) {
  if (Line.isEmpty() || Line.size() > 10) return false;
  uint64_t v = 0;
  for (QChar c : Line) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c.unicode() - u'0');
  }
  if (v > UINT32_MAX) return false;
  Value = uint32_t(v);
  return true;
}

static bool IsRestoredView(pBlockInfo B) { return B && MadeAfterParse(B); }

// The views restored before stand between the parse's blocks: from First up through the
// views it begins and from Last up through those it ends, the nearest pair of siblings, with
// First's before Last's, is the range the new view wraps; false when there is none. A view
// with the same blocks was made before this one, so this one goes around it: the user
// cannot fold the whole content of a view into another one inside it.
static bool SiblingRange(pBlockInfo First, pBlockInfo Last, tCursorBlock& Range) {
  std::vector<pBlockInfo> ends;
  for (pBlockInfo E = Last;; E = E->Prev) {
    ends.push_back(E);
    if (!IsRestoredView(E->Prev) || TBlock::LastSub(E->Prev) != E) break;
  }
  for (pBlockInfo S = First;; S = S->Prev) {
    for (pBlockInfo E : ends) {
      if (E->Prev != S->Prev) continue;
      if (!TViewer::Reaches(S, E)) return false;
      while (IsRestoredView(S->Prev) && S->Prev->Sub == S && TBlock::LastSub(S->Prev) == E)
        S = E = S->Prev;
      Range = tCursorBlock{S, E};
      return true;
    }
    if (!IsRestoredView(S->Prev) || S->Prev->Sub != S) return false;
  }
}

static pBlockInfo ParseBlockByNr(uint32_t Nr) {
  pBlockInfo B = Nr < SideFile.ParsedBlocks ? TBlock::BlockByNr(Nr) : nullptr;
  return B && B->Typ != btFree && B->Prev ? B : nullptr;
}

static void RestoreSubView(uint32_t A, uint32_t B, const QString& Header) {
  pBlockInfo first = ParseBlockByNr(A), second = ParseBlockByNr(B);
  if (!first || !second) return;
  if (first->Prev->Flags.has(fl_AutoSubFix) || first->Level != second->Level) return;
  tCursorBlock range;
  if (!SiblingRange(first, second, range)) return;
  TViewer::SubViewCreate(range, btSubViewFix);
  SubInfo(range.pStart).Header = Header;
}

bool LoadSubViewFile(const QString& SourceFolder) {
  SideFile.SubViewsChanged = false;
  SideFile.ParsedBlocks = TBlock::Count();
  const QString local = SourceFolderSideFile(SourceFolder);
  const bool saveLocal = QFileInfo::exists(local);
  const QString path = saveLocal ? local : UserFolderSideFile(SourceFolder);
  const QFileInfo side(path);
  if (!side.isFile()) return saveLocal;
  // Equal times count as stale: the source may have changed within the same tick.
  if (QFileInfo(SourceFolder + u'/' + SourceDoc.Name).lastModified() >= side.lastModified())
    return saveLocal;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return saveLocal;
  const tSourceLines lines = SplitSourceLines(file.readAll());
  for (qsizetype i = 0; i + 2 < lines.size(); i += 3) {
    uint32_t a = 0, b = 0;
    if (!ReadNumber(lines.String(i), a) || !ReadNumber(lines.String(i + 1), b)) break;
    RestoreSubView(a, b, lines.String(i + 2));
  }
  return saveLocal;
}

void CopySideFileToSourceFolder(const QString& SourceFolder) {
  QFile user(UserFolderSideFile(SourceFolder));
  if (!user.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = user.readAll();
  if (user.error() != QFileDevice::NoError) return;
  QString error;
  SaveFileAtomically(SourceFolderSideFile(SourceFolder), bytes, error);
}
