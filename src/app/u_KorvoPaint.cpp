// Layout, scrolling and sizing: RefreshView lays the current view out and fixes the scroll
// range; scrolling and cursor moves only repaint; a resize lays out again only when the
// width changed, since block heights depend on it.
#include "app/u_Korvo.h"

#include "app/uPaintBox.h"
#include "model/uBlock.h"
#include "view/uViewer.h"

#include <QFrame>
#include <QScrollBar>

tViewSize ViewSize;

int32_t TfrmKorvo::ScrollPos() const { return ScrollBar->value(); }

// The scroll bar clamps to its range; every change repaints through ScrollBarChange.
void TfrmKorvo::SetScrollPos(int32_t Position) { ScrollBar->setValue(Position); }

QSize TfrmKorvo::ClientSize() const { return Client->size(); }

void TfrmKorvo::RefreshView() {
  // A window not shown yet has had no resize that gave the width.
  if (ViewSize.ViewWidth < 1) ViewSize.ViewWidth = std::max(1, PaintBox->width());
  ViewSize.ViewHeight = TViewer::Paint(ViewSize.ViewWidth) + 2;
  SetScrollRange();
  PaintBox->update();
}

void TfrmKorvo::SetScrollRange() {
  const int32_t h = PaintBox->height();
  ScrollBar->setMaximum(std::max(0, ViewSize.ViewHeight - h));
  ScrollBar->setPageStep(h * 3 / 4);
}

void TfrmKorvo::ScrollBarChange() { PaintBox->ScrollTo(ScrollPos()); }

// The controls keep the distances of the designed window to its edges: the paint box 1 from
// the panel's top and left, the scroll bar beside it.
void TfrmKorvo::placeControls() {
  const int32_t w = Client->width(), h = Client->height();
  Bevel->setGeometry(0, 0, w, 4);
  Panel->setGeometry(0, 4, w, h - 4);
  const int32_t ph = h - 4;
  PaintBox->setGeometry(1, 1, w - 27, ph - 5);
  ScrollBar->setGeometry(w - 25, 3, 21, ph - 6);
}

void TfrmKorvo::FormResize() {
  if (!resizeAttached_) return;
  updateActions();
  if (SourceDoc.Name.isEmpty()) {
    ViewSize.ViewWidth = PaintBox->width();
    return;
  }
  if (PaintBox->width() != ViewSize.ViewWidth) {
    ViewSize.ViewWidth = PaintBox->width();
    RefreshView();
  }
  SetScrollRange();
}

void TfrmKorvo::ScrollToBlock(pBlockInfo Block) {
  const int32_t top = Rect(Block).Top;
  // The head of a compound block ends where its first child begins.
  const int32_t bottom = Block->Sub ? Rect(Block->Sub).Top : Rect(Block).Bottom;
  if (top < ScrollPos() || bottom > PaintBox->height() + ScrollPos()) SetScrollPos(top - 30);
}
