// Commands of the real window on the offscreen platform: F3 through a generated 20 MB unit
// whose only match is on its last line, and Save all of a unit with 1,000 views. F3 ends
// with the layout of the view it enters: a small procedure's (argument 0), or the unit's
// main view of some 8,000 procedure headers (argument 1).
#include "GenerateSource.h"
#include "SilentDialogs.h"

#include "app/u_Korvo.h"
#include "model/uBlock.h"
#include "settings/UtilitiesDx.h"
#include "view/uViewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// One application for the window, its settings in a folder of its own.
QTemporaryDir& Home() {
  static QTemporaryDir* home = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "korvo_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    auto* dir = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", dir->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir->filePath(QStringLiteral("data")).toUtf8());
    SetAppIdentity(QStringLiteral("Korvo"));
    return dir;
  }();
  return *home;
}

// The window showing Text, saved as Name in a folder of its own, as opened from the
// command line.
struct tWindowOn {
  QTemporaryDir Dir;
  std::unique_ptr<TfrmKorvo> Window;
  tWindowOn(const QString& Name, const QByteArray& Text) {
    Home();
    const QString file = Dir.filePath(Name);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(Text);
    f.close();
    ProgramArgs = QStringList{QStringLiteral("korvo"), file};
    SaveCommandLine();
    Window = std::make_unique<TfrmKorvo>(std::make_unique<TSilentDialogs>());
    Window->StartAfterCreate();
    Window->show();
    QCoreApplication::processEvents();
  }
};

QByteArray UnitOfProcedures(int Count) {
  QByteArray text = "unit Many;\n\ninterface\n\nimplementation\n\n";
  for (int i = 0; i < Count; ++i) {
    const QByteArray n = QByteArray::number(i);
    text += "procedure P" + n + ";\nbegin\n  if A > " + n + " then\n    B := " + n +
            "\n  else\n    C;\n  while D do\n    Dec(D);\nend;\n\n";
  }
  return text + "end.\n";
}

int ViewRecords() {
  int n = 0;
  TBlock::ForEach([&](pBlockInfo B) {
    n += TViewer::IsViewRecord(B);
    return false;
  });
  return n;
}

}  // namespace

static void BM_F3ThroughLargeSource(benchmark::State& state) {
  QByteArray text = GeneratePascalUnit(20 * 1024 * 1024);
  text.chop(int(qstrlen("end.\n")));
  text += state.range(0) == 0 ? "procedure Last; begin Zqxjv end; end.\n" : "end. { zqxjv }\n";
  tWindowOn on(QStringLiteral("Large.pas"), text);
  Search.SuchText = QStringLiteral("zqxjv");
  ViewState.Cursor = tCursorBlock{};
  for (auto _ : state) Search.DoF3Search();
  state.counters["match_line"] = Search.Pos.ze;
  state.counters["lines"] = double(SourceDoc.Lines.size());
  state.counters["view"] = ViewState.ActView->Nr;
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_F3ThroughLargeSource)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_SaveAll(benchmark::State& state) {
  tWindowOn on(QStringLiteral("Many.pas"), UnitOfProcedures(998));
  QAction* saveAll = on.Window->findChild<QAction*>(QStringLiteral("mItmFileSaveAll"));
  const int views = ViewRecords();
  for (auto _ : state) saveAll->trigger();
  state.counters["views"] = views;
  state.counters["files"] = double(QDir(on.Dir.path()).entryList({QStringLiteral("*.bmp")}).size());
  state.counters["per_view"] = benchmark::Counter(
      views, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMillisecond)->UseRealTime();
