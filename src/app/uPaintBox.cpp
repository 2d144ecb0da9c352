/*
 * Paints the visible part of the diagram from the display list in OffBitmap, then the cursor frame
 * over it. Scrolling moves the pixels already on screen and leaves the uncovered strip to
 * paintEvent, which reads the position from the scroll bar. shownTop_ links the two: it holds the
 * row at the top of the current pixels, and both paths keep it up to date.
 */
#include "app/uPaintBox.h"

#include "app/u_Korvo.h"
#include "model/uBlock.h"
#include "render/Replay.h"
#include "view/uViewer.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <new>

TPaintBox::TPaintBox(QWidget* Parent, const QScrollBar& ScrollBar)
    : QWidget(Parent), scrollBar_(ScrollBar) {
  setObjectName(QStringLiteral("PaintBox"));
  // Qt no longer clears the background before a paint, so the painting code has to cover the
  // exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TPaintBox::ShowNotice(const QColor& Back, const QString& Text, QPoint At, const QFont& Font,
                           const QColor& TextColor) {
  notice_.Shown = true;
  notice_.Back = Back;
  notice_.Text = Text;
  notice_.At = At;
  notice_.Font = Font;
  notice_.TextColor = TextColor;
  // repaint() paints before it returns, so the notice flag is needed only for this one call.
  repaint();
  notice_.Shown = false;
}

void TPaintBox::ScrollTo(int32_t Top) {
  // Scrolling from row 100 to 130 gives -30: the pixels move up by 30 and the bottom 30 rows are
  // painted anew.
  const int32_t dy = shownTop_ - Top;
  shownTop_ = Top;
  const int32_t laidOut = ViewSize.ViewWidth;
  // Copying pixels pays only if some rows stay in sight, and it fits only if the picture is not
  // stretched from a layout of another width.
  if (dy != 0 && std::abs(dy) < height() && (laidOut == width() || laidOut <= 0))
    scroll(0, dy);
  else
    update();
}

void TPaintBox::paintEvent(QPaintEvent* Event) {
  QPainter painter(this);
  // Exceptions must not pass through Qt's event handling, so running out of memory is dealt with
  // here.
  try {
    if (notice_.Shown)
      PaintNotice(painter);
    else
      PaintBoxPaint(painter, Event->rect());
  } catch (const std::bad_alloc&) {
    FatalError(errOutOfMemory, QString());
  }
}

void TPaintBox::PaintNotice(QPainter& Painter) {
  Painter.fillRect(rect(), notice_.Back);
  if (notice_.Text.isEmpty()) return;
  Painter.setFont(notice_.Font);
  Painter.setPen(notice_.TextColor);
  // drawText takes the baseline, while At is the top left, hence the added ascent.
  Painter.drawText(notice_.At + QPoint(0, QFontMetrics(notice_.Font).ascent()), notice_.Text);
}

// One pixel wide in Color, inside [Left, Right) x [Top, Bottom), as a classic canvas frames.
static void FrameRect(QPainter& Painter, const QRect& R, const QColor& Color) {
  if (R.width() <= 0 || R.height() <= 0) return;
  Painter.fillRect(QRect(R.left(), R.top(), R.width(), 1), Color);
  Painter.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), Color);
  Painter.fillRect(QRect(R.left(), R.top(), 1, R.height()), Color);
  Painter.fillRect(QRect(R.right(), R.top(), 1, R.height()), Color);
}

void TPaintBox::PaintBoxPaint(QPainter& Painter, const QRect& Exposed) {
  const int32_t P = scrollBar_.value();
  shownTop_ = P;
  // Without a diagram the box shows the diagram's background; a diagram paints its own.
  const int32_t laidOut = ViewSize.ViewWidth;
  if (OffBitmap.Ops().empty() || laidOut != width()) Painter.fillRect(rect(), ToQColor(BackColor));
  // The band is laid out for ViewWidth; stretched only in the moment between a resize and
  // its new layout.
  if (laidOut > 0 && laidOut != width()) Painter.scale(double(width()) / laidOut, 1.0);
  if (metrics_) {
    // Only the rows the event exposes; the painter clips to them.
    Painter.save();
    // The replay starts at the first exposed row: the painter moves down by Exposed.top() and the
    // diagram row advances by the same amount.
    Painter.translate(0, Exposed.top());
    ReplayBand(OffBitmap, *metrics_, Painter, P + Exposed.top(), Exposed.height());
    Painter.restore();
  }
  if (!ViewState.Cursor.pStart) return;
  const TRect& s = Rect(ViewState.Cursor.pStart);
  // QRect includes both corner points. A block from Left 10 to Right 50 gets a frame over columns
  // 11 to 48; vertically it spans from pStart's top to pEnde's bottom, less the scroll position.
  const QRect frame(QPoint(s.Left + 1, s.Top - P + 1),
                    QPoint(s.Right - 1 - 1, Rect(ViewState.Cursor.pEnde).Bottom - P - 1 - 1));
  FrameRect(Painter, frame, ToQColor(CursorColor));
}

void TPaintBox::mousePressEvent(QMouseEvent* Event) {
  if (OnMouseDown)
    OnMouseDown(Event->button(), Event->modifiers(), Event->position().toPoint(), false);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (OnMouseDown)
    OnMouseDown(Event->button(), Event->modifiers(), Event->position().toPoint(), true);
}
