// Parse throughput of generated 20 MB sources, lines already read, and the reading itself.
#include "GenerateSource.h"

#include "model/uSourceText.h"
#include "scan/uScan.h"

#include <QTemporaryFile>

#include <benchmark/benchmark.h>

static constexpr qsizetype SourceBytes = 20 * 1024 * 1024;

static void ParseThroughput(benchmark::State& state, const QByteArray& text, tLanguage lang) {
  const tSourceLines lines = SplitSourceLines(text);
  SourceDoc.Lang = lang;
  for (auto _ : state) {
    state.PauseTiming();
    SetSourceLines(lines);
    state.ResumeTiming();
    ParseSourceOrThrow();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

static void BM_ParsePascal(benchmark::State& state) {
  static const QByteArray text = GeneratePascalUnit(SourceBytes);
  ParseThroughput(state, text, lgPascal);
}
BENCHMARK(BM_ParsePascal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_ParseC(benchmark::State& state) {
  static const QByteArray text = GenerateCSource(SourceBytes);
  ParseThroughput(state, text, lgC);
}
BENCHMARK(BM_ParseC)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From a file, as the program reads a source (the file stays in the page cache).
static void BM_ReadSourceLines(benchmark::State& state) {
  const QByteArray text = GeneratePascalUnit(SourceBytes);
  QTemporaryFile file;
  if (!file.open() || file.write(text) != text.size() || !file.flush()) {
    state.SkipWithError("cannot write the source file");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadSourceLines(file.fileName()));
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
// Real time: the reading of a large file runs on several threads.
BENCHMARK(BM_ReadSourceLines)->Unit(benchmark::kMillisecond)->UseRealTime();
