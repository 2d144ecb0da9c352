// Parse throughput of a generated 20 MB C source, lines already read.
#include "GenerateSource.h"

#include "model/uSourceText.h"
#include "scan/uScan.h"

#include <benchmark/benchmark.h>

static void BM_ParseC(benchmark::State& state) {
  static const QByteArray text = GenerateCSource(20 * 1024 * 1024);
  const QStringList lines = SplitSourceLines(text);
  SourceDoc.Lang = lgC;
  for (auto _ : state) {
    // The pause keeps the cost of setting the lines out of the measured time, so the rate covers
    // the parse alone, and each parse starts from lines set anew.
    state.PauseTiming();
    SetSourceLines(lines);
    state.ResumeTiming();
    ParseCOrThrow();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseC)->Unit(benchmark::kMillisecond)->MinTime(2.0);
