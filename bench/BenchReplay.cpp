// Replay of one window-high band (800 rows) from a painted diagram over 1,000,000 pixels
// tall: the cost of a repaint while scrolling, which must not grow with the diagram (the
// small diagram of the first run is the comparison).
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

namespace {

// One main block of nested loops, conditions, comments and long lines, repeated Count times.
QByteArray TallProgram(int Count) {
  QByteArray out("program Tall;\nvar I, J, Total: Integer;\nbegin\n");
  for (int k = 0; k < Count; ++k) {
    out.append("  { section ").append(QByteArray::number(k)).append(" of the running sum }\n");
    out.append(
        "  for I := 0 to 99 do\n"
        "  begin\n"
        "    if (Total > 1000) and not Odd(I) then\n"
        "      Total := Total - Values[I] * Factor div 2 + Offset { keep it small }\n"
        "    else\n"
        "      Total := Total + I;\n"
        "    while J < I do\n"
        "      J := J + 1;\n"
        "  end;\n"
        "  case Total mod 3 of\n"
        "    0: Writeln('none');\n"
        "    1: Writeln('one and a rather long text that has to be wrapped in the column');\n"
        "  else\n"
        "    Total := 0;\n"
        "  end;\n");
  }
  out.append("end.\n");
  return out;
}

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "korvo_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static const auto app = std::make_unique<QGuiApplication>(argc, argv);
  return *app;
}

}  // namespace

static void BM_ReplayBand(benchmark::State& state) {
  App();
  static const TQtTextMetrics metrics;
  OffBitmap.Canvas.SetMetrics(&metrics);
  OffBitmap.Canvas.Font.Height = -18;
  TViewer::SetFont(0);
  SourceDoc.Lang = lgPascal;
  SetSourceLines(SplitSourceLines(TallProgram(int(state.range(0)))));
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
