// FileClose and LoadSubViewFile of a generated 20 MB unit with 10,000 sub views of the user:
// pairs of sibling statements all through the procedures, written beside the source.
#include "GenerateSource.h"
#include "SilentDialogs.h"

#include "app/uSideFile.h"
#include "model/uBlock.h"
#include "model/uSourceText.h"
#include "scan/uScan.h"
#include "settings/UtilitiesDx.h"
#include "view/uViewer.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int SubViews = 10000;

void ParseUnit(const tSourceLines& Lines) {
  SourceDoc = tSourceDoc{};
  SourceDoc.Lang = lgPascal;
  SourceDoc.Name = QStringLiteral("Large.pas");
  SetSourceLines(Lines);
  ParsePascalOrThrow();
  TViewer::Reset();
}

// Count records of pairs of sibling statements, in block order, no two sharing a block.
QByteArray PairRecords(int Count) {
  QByteArray records;
  int made = 0;
  auto pairable = [](pBlockInfo B) {
    return B && !IsSubViewTyp(B->Typ) && B->Typ != btThen && B->Typ != btElse;
  };
  TBlock::ForEach([&](pBlockInfo P) {
    if (P->Flags.has(fl_AutoSubFix)) return false;  // a parser's view takes none of the user's
    for (pBlockInfo A = P->Sub; A && A->Next && made < Count; A = A->Next) {
      if (!pairable(A) || !pairable(A->Next)) continue;
      records += QByteArray::number(A->Nr) + "\r\n" + QByteArray::number(A->Next->Nr) +
                 "\r\nstatements " + QByteArray::number(made++) + "\r\n";
      A = A->Next;
    }
    return made == Count;
  });
  return made == Count ? records : QByteArray();
}

// The unit with its side file beside it, in a folder of its own.
struct tSideFileSource {
  QTemporaryDir Dir;
  tSourceLines Lines;
  tSideFileSource() {
    const QByteArray text = GeneratePascalUnit(20 * 1024 * 1024);
    Lines = SplitSourceLines(text);
    QFile source(Dir.filePath(QStringLiteral("Large.pas")));
    source.open(QIODevice::WriteOnly);
    source.write(text);
    source.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                       QFileDevice::FileModificationTime);
    source.close();
    ParseUnit(Lines);
    QFile side(Dir.filePath(QStringLiteral("Large.pas.korvo")));
    side.open(QIODevice::WriteOnly);
    side.write(PairRecords(SubViews));
    DataDir = Dir.filePath(QStringLiteral("data/"));
  }
};

tSideFileSource& Source() {
  static tSideFileSource source;
  return source;
}

int UserViews() {
  int n = 0;
  TBlock::ForEach([&](pBlockInfo B) {
    n += B->Typ == btSubViewFix && !B->Flags.has(fl_AutoSubFix);
    return false;
  });
  return n;
}

}  // namespace

static void BM_LoadSubViewFile(benchmark::State& state) {
  tSideFileSource& s = Source();
  for (auto _ : state) {
    state.PauseTiming();
    ParseUnit(s.Lines);
    state.ResumeTiming();
    LoadSubViewFile(s.Dir.path());
  }
  state.counters["sub_views"] = UserViews();
}
BENCHMARK(BM_LoadSubViewFile)->Unit(benchmark::kMillisecond);

static void BM_FileClose(benchmark::State& state) {
  tSideFileSource& s = Source();
  ParseUnit(s.Lines);
  LoadSubViewFile(s.Dir.path());
  TSilentDialogs dialogs;
  for (auto _ : state) {
    SideFile.SubViewsChanged = true;
    bool local = true;
    FileClose(s.Dir.path(), local, dialogs);
  }
  state.counters["sub_views"] = UserViews();
  state.counters["file_KB"] =
      double(QFile(s.Dir.filePath(QStringLiteral("Large.pas.korvo"))).size()) / 1024;
}
BENCHMARK(BM_FileClose)->Unit(benchmark::kMillisecond)->UseRealTime();
