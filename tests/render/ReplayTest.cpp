// Replay of each op kind into a QImage, pixel for pixel.
#include "render/Replay.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Written with blue in the high byte, so red is 0x0000FF and not 0xFF0000.
constexpr tColor Red = 0x0000FF, Blue = 0xFF0000, Green = 0x008000, White = 0xFFFFFF;

// The tests record calls on bitmap_.Canvas, replay them with Render and compare the pixels. Tests
// with text have to give the canvas its metrics first; fills, frames and lines need none.
class ReplayTest : public ::testing::Test {
 protected:
  // The band [Top, Top + Height) of bitmap_, W pixels wide, on white.
  QImage Render(int32_t Top, int32_t Height, int32_t W = 40) {
    QImage image(W, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Keeps the number of calls that were replayed for the test that checks how many a band
    // visits.
    drawn_ = ReplayBand(bitmap_, metrics_, painter, Top, Height);
    return image;
  }

  // Every pixel of Image: Expected(x, y) says the colour it must have.
  template <typename F>
  static void ExpectPixels(const QImage& Image, F Expected) {
    // Limits the messages to five a picture, so that a wholly wrong image doesn't print thousands
    // of lines. The first wrong pixel is always reported, so the test still fails.
    int faults = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x) {
        const QColor want = ToQColor(Expected(x, y));
        if (Image.pixelColor(x, y) != want && ++faults <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " is "
                        << Image.pixelColor(x, y).name().toStdString() << ", expected "
                        << want.name().toStdString();
      }
  }

  TOffBitmap bitmap_;
  TQtTextMetrics metrics_;
  int drawn_ = 0;
};

TEST_F(ReplayTest, ColoursAreBlueGreenRedWithBlueInTheHighByte) {
  // E6 is blue, D8 green and AD red, while QColor takes them the other way round.
  EXPECT_EQ(ToQColor(0xE6D8AD), QColor(0xAD, 0xD8, 0xE6));
  EXPECT_EQ(ToQColor(Red), QColor(Qt::red));
}

TEST_F(ReplayTest, FillCoversLeftTopUpToRightBottomExcluded) {
  bitmap_.Canvas.Brush.Color = Red;
  // Columns 2 to 6 and rows 3 to 8 are filled, 5 x 6 pixels.
  bitmap_.Canvas.FillRect(TRect{2, 3, 7, 9});
  ExpectPixels(Render(0, 12),
               [](int x, int y) { return x >= 2 && x < 7 && y >= 3 && y < 9 ? Red : White; });
}

TEST_F(ReplayTest, FrameIsOnePixelInTheBrushColourInsideTheRectangle) {
  bitmap_.Canvas.Brush.Color = Blue;
  bitmap_.Canvas.FrameRect(TRect{2, 3, 10, 9});
  ExpectPixels(Render(0, 12), [](int x, int y) {
    const bool inside = x >= 2 && x < 10 && y >= 3 && y < 9;
    // Right and bottom are excluded, so the last column of the frame is 9 and its last row is 8.
    const bool border = x == 2 || x == 9 || y == 3 || y == 8;
    return inside && border ? Blue : White;
  });
}

TEST_F(ReplayTest, EmptyRectanglesDrawNothing) {
  bitmap_.Canvas.Brush.Color = Blue;
  bitmap_.Canvas.FrameRect(TRect{5, 5, 5, 9});
  // Left lies to the right of Right here. Such a rectangle counts as empty and its sides are not
  // swapped.
  bitmap_.Canvas.FillRect(TRect{8, 5, 3, 9});
  ExpectPixels(Render(0, 12), [](int, int) { return White; });
}

TEST_F(ReplayTest, LinesLeaveOutTheirEndPointInEveryDirection) {
  struct Case {
    TPoint From, To;
  };
  for (const Case c : {Case{{2, 5}, {8, 5}}, Case{{8, 5}, {2, 5}}, Case{{4, 1}, {4, 9}},
                       Case{{4, 9}, {4, 1}}, Case{{1, 1}, {6, 6}}, Case{{6, 1}, {1, 6}}}) {
    SCOPED_TRACE(testing::Message()
                 << c.From.X << "," << c.From.Y << " to " << c.To.X << "," << c.To.Y);
    // Without this the lines of the earlier cases would be replayed again and show up as wrong
    // pixels.
    bitmap_.Clear();
    bitmap_.Canvas.Pen.Color = Green;
    bitmap_.Canvas.MoveTo(c.From.X, c.From.Y);
    bitmap_.Canvas.LineTo(c.To.X, c.To.Y);
    const QImage image = Render(0, 12);
    // The number of pixels is the longer of the two distances, and sx and sy are the direction as
    // -1, 0 or 1. From (6,1) to (1,6) that is 5 steps of (-1,1): (6,1), (5,2), (4,3), (3,4) and
    // (2,5).
    const int n = std::max(std::abs(c.To.X - c.From.X), std::abs(c.To.Y - c.From.Y));
    const int sx = (c.To.X > c.From.X) - (c.To.X < c.From.X);
    const int sy = (c.To.Y > c.From.Y) - (c.To.Y < c.From.Y);
    // Straight and 45-degree lines: the pixels From, From + step, ... up to To excluded.
    ExpectPixels(image, [&](int x, int y) {
      for (int i = 0; i < n; ++i)
        if (x == c.From.X + i * sx && y == c.From.Y + i * sy) return Green;
      return White;
    });
  }
}

TEST_F(ReplayTest, LineToTheSamePointDrawsNothing) {
  // The start is also the end point, which is left out, so no pixel remains.
  bitmap_.Canvas.MoveTo(4, 4);
  bitmap_.Canvas.LineTo(4, 4);
  ExpectPixels(Render(0, 12), [](int, int) { return White; });
}

TEST_F(ReplayTest, TextIsOpaqueOnTheBrushColourAndStaysInItsBox) {
  bitmap_.Canvas.SetMetrics(&metrics_);
  bitmap_.Canvas.Brush.Color = 0xE8E8FF;
  bitmap_.Canvas.Font.Color = Blue;
  bitmap_.Canvas.TextOut(3, 4, QStringLiteral("MiM"));
  // A reference into the recorded list, which holds because nothing more is recorded in this test.
  const tCanvasOp& op = bitmap_.Ops().back();
  ASSERT_EQ(op.Box.Right - op.Box.Left, 33);  // three cells of 11
  const QImage image = Render(0, 40, 50);
  // Counts the pixels in the box that are not background. Without the check of this number a box
  // with no text in it would pass.
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool inBox =
          x >= op.Box.Left && x < op.Box.Right && y >= op.Box.Top && y < op.Box.Bottom;
      if (!inBox) {
        ASSERT_EQ(c, QColor(Qt::white)) << x << "," << y;
      } else if (c != ToQColor(0xE8E8FF)) {
        ++ink;
        // Glyph pixels shade from the background (255, 232, 232) to blue (0, 0, 255).
        EXPECT_TRUE(c.red() <= 255 && c.green() <= 232 && c.blue() >= 232)
            << x << "," << y << " " << c.name().toStdString();
      }
    }
  EXPECT_GT(ink, 30);
  // The gap between two cells of "M" ... "M" on the left and right edges stays background.
  EXPECT_EQ(image.pixelColor(op.Box.Left, op.Box.Top), ToQColor(0xE8E8FF));
  // The opposite corner must be background too, which shows that the fill reaches the last column
  // and row of the box.
  EXPECT_EQ(image.pixelColor(op.Box.Right - 1, op.Box.Bottom - 1), ToQColor(0xE8E8FF));
}

TEST_F(ReplayTest, TextTakesTheFontHeightItWasRecordedWith) {
  bitmap_.Canvas.SetMetrics(&metrics_);
  bitmap_.Canvas.Font.Height = -11;
  bitmap_.Canvas.TextOut(0, 0, QStringLiteral("then"));
  // A copy and not a reference, because the next TextOut appends to the same list and may move its
  // elements.
  const tCanvasOp small = bitmap_.Ops().back();
  bitmap_.Canvas.Font.Height = -18;
  bitmap_.Canvas.TextOut(0, 30, QStringLiteral("then"));
  const tCanvasOp large = bitmap_.Ops().back();
  // Both texts start at column 0, so their right edges can be compared as widths.
  EXPECT_LT(small.Box.Right, large.Box.Right);
  EXPECT_LT(small.Box.Bottom - small.Box.Top, large.Box.Bottom - large.Box.Top);
  // Ink of each text lies within its own box: the fonts match the measures.
  const QImage image = Render(0, 60, 60);
  // Any pixel that isn't white must lie in one of the two boxes. Replaying the small text in the
  // large font would put ink outside both.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      if (image.pixelColor(x, y) == QColor(Qt::white)) continue;
      const bool inSmall = x < small.Box.Right && y < small.Box.Bottom;
      const bool inLarge = x < large.Box.Right && y >= large.Box.Top && y < large.Box.Bottom;
      EXPECT_TRUE(inSmall || inLarge) << x << "," << y;
    }
}

TEST_F(ReplayTest, DiagramFontMeasuresLikeTheClassicCanvas) {
  EXPECT_EQ(metrics_.TextWidth(u"M", -18), 11);
  // Six characters with the spaces counted, at 11 pixels each.
  EXPECT_EQ(metrics_.TextWidth(u" else ", -18), 66);  // whole-pixel advances, no kerning
  EXPECT_EQ(metrics_.TextWidth(u"", -18), 0);
  EXPECT_GT(metrics_.TextHeight(u"M", -18), 18);
  EXPECT_LT(metrics_.TextWidth(u"M", -11), 11);
  // QFontInfo tells the font that is really used, so a substitute for a font that was not found
  // fails here.
  EXPECT_EQ(QFontInfo(metrics_.Font(-18)).family(), QStringLiteral("Liberation Mono"));
}

TEST_F(ReplayTest, TabIsOneCellWideLikeEveryCharacter) {
  EXPECT_EQ(metrics_.TextWidth(u"a\tb", -18), 33);
  bitmap_.Canvas.SetMetrics(&metrics_);
  // A tab, an M and a control character take one cell each, 33 pixels together.
  bitmap_.Canvas.TextOut(0, 0, QStringLiteral("\tM\x01"));
  const tCanvasOp& op = bitmap_.Ops().back();
  ASSERT_EQ(op.Box.Right, 33);
  // Much wider than the text, so that a tab stretched to a tab stop would push ink past column 33
  // and be seen.
  const QImage image = Render(0, op.Box.Bottom, 120);
  // The M stands in the second cell; nothing is drawn past the third.
  int inkFirst = 0, inkSecond = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == QColor(Qt::white)) continue;
      ASSERT_LT(x, 33) << x << "," << y;
      (x < 11 ? inkFirst : inkSecond)++;
    }
  EXPECT_EQ(inkFirst, 0);
  EXPECT_GT(inkSecond, 20);
}

TEST_F(ReplayTest, BandShowsItsRowsAtTheTopAndVisitsOnlyTheOpsMeetingIt) {
  // A tall list: one red row every 10 pixels, down to 100,000.
  bitmap_.Canvas.Brush.Color = Red;
  // Records 10,000 fills, so visiting them all would be plain from the count.
  for (int32_t y = 0; y < 100000; y += 10) bitmap_.Canvas.FillRect(TRect{0, y, 5, y + 1});
  // And a frame spanning it all, which meets every band.
  bitmap_.Canvas.Brush.Color = Blue;
  bitmap_.Canvas.FrameRect(TRect{10, 0, 20, 100000});
  const QImage image = Render(50005, 30);
  EXPECT_EQ(drawn_, 3 + 1);  // rows 50010, 50020, 50030 and the frame
  // y counts from the top of the band, so 50005 is added to get the row of the diagram. The
  // frame's top and bottom rows lie outside the band, which leaves just its two sides at columns
  // 10 and 19.
  ExpectPixels(image, [](int x, int y) {
    if (x < 5 && (y + 50005) % 10 == 0) return Red;
    if (x == 10 || x == 19) return Blue;
    return White;
  });
}

TEST_F(ReplayTest, ReplayLeavesThePainterAsItFoundIt) {
  bitmap_.Canvas.FillRect(TRect{0, 0, 4, 4});
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  // The hint and the shift are set to something other than the defaults, so that a replay that
  // resets the painter instead of restoring it is noticed. The band starts at row 2, so the replay
  // has to do a shift of its own.
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(3, 4);
  ReplayBand(bitmap_, metrics_, painter, 2, 8);
  EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
  EXPECT_EQ(painter.transform(), QTransform::fromTranslate(3, 4));
}

}  // namespace

// The summed advances of a fixed-pitch face give what shaping the whole text gives; text
// beyond Latin-1 is shaped.
TEST(QtTextMetrics, WidthsAgreeWithShapedText) {
  const TQtTextMetrics metrics;
  // Checked first, because with a font of varying widths the loop below would not test the summing
  // of equal advances.
  ASSERT_TRUE(QFontInfo(metrics.Font(-18)).fixedPitch());
  // Mixes plain Latin-1, umlauts, a tab, a soft hyphen, Cyrillic letters and an empty string. The
  // reference width is taken of DrawableText(text), so both sides must treat special characters
  // alike.
  for (const QString& text :
       {QStringLiteral("begin"), QStringLiteral("Total := Total + 1;"),
        QStringLiteral("Grüße, Ärger"), QStringLiteral("a\tb"), QStringLiteral("soft\u00ADhyphen"),
        QStringLiteral("\u0416\u0418"), QString()})
    for (int32_t h : {-18, -11, -30})
      EXPECT_EQ(metrics.TextWidth(text, h),
                QFontMetrics(metrics.Font(h)).horizontalAdvance(DrawableText(text)))
          << text.toStdString() << " at " << h;
}
