// The main window's costs (offscreen): PaintBoxPaint of a 1920 x 1080 paint box on a view of
// about 20,000 blocks scrolled to its middle; RefreshView of that view, as a command that
// changes a layout option runs it; and the start of the window on a generated 20 MB unit up
// to the first paint of its main view.
#include "BenchApp.h"
#include "GenerateSource.h"
#include "SilentDialogs.h"

#include "app/uPaintBox.h"
#include "app/u_Korvo.h"
#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "scan/uScan.h"
#include "view/uViewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A source file of Text in a temporary folder that is also the user's data folder, so a run
// reads and writes no settings of the person running it.
class tBenchSource {
 public:
  tBenchSource(const QString& Name, const QByteArray& Text) : file_(temp_.filePath(Name)) {
    qputenv("XDG_DATA_HOME", temp_.filePath(QStringLiteral("data")).toUtf8());
    SetAppIdentity(QStringLiteral("Korvo"));
    QFile f(file_);
    f.open(QIODevice::WriteOnly);
    f.write(Text);
  }
  const QString& File() const { return file_; }

 private:
  QTemporaryDir temp_;
  QString file_;
};

constexpr int FlatGroups = 1430;  // 20,020 blocks

int CountDrawn() {
  int drawn = 0;
  TBlock::ForEach([&](pBlockInfo B) {
    drawn += B->FlagsRun.has(flVisible);
    return false;
  });
  return drawn;
}

}  // namespace

static void BM_PaintBoxPaint(benchmark::State& state) {
  BenchApp<QApplication>();
  const TQtTextMetrics metrics;
  OffBitmap.Canvas.SetMetrics(&metrics);
  OffBitmap.Canvas.Font.Height = -18;
  TViewer::SetFont(0);
  SourceDoc = tSourceDoc{};
  SourceDoc.Lang = lgPascal;
  SourceDoc.Name = QStringLiteral("Flat.pas");
  SetSourceLines(SplitSourceLines(GenerateOneViewProgram(tOneViewShape::Flat, FlatGroups)));
  ParsePascalOrThrow();
  TViewer::Reset();
  ViewSize.ViewWidth = 1920;
  const int32_t height = TViewer::PaintOrThrow(ViewSize.ViewWidth);
  QScrollBar bar;
  bar.setRange(0, height - 1080);
  bar.setValue(height / 2);
  TPaintBox box(nullptr, bar);
  box.resize(1920, 1080);
  box.SetMetrics(&metrics);
  // A selected block in sight, so the frame is drawn too.
  TViewer::SelectAt(200, height / 2 + 300);
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  // As on the screen: the box paints every pixel itself (opaque), no window background first.
  for (auto _ : state) box.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
  state.counters["blocks"] = CountDrawn();
  state.counters["diagram_px"] = height;
  OffBitmap.Canvas.SetMetrics(nullptr);
}
BENCHMARK(BM_PaintBoxPaint)->Unit(benchmark::kMillisecond);

static void BM_RefreshView(benchmark::State& state) {
  BenchApp<QApplication>();
  const tBenchSource source(QStringLiteral("Flat.pas"),
                            GenerateOneViewProgram(tOneViewShape::Flat, FlatGroups));
  ProgramArgs = {QStringLiteral("korvo"), source.File()};
  SaveCommandLine();
  TfrmKorvo window(std::make_unique<TSilentDialogs>());
  window.resize(1920 + 27, 1080 + 5 + 4 + 30);
  window.StartAfterCreate();
  QAction* indentThen = window.findChild<QAction*>(QStringLiteral("mItmViewIndentThen"));
  for (auto _ : state) indentThen->trigger();
  state.counters["blocks"] = CountDrawn();
  state.counters["width"] = ViewSize.ViewWidth;
}
BENCHMARK(BM_RefreshView)->Unit(benchmark::kMillisecond);

// From creating the window to the end of the first paint of the main view: open, read,
// parse, lay out, paint.
static void BM_StartToFirstPaint(benchmark::State& state) {
  BenchApp<QApplication>();
  const tBenchSource source(QStringLiteral("Generated.pas"), GeneratePascalUnit(20 << 20));
  const QString& file = source.File();
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    ProgramArgs = {QStringLiteral("korvo"), file};
    SaveCommandLine();
    auto window = std::make_unique<TfrmKorvo>(std::make_unique<TSilentDialogs>());
    window->StartAfterCreate();
    window->findChild<QWidget*>(QStringLiteral("PaintBox"))->repaint();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    state.PauseTiming();
    window.reset();
    // A run of the program starts without a source and without a diagram.
    OffBitmap.Clear();
    SourceDoc = tSourceDoc{};
    ViewState = {};
    ViewSize = {};
    state.ResumeTiming();
  }
  state.counters["source_MB"] = double(QFileInfo(file).size()) / (1 << 20);
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
