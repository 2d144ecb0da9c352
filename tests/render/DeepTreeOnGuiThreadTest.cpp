// A tree at the nesting limit painted from the Qt event loop, as the window paints, and the
// band around its deepest block replayed with the real fonts.
#include "TestKit.h"
#include "model/uBlock.h"
#include "render/Replay.h"
#include "scan/uScan.h"
#include "view/uViewer.h"

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(DeepTreeOnGuiThread, IsPaintedReplayedAndHit) {
  TQtTextMetrics metrics;
  OffBitmap.Canvas.SetMetrics(&metrics);
  OffBitmap.Canvas.Font.Height = -18;
  TViewer::SetFont(0);
  TestKit::SetSource(TestKit::NestedBlocks(lgPascal, MaxLevel));
  ASSERT_NO_THROW(ParseSourceOrThrow());
  TViewer::Reset();
  pBlockInfo deep = nullptr, hit = nullptr;
  int drawn = 0;
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    const int32_t height = TViewer::PaintOrThrow(TViewer::Width80());
    TBlock::ForSubTree(TBlock::BlockByNr(0), [&deep](pBlockInfo B, int32_t) {
      if (B->Level == MaxLevel) deep = B;
    });
    QImage band(TViewer::Width80(), std::min(height, 200), QImage::Format_RGB32);
    band.fill(Qt::white);
    QPainter painter(&band);
    drawn = ReplayBand(OffBitmap, metrics, painter, 0, band.height());
    if (deep) hit = TViewer::BlockAt(Rect(deep).Left + 1, Rect(deep).Top + 1);
    loop.quit();
  });
  loop.exec();
  OffBitmap.Canvas.SetMetrics(nullptr);
  ASSERT_NE(deep, nullptr);
  EXPECT_TRUE(deep->FlagsRun.has(flVisible));
  EXPECT_EQ(hit, deep);
  EXPECT_GT(drawn, 0);
}

}  // namespace
