// Opening and reloading in the window: its part of every open (caption, menus, the view),
// the open dialog, the clipboard, drops, and the check for outside changes on activation.
#include "app/u_Korvo.h"

#include "app/uPaintBox.h"
#include "app/uPrivateFolder.h"
#include "app/uSideFile.h"
#include "model/SaveFile.h"
#include "model/uSourceText.h"
#include "render/Replay.h"
#include "view/uViewer.h"

#include <QClipboard>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <utility>

static const QString CaptionPrefix = QString::fromLatin1(KorvoVersion) + QStringLiteral(":   ");

// Throws ESideFile when the sub views cannot be saved anywhere.
void TfrmKorvo::SourceClosing() {
  bool saveLocal = mItmOptionsSaveSubViewsLocal->isChecked();
  FileClose(QDir::currentPath(), saveLocal, *dialogs_);
  mItmOptionsSaveSubViewsLocal->setChecked(saveLocal);
}

void TfrmKorvo::LanguageChosen(tLanguage Lang) {
  mItmViewAutoSubInterface->setVisible(IsPascalLike(Lang));
}

void TfrmKorvo::SourceOpened() {
  SourceDoc.Caption = CaptionPrefix + SourceDoc.Name;
  setWindowTitle(SourceDoc.Caption);
  SetScrollPos(0);
  mouseAttached_ = true;
  updateActions();
}

void TfrmKorvo::ParseStarting() {
  Search.Init();
  const QSize client = ClientSize();
  QFont font(fontName_);
  font.setPixelSize(std::max(1, std::abs(fontHeight_)));
  PaintBox->ShowNotice(ToQColor(BackColor), QStringLiteral("Loading..."),
                       QPoint(client.width() / 2 - 20, client.height() / 2), font,
                       ColorOf(fontColor_));
  setCursor(Qt::WaitCursor);
}

// Leading blanks and control characters off.
static QString TrimmedLeft(QStringView Line) {
  qsizetype i = 0;
  while (i < Line.size() && Line[i].unicode() <= u' ') ++i;
  return Line.mid(i).toString();
}

void TfrmKorvo::SourceParsed() {
  const int32_t start = SourceDoc.StartLine;
  if (start != 0) {
    // A heading on the first line gives StartLine -1; only a name can have selected it.
    if (!SourceDoc.Proc.isEmpty())
      SourceDoc.Caption += QStringLiteral(" > ") + SourceDoc.Proc;
    else if (start > 0 && start < SourceDoc.Lines.size())
      SourceDoc.Caption += QStringLiteral(" > ") + TrimmedLeft(SourceDoc.Lines.String(start));
    setWindowTitle(SourceDoc.Caption);
  }
  TViewer::Reset();
  mItmOptionsSaveSubViewsLocal->setChecked(LoadSubViewFile(QDir::currentPath()));
  RefreshView();
  unsetCursor();
  // The clipboard's copy is no file the user would open again.
  if (!SourceState.FromClip) {
    recent_.Add(QDir::current().absoluteFilePath(SourceDoc.Name));
    recent_.ShowIn(recentItems(), N5);
  }
}

bool TfrmKorvo::OpenInWindow(const QString& FileName, const std::function<void()>& BeforeLoad) {
  QString problem;
  try {
    OpenSourceOrThrow(FileName);
    if (BeforeLoad) BeforeLoad();
    LoadSourceOrThrow();
    return true;
  } catch (const ESideFile& e) {
    // Nothing of the new file has been read: the old source stays, with its sub views.
    dialogs_->ShowMessage(e.Message());
    return false;
  } catch (const EFatal& e) {
    problem = e.Message();
  } catch (const std::exception& e) {
    problem = QString::fromUtf8(e.what());
  }
  // The blocks of a broken parse must be out of reach before a dialog lets paints in.
  EnterNoSource();
  dialogs_->ShowMessage(problem);
  return false;
}

void TfrmKorvo::EnterNoSource() {
  SourceDoc = tSourceDoc{};
  SetSourceLines({});
  SourceState.FromClip = false;
  ViewState = {};
  OffBitmap.Clear();
  ViewSize.ViewHeight = -1;
  mouseAttached_ = false;
  SetScrollPos(0);
  ScrollBar->setMaximum(0);
  setWindowTitle(QStringLiteral("Struktogramm-Viewer"));
  mItmViewAutoSubInterface->setVisible(true);
  unsetCursor();
  PaintBox->update();
  updateActions();
}

void TfrmKorvo::mItmFileOpenClick() {
  const QStringList filters = {
      QStringLiteral("Pascal (%1)").arg(FilePatterns(lgPascal)),
      QStringLiteral("C and C++ (%1)").arg(FilePatterns(lgC)),
      QStringLiteral("All files (*)"),
  };
  const QString name = dialogs_->OpenFileName(filters, QStringLiteral("pas"));
  if (!name.isEmpty()) OpenInWindow(name);
}

// The clipboard text as lines: breaks at CR LF and LF, empty lines kept, and no line at all
// for an empty text.
static QStringList ClipboardLines(QString Text) {
  if (Text.isEmpty()) return {};
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return Text.split(u'\n');
}

void TfrmKorvo::mItmFileOpenClipClick() {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  const QString path = PrivateFolder() + QStringLiteral("/KorvoFromClip.pas");
  QByteArray bytes;
  for (const QString& line : ClipboardLines(clip->text())) bytes += line.toUtf8() + "\r\n";
  QString problem;
  if (!SaveFileAtomically(path, bytes, problem))
    throw std::runtime_error(
        QStringLiteral("Cannot write \"%1\": %2").arg(path, problem).toStdString());
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  OpenInWindow(path, [] { SourceState.FromClip = true; });
}

void TfrmKorvo::mItmFileRecentClick(QAction* Entry) { OpenInWindow(Entry->statusTip()); }

void TfrmKorvo::dragEnterEvent(QDragEnterEvent* Event) {
  for (const QUrl& url : Event->mimeData()->urls())
    if (url.isLocalFile()) return Event->acceptProposedAction();
}

void TfrmKorvo::dropEvent(QDropEvent* Event) {
  QString name;
  for (const QUrl& url : Event->mimeData()->urls())
    if (url.isLocalFile()) {
      name = url.toLocalFile();
      break;
    }
  Event->acceptProposedAction();
  if (name.isEmpty() || SourceState.Loading || commandDepth_ > 0) return;
  RunCommand([&] {
    activateWindow();
    raise();
    // No reparse question about the old source while the new one comes in.
    activationAttached_ = false;
    OpenInWindow(name);
    activationAttached_ = true;
    PaintBox->repaint();
  });
}

void TfrmKorvo::ApplicationEventsActivate() {
  if (SourceState.ActivateBusy) return;
  struct tBusy {
    tBusy() { SourceState.ActivateBusy = true; }
    ~tBusy() { SourceState.ActivateBusy = false; }
  } busy;
  if (SourceDoc.Name.isEmpty()) return;
  // A file deleted meanwhile has no time: that differs too, and the reload reports it.
  const QDateTime t = QFileInfo(SourceDoc.Name).lastModified();
  if (t == SourceDoc.Date) return;
  if (!dialogs_->AskOkCancel(QStringLiteral("Source changed. Reparse?"))) {
    SourceDoc.Date = t;
    return;
  }
  const QString proc = SourceDoc.Proc;
  OpenInWindow(SourceDoc.Name, [&] {
    if (!proc.isEmpty() && !proc[0].isDigit()) SourceDoc.Proc = proc;
  });
  PaintBox->update();
}
