/*
 * Exercises the canvas through what it records: each test draws on a bitmap's canvas, then reads
 * the resulting ops back in recording order, so no pixels are compared. The display list tests
 * query those ops by vertical range, and the last one checks the fixed metrics alone.
 */
#include "view/TCanvas.h"

#include <gtest/gtest.h>

namespace {

// Turns each visited op into its index by pointer subtraction, which works only while the visitor
// receives references into the Ops() storage, not copies. Repeats are kept, so a double visit
// would show.
std::vector<size_t> OpsIn(const TOffBitmap& B, int32_t Y0, int32_t Y1) {
  std::vector<size_t> found;
  B.ForEachOpIn(Y0, Y1,
                [&](const tCanvasOp& op) { found.push_back(size_t(&op - B.Ops().data())); });
  return found;
}

TEST(Canvas, TextOutIsOpaqueOnTheBrushAndMovesThePen) {
  TOffBitmap B;
  TFixedMetrics metrics(11, 18);
  B.Canvas.SetMetrics(&metrics);
  B.Canvas.Brush.Color = 0xE8E8FF;
  B.Canvas.Font.Color = 0xFF0000;
  B.Canvas.TextOut(4, 7, QStringLiteral("begin"));
  ASSERT_EQ(B.Ops().size(), 1u);
  const tCanvasOp& op = B.Ops()[0];
  EXPECT_EQ(op.Kind, tOpKind::Text);
  EXPECT_EQ(op.Box, (TRect{4, 7, 4 + 55, 7 + 18}));
  EXPECT_EQ(op.Back, 0xE8E8FFu);
  EXPECT_EQ(op.Color, 0xFF0000u);
  EXPECT_EQ(op.FontHeight, -18);
  EXPECT_EQ(B.OpString(op), QStringLiteral("begin"));
  // Five characters of 11 move the pen from x 4 to 59; y stays at 7.
  EXPECT_EQ(B.Canvas.PenPos, (TPoint{59, 7}));
}

TEST(Canvas, SourceTextRefersToTheLineAndSurvivesShorterLines) {
  TOffBitmap B;
  B.ReadLinesFrom(tSourceLines(QStringList{QStringLiteral("  x := 1;")}));
  B.Canvas.TextOutSource(0, 0, 0, 2, 6);
  EXPECT_EQ(B.OpString(B.Ops()[0]), QStringLiteral("x := 1"));
  EXPECT_EQ(B.Ops()[0].Box.Right, 66);
  // The op holds a position, not characters: column 2 is already the end of "ab", so nothing is
  // left to show.
  B.ReadLinesFrom(tSourceLines(QStringList{QStringLiteral("ab")}));
  EXPECT_TRUE(B.OpString(B.Ops()[0]).isEmpty());
}

TEST(Canvas, LineToRecordsFromThePenPositionAndMovesIt) {
  TOffBitmap B;
  B.Canvas.Pen.Color = 0xC0C0C0;
  B.Canvas.MoveTo(3, 10);
  B.Canvas.LineTo(3, 40);
  EXPECT_EQ(B.Ops()[0].Box, (TRect{3, 10, 3, 40}));
  EXPECT_EQ(B.Ops()[0].Color, 0xC0C0C0u);
  EXPECT_EQ(B.Canvas.PenPos, (TPoint{3, 40}));
}

TEST(Canvas, FillAndFrameUseTheBrushColour) {
  TOffBitmap B;
  B.Canvas.Brush.Color = 0xD2FAFA;
  B.Canvas.FillRect(TRect{1, 2, 3, 4});
  // Changing the brush must not recolour the fill already recorded.
  B.Canvas.Brush.Color = 0x000000;
  B.Canvas.FrameRect(TRect{1, 2, 3, 4});
  EXPECT_EQ(B.Ops()[0].Kind, tOpKind::Fill);
  EXPECT_EQ(B.Ops()[0].Color, 0xD2FAFAu);
  EXPECT_EQ(B.Ops()[1].Kind, tOpKind::Frame);
  EXPECT_EQ(B.Ops()[1].Color, 0u);
}

TEST(DisplayList, BandQueryReturnsEachMeetingOpOnceInRecordingOrder) {
  TOffBitmap B;
  constexpr int32_t H = TOffBitmap::BandHeight;
  B.Canvas.FillRect(TRect{0, 0, 100, 40 * H});                // 0: whole height
  B.Canvas.FrameRect(TRect{0, 10 * H + 5, 50, 10 * H + 30});  // 1: inside band 10
  B.Canvas.FrameRect(TRect{0, 9 * H - 4, 50, 11 * H});        // 2: bands 8..10
  B.Canvas.FrameRect(TRect{0, 30 * H, 50, 30 * H + 20});      // 3: far below
  // The range's end is exclusive too: op 1 starts exactly at 10 * H + 5 and is left out.
  EXPECT_EQ(OpsIn(B, 10 * H, 10 * H + 5), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(OpsIn(B, 8 * H, 12 * H), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(OpsIn(B, 0, 40 * H), (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(OpsIn(B, 10 * H + 30, 10 * H + 31), (std::vector<size_t>{0, 2}));  // bottom excluded
  EXPECT_TRUE(OpsIn(B, 50 * H, 51 * H).empty());
  B.Clear();
  EXPECT_TRUE(OpsIn(B, 0, 40 * H).empty());
}

TEST(DisplayList, ScaledFixedMetricsFollowTheFontHeight) {
  TFixedMetrics m(11, 18, -18);
  // Sizes scale from the reference height -18: -9 halves the height 18 to 9, -36 doubles the width
  // 11 to 22.
  EXPECT_EQ(m.TextWidth(u"MM", -18), 22);
  EXPECT_EQ(m.TextHeight(u"M", -9), 9);
  EXPECT_EQ(m.TextWidth(u"M", -36), 22);
}

}  // namespace
