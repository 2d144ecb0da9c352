// Replay of one window-high band (800 rows) from a painted diagram over 1,000,000 pixels
// tall: the cost of a repaint while scrolling, which must not grow with the diagram (the
// small diagram of the first run is the comparison).
#include "BenchApp.h"
#include "GenerateSource.h"
#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "render/QtTextMetrics.h"
#include "render/Replay.h"
#include "scan/uScan.h"
#include "view/uViewer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {}  // namespace

static void BM_ReplayBand(benchmark::State& state) {
  BenchApp<QGuiApplication>();
  static const TQtTextMetrics metrics;
  OffBitmap.Canvas.SetMetrics(&metrics);
  OffBitmap.Canvas.Font.Height = -18;
  TViewer::SetFont(0);
  SourceDoc.Lang = lgPascal;
  const int sections = int(state.range(0));
  SetSourceLines(SplitSourceLines(GenerateOneViewProgram(tOneViewShape::Tall, sections)));
  ParsePascalOrThrow();
  TViewer::Reset();
  const int32_t width = TViewer::Width80();
  const int32_t height = TViewer::PaintOrThrow(width);
  int visible = 0;
  TBlock::ForEach([&](pBlockInfo B) {
    visible += B->FlagsRun.has(flVisible);
    return false;
  });

  constexpr int32_t Band = 800;
  QImage window(width, Band, QImage::Format_RGB32);
  QPainter painter(&window);
  // Bands spread over the whole diagram, so no one part of the list stays in the cache.
  int32_t top = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReplayBand(OffBitmap, metrics, painter, top, Band));
    top = (top + 104729) % (height - Band);
  }
  state.counters["diagram_px"] = height;
  state.counters["ops"] = double(OffBitmap.Ops().size());
  state.counters["blocks"] = visible;
  state.counters["list_bytes_per_block"] = double(OffBitmap.MemoryBytes()) / std::max(visible, 1);
  painter.end();
  OffBitmap.Canvas.SetMetrics(nullptr);
}
BENCHMARK(BM_ReplayBand)->Arg(10)->Arg(4000)->Unit(benchmark::kMicrosecond);
