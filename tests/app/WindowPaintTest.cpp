// Painting, scrolling and sizing: what the paint box shows, the resize rule, ScrollToBlock.
#include "KorvoWindowTest.h"

#include "render/QtTextMetrics.h"
#include "render/Replay.h"

#include <QImage>
#include <QScreen>
#include <QPainter>

namespace {

// The paint box shows the band of the display list at the scroll position, and the cursor
// frame, one navy pixel wide, on top.
// Scrolling moves what stays in sight and replays the rows that come in: the screen shows the
// same as a paint of the whole box.
TEST_F(KorvoWindowTest, PaintBoxShowsTheBandAndFramesTheCursor) {
  Open(Write("Long.pas", LongProgram(80)));
  pBlockInfo first = B(3 + 4 * 20), last = B(3 + 4 * 22);
  Select(first, last);
  Scroll()->setValue(190);
  QCoreApplication::processEvents();
  for (int i = 0; i < 5; ++i) {
    Key(Qt::Key_Down);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(Scroll()->value(), 250);
  const QPoint at = Box()->mapTo(Window.get(), QPoint(0, 0));
  const QImage shown =
      Window->screen()
          ->grabWindow(Window->winId(), at.x(), at.y(), Box()->width(), Box()->height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), Box()->size());

  QImage band(Box()->size(), QImage::Format_RGB32);
  band.fill(Qt::white);
  const TQtTextMetrics metrics;
  {
    QPainter p(&band);
    ReplayBand(OffBitmap, metrics, p, 250, band.height());
  }
  const QRect frame(QPoint(Rect(first).Left + 1, Rect(first).Top - 250 + 1),
                    QPoint(Rect(first).Right - 2, Rect(last).Bottom - 250 - 2));
  const QRgb navy = qRgb(0, 0, 0x80);
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const bool onFrame = frame.contains(x, y) && (x == frame.left() || x == frame.right() ||
                                                    y == frame.top() || y == frame.bottom());
      if (onFrame)
        EXPECT_EQ(shown.pixel(x, y), navy) << x << "," << y;
      else
        differing += shown.pixel(x, y) != band.pixel(x, y);
    }
  EXPECT_EQ(differing, 0);
}

// A change of height alone lays nothing out again; it changes the scroll range and page.
TEST_F(KorvoWindowTest, HeightOnlyResizeKeepsTheLayout) {
  Open(Write("Long.pas", LongProgram(80)));
  const int max = Scroll()->maximum();
  Rect(B(3)) = TRect{-7, -7, -7, -7};  // a layout would overwrite it
  ResizeTo(Window->width(), Window->height() - 200);
  EXPECT_EQ(Rect(B(3)), (TRect{-7, -7, -7, -7}));
  EXPECT_EQ(Scroll()->maximum(), max + 200);
  EXPECT_EQ(Scroll()->pageStep(), Box()->height() * 3 / 4);
  ResizeTo(Window->width() + 50, Window->height());
  EXPECT_NE(Rect(B(3)), (TRect{-7, -7, -7, -7}));
  EXPECT_EQ(ViewSize.ViewWidth, Box()->width());
  EXPECT_EQ(Rect(B(2)).Right, ViewSize.ViewWidth - 2);
}

// Hiding the menu bar gives the paint area its height: a resize of height only.
TEST_F(KorvoWindowTest, MenuBarToggleIsAHeightOnlyResize) {
  Open(Write("Long.pas", LongProgram(80)));
  const int height = Box()->height();
  Rect(B(3)) = TRect{-7, -7, -7, -7};
  KeyUp(Qt::Key_F10);
  EXPECT_GT(Box()->height(), height);
  EXPECT_EQ(Rect(B(3)), (TRect{-7, -7, -7, -7}));
}

TEST_F(KorvoWindowTest, ScrollToBlockBringsTheHeadIntoSight) {
  Open(Write("Long.pas", LongProgram(80)));
  const int h = Box()->height();
  pBlockInfo top = B(1), mid = B(3 + 4 * 40);
  const int head = Rect(mid->Sub).Top;  // an if's head ends where its then column begins
  const struct {
    const char* name;
    int from;
    pBlockInfo block;
    int expected;
  } cases[] = {
      {"a head above the view", Rect(mid).Top + 100, mid, Rect(mid).Top - 30},
      {"a head near the diagram's top: clamped to 0", 200, top, 0},
      {"a head inside the view stays", Rect(mid).Top - 100, mid, Rect(mid).Top - 100},
      {"a head below the view", 0, mid, Rect(mid).Top - 30},
      {"a head just past the bottom edge", head - h - 1, mid, Rect(mid).Top - 30},
      {"a head just inside the bottom edge", head - h, mid, head - h},
  };
  ASSERT_LT(Rect(top).Top, 30);
  for (const auto& c : cases) {
    Scroll()->setValue(c.from);
    ASSERT_EQ(Scroll()->value(), c.from) << c.name;
    ScrollToBlock(c.block);
    EXPECT_EQ(Scroll()->value(), c.expected) << c.name;
  }
  // A compound block: its head ends where its first child begins.
  pBlockInfo body = B(2);
  ASSERT_TRUE(body->Sub);
  Scroll()->setValue(Rect(body).Top);
  ScrollToBlock(body);
  EXPECT_EQ(Scroll()->value(), Rect(body).Top);
}

}  // namespace
