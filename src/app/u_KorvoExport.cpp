// Taking things out of the viewer: the current view or every view as a BMP file beside the
// source, named after the source and the view, and the selected block's text on the
// clipboard. Pictures are replayed from the display list at the layout's full height; the
// cursor frame is the paint box's alone, so no picture carries it.
#include "app/u_Korvo.h"

#include "model/uBlock.h"
#include "render/ExportPicture.h"
#include "render/ExportViews.h"
#include "view/uViewer.h"

#include <QClipboard>
#include <QGuiApplication>

// The picture of the current view, as laid out last, to its file in the current directory,
// the source's folder.
bool TfrmKorvo::SaveViewBitmap(int32_t Height, int32_t Width) {
  const QString path =
      PictureFilePath(QStringLiteral("."), TViewer::ViewFileStem(), tPictureFormat::Bmp);
  if (ExportPicture(OffBitmap, *metrics_, Width, Height, tPictureFormat::Bmp, path).isEmpty())
    return true;
  dialogs_->ShowMessage(QStringLiteral("IO-Error writing *.bmp"));
  return false;
}

void TfrmKorvo::mItmFileSaveOneClick() { SaveViewBitmap(ViewSize.ViewHeight, ViewSize.ViewWidth); }

// Every view in block-number order, the main view first, encoded and written on every core;
// the first file that cannot be written ends the walk, reported once. The view current
// before is current again, laid out anew.
void TfrmKorvo::mItmFileSaveAllClick() {
  tExportViewsOptions options;
  options.Width = ViewSize.ViewWidth;
  options.Format = tPictureFormat::Bmp;
  options.AfterFailure = tAfterFailure::Stop;
  const bool written = ExportViews(options, *metrics_, [](const tViewFile&) {});
  RefreshView();
  if (!written) dialogs_->ShowMessage(QStringLiteral("IO-Error writing *.bmp"));
}

// Columns From..To (both included) of line Line; what lies outside the line is left out.
static QString LinePiece(int32_t Line, int32_t From, int32_t To) {
  const tSourceLines& lines = SourceDoc.Lines;
  if (Line < 0 || Line >= lines.size()) return {};
  From = std::max(From, 0);
  tLineBuffer buffer;
  return From <= To ? lines.Piece(Line, From, qsizetype(To) - From + 1, buffer).toString()
                    : QString();
}

// Where a following line of a block starts: at the block's own column, or further left at
// the line's first non-blank character, so no text is lost.
static int32_t LineStart(int32_t Line, int32_t BlockColumn) {
  const bool known = Line >= 0 && size_t(Line) < SourceDoc.LineInfo.size();
  return known ? std::min(SourceDoc.LineInfo[size_t(Line)].NonBlank1, BlockColumn) : BlockColumn;
}

// The text of the selected block with its line breaks and relative indentation; a sub view
// gives its header. Lines are joined by "\n", as text pasted here expects.
QString TfrmKorvo::GetBlockText() const {
  const pBlockInfo X = ViewState.Cursor.pStart;
  if (IsSubViewTyp(X->Typ)) return SubInfo(X).Header;
  const int32_t zs = X->TxtStart.ze, ss = X->TxtStart.sp, ze = X->TxtEnde.ze, se = X->TxtEnde.sp;
  if (X->TxtZeilen == 1) return LinePiece(zs, ss, se);
  QString text = LinePiece(zs, ss, MaxInt);
  const int32_t middleEnd =
      int32_t(std::min<int64_t>(int64_t(zs) + X->TxtZeilen - 2, SourceDoc.Lines.size()));
  for (int32_t line = zs + 1; line <= middleEnd; ++line) {
    text += u'\n';
    text += LinePiece(line, LineStart(line, ss), MaxInt);
  }
  text += u'\n';
  return text += LinePiece(ze, LineStart(ze, ss), se);
}

void TfrmKorvo::pItmCopyTextClick() { QGuiApplication::clipboard()->setText(GetBlockText()); }
