// The View menu's look and diagram options, and the commands that store the settings:
// "Program.ini" for the options and the menu bar, "Forms.ini" for the window's placement.
#include "app/u_Korvo.h"

#include "app/uSideFile.h"
#include "app/u_KorvoPlacement.h"
#include "render/Replay.h"
#include "scan/uScan.h"
#include "settings/IniReg.h"
#include "view/uViewer.h"

#include <QDir>
#include <QMenuBar>
#include <QScrollBar>

void TfrmKorvo::mItmViewMenuClick() { menuBar()->setHidden(!menuBar()->isHidden()); }

void TfrmKorvo::mItmViewFullScreenClick() {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
    showNormal();
  else
    showMaximized();
}

int32_t TfrmKorvo::Width80Client() const { return TViewer::Width80() + ScrollBar->width() + 5; }

void TfrmKorvo::mItmViewWidth80Click() { resize(Width80Client(), height()); }

void TfrmKorvo::mItmViewAutoSubInterfaceClick() {
  SubInterface = mItmViewAutoSubInterface->isChecked();
  if (!SourceDoc.Name.isEmpty()) dialogs_->ShowMessage(QStringLiteral("Changed for next Sources"));
}

void TfrmKorvo::mItmViewIndentThenClick() {
  ViewOptions.IndentThen = mItmViewIndentThen->isChecked();
  if (!SourceDoc.Name.isEmpty()) RefreshView();
}

void TfrmKorvo::mItmViewCutCommentClick() {
  ViewOptions.CutComments = mItmViewCutComment->isChecked();
  if (!SourceDoc.Name.isEmpty()) RefreshView();
}

void TfrmKorvo::mItmOptionsSaveVisualClick() {
  TKorvoPlacement placement(*this);
  SaveFormPlacement(placement);
}

void TfrmKorvo::mItmOptionsSaveGlobalClick() {
  TIniReg ini;
  ini.Create(DataDir + QStringLiteral("Program.ini"));
  ini.OpenKey(QStringLiteral("Program"), true);
  const QString version = QString::fromLatin1(KorvoVersion);
  const qsizetype blank = version.indexOf(u' ');
  ini.Write(version.left(blank), version.mid(blank + 1));
  ini.Write(QStringLiteral("Menu"), !menuBar()->isHidden());
  ini.Write(QStringLiteral("SubInterface"), SubInterface);
  ini.Write(QStringLiteral("IndentThen"), ViewOptions.IndentThen);
  ini.Write(QStringLiteral("CutComments"), ViewOptions.CutComments);
  ini.Free();
}

// Checking the item brings the side file from the user folder beside the source at once.
void TfrmKorvo::mItmOptionsSaveSubViewsLocalClick() {
  if (mItmOptionsSaveSubViewsLocal->isChecked()) CopySideFileToSourceFolder(QDir::currentPath());
}

QColor TfrmKorvo::ColorOf(TColor Color) const {
  if (Color == clBtnFace) return palette().color(QPalette::Window);
  if (Color == clWindowText) return palette().color(QPalette::WindowText);
  // Another system colour has no counterpart here; the window's own stands in.
  if (uint32_t(Color) >> 24) return palette().color(QPalette::Window);
  return ToQColor(tColor(Color));
}

void TfrmKorvo::applyColor() {
  QPalette p = Client->palette();
  p.setColor(QPalette::Window, ColorOf(color_));
  Client->setPalette(p);
  Client->setAutoFillBackground(true);
}
