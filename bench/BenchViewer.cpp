// TViewer::Paint of one view of about 20,000 blocks at width 900 with fixed metrics, and
// the memory its display list takes per block.
#include "GenerateSource.h"

#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "scan/uScan.h"
#include "view/uViewer.h"

#include <benchmark/benchmark.h>

static int CountDrawn() {
  int drawn = 0;
  TBlock::ForEach([&](pBlockInfo B) {
    drawn += B->FlagsRun.has(flVisible);
    return false;
  });
  return drawn;
}

static void BM_PaintView(benchmark::State& state) {
  static TFixedMetrics metrics(11, 18, -18);
  SourceDoc = tSourceDoc{};
  SourceDoc.Lang = lgPascal;
  SourceDoc.Name = QStringLiteral("Flat.pas");
  const int sections = int(state.range(0));
  SetSourceLines(SplitSourceLines(GenerateOneViewProgram(tOneViewShape::Flat, sections)));
  ParsePascalOrThrow();
  TViewer::Reset();
  OffBitmap.Canvas.SetMetrics(&metrics);
  OffBitmap.Canvas.Font.Height = -18;
  TViewer::SetFont(0);
  int32_t height = TViewer::PaintOrThrow(900);
  for (auto _ : state) height = TViewer::PaintOrThrow(900);
  const int drawn = CountDrawn();
  state.counters["blocks"] = drawn;
  state.counters["height_px"] = height;
  state.counters["ops"] = double(OffBitmap.Ops().size());
  state.counters["list_bytes_per_block"] = double(OffBitmap.MemoryBytes()) / drawn;
  OffBitmap.Canvas.SetMetrics(nullptr);
}
BENCHMARK(BM_PaintView)->Arg(1430)->Unit(benchmark::kMillisecond);

// The band a window shows (800 rows) in the middle of that diagram.
static void BM_PaintBandQuery(benchmark::State& state) {
  const int32_t y0 = OffBitmap.Height() / 2;
  for (auto _ : state) {
    int visited = 0;
    OffBitmap.ForEachOpIn(y0, y0 + 800, [&](const tCanvasOp&) { ++visited; });
    benchmark::DoNotOptimize(visited);
  }
}
BENCHMARK(BM_PaintBandQuery)->Unit(benchmark::kMicrosecond);
