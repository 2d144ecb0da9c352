// Parse throughput of a generated 20 MB Pascal unit, lines already read.
#include "GenerateSource.h"

#include "model/uSourceText.h"
#include "scan/uScan.h"

#include <benchmark/benchmark.h>

static void BM_ParsePascal(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the unit is generated in the first call only.
  static const QByteArray text = GeneratePascalUnit(20 * 1024 * 1024);
  const QStringList lines = SplitSourceLines(text);
  SourceDoc.Lang = lgPascal;
  for (auto _ : state) {
    state.PauseTiming();
    SetSourceLines(lines);
    state.ResumeTiming();
    ParsePascalOrThrow();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParsePascal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_ReadSourceLines(benchmark::State& state) {
  static const QByteArray text = GeneratePascalUnit(20 * 1024 * 1024);
  // Splits text already in memory, so no file access is timed. DoNotOptimize keeps the compiler
  // from dropping a result that nothing reads.
  for (auto _ : state) benchmark::DoNotOptimize(SplitSourceLines(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ReadSourceLines)->Unit(benchmark::kMillisecond);
