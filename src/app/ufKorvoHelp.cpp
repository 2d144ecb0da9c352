/*
 * Shows the manual in a read-only text window and the version in a message box. ShowKorvoHelp
 * finds the file, makes and fills the window if there is none, and then picks modal or plain
 * display. The start line is only noted while loading; showEvent scrolls to it. Keys typed in the
 * text pass through the dialog's event filter first, which takes Escape and the zoom keys.
 */
#include "app/ufKorvoHelp.h"

#include "app/IDialogs.h"
#include "app/u_Korvo.h"
#include "model/uSourceText.h"
#include "settings/UtilitiesDx.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

QPointer<TfrmKorvoHelp> frmKorvoHelp;

const char* const KorvoContact = "korvo@kellerwerk.example";

namespace {
constexpr int HelpPointSize = 12;  // "Courier New" at 16 pixels on a 96 dpi screen
constexpr int SmallestPointSize = 6;
}  // namespace

TfrmKorvoHelp::TfrmKorvoHelp(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("frmKorvoHelp"));
  setWindowTitle(QStringLiteral("Hilfe für Korvo"));
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(HelpPointSize);
  // Set on the dialog and inherited by MemoHelp, so MemoHelpKeyDown changes the text size by
  // setting the dialog's font.
  setFont(font);

  MemoHelp = new QPlainTextEdit(this);
  MemoHelp->setObjectName(QStringLiteral("MemoHelp"));
  MemoHelp->setReadOnly(true);
  // Long lines wrap at the window's width by default, so there is nothing to scroll to sideways.
  MemoHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MemoHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoHelp->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MemoHelp);
  resize(796, 420);
}

void TfrmKorvoHelp::LoadHelp(const QStringList& Lines, int TopLine) {
  MemoHelp->setPlainText(Lines.join(u'\n'));
  pendingTopLine_ = TopLine;
}

void TfrmKorvoHelp::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (pendingTopLine_ >= 0) ScrollToLine(pendingTopLine_);
  pendingTopLine_ = -1;
}

void TfrmKorvoHelp::ScrollToLine(int Line) {
  // The scroll bar counts wrapped lines, not the lines of the file.
  const QTextBlock target = MemoHelp->document()->findBlockByNumber(Line);
  if (target.isValid()) MemoHelp->verticalScrollBar()->setValue(target.firstLineNumber());
}

bool TfrmKorvoHelp::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == MemoHelp && Event->type() == QEvent::KeyPress)
    return MemoHelpKeyDown(static_cast<const QKeyEvent&>(*Event));
  return QDialog::eventFilter(Watched, Event);
}

bool TfrmKorvoHelp::MemoHelpKeyDown(const QKeyEvent& Key) {
  const bool keypad = Key.modifiers() & Qt::KeypadModifier;
  if (Key.key() == Qt::Key_Escape) {
    close();
    return true;
  }
  if (keypad && (Key.key() == Qt::Key_Plus || Key.key() == Qt::Key_Minus)) {
    QFont f = font();
    // At 6 points minus changes nothing, but the key is still taken.
    if (Key.key() == Qt::Key_Plus)
      f.setPointSize(f.pointSize() + 1);
    else if (f.pointSize() > SmallestPointSize)
      f.setPointSize(f.pointSize() - 1);
    setFont(f);
    return true;
  }
  return false;
}

int FindChapterLine(const QStringList& Lines) {
  for (int i = 0; i < Lines.size(); ++i)
    if (Lines[i].compare(u"Bedienung", Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void ShowKorvoHelp(QWidget* Owner, IDialogs& Dialogs, bool Modal) {
  const QString path = HelpFileName();
  const QString missing = QStringLiteral("Hilfe \"") + path + QStringLiteral("\" nicht gefunden");
  // Asked at each request, also when the window is already filled: with the file gone, the message
  // comes in place of the window.
  if (!QFileInfo(path).isFile()) {
    Dialogs.ShowMessage(missing);
    return;
  }
  if (!frmKorvoHelp) {
    // Read before the window is made, so after a failure frmKorvoHelp is still null and the next
    // request tries again.
    QStringList lines;
    try {
      lines = ReadSourceLines(path).toStringList();
    } catch (const EFatal&) {  // there, but not readable
      Dialogs.ShowMessage(missing);
      return;
    }
    frmKorvoHelp = new TfrmKorvoHelp(Owner);
    frmKorvoHelp->LoadHelp(lines, FindChapterLine(lines));
  }
  TfrmKorvoHelp* help = frmKorvoHelp;
  if (help->isVisible()) {
    // A window already on screen cannot turn modal; bringing it forward is what F1 means.
    help->raise();
    help->activateWindow();
  } else if (Modal) {
    // Returns when the window is closed. It is modal only for this call, so the menu can later
    // show the same window plainly.
    help->exec();
  } else {
    help->show();
  }
}

QString KorvoInfoText() {
  return QString::fromLatin1(KorvoVersion) + QStringLiteral("\r\n\r\nmailto: ") +
         QString::fromLatin1(KorvoContact);
}

void ShowKorvoInfo(IDialogs& Dialogs) { Dialogs.ShowInformation(KorvoInfoText()); }
