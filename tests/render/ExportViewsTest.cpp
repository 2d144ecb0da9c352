// Save all on worker threads: the pictures against those written on one thread, the
// order of the results, pictures that outlive the source they were painted from, and
// files that cannot be written.
#include "TestKit.h"
#include "render/ExportViews.h"
#include "scan/uScan.h"
#include "view/uViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A unit of Count procedures, each a view of its own, some of them taller than one band.
QString UnitOfProcedures(int Count) {
  QString text = QStringLiteral("unit Many;\ninterface\nimplementation\n");
  for (int n = 0; n < Count; ++n) {
    text += QStringLiteral("procedure P%1;\nbegin\n").arg(n);
    // The number of statements follows n modulo 4: P0 gets 1, P1 11, P2 21 and P3 31, then it
    // starts again with P4. The views therefore take different times to write, which can make
    // workers finish out of order.
    for (int k = 0; k <= n % 4 * 10; ++k)
      text += QStringLiteral(
                  "  if Total > %1 then\n    Total := Total - %1 { keep it small }\n"
                  "  else\n    Total := Total + Values[%1];\n")
                  .arg(k);
    text += QStringLiteral("end;\n");
  }
  return text + QStringLiteral("end.\n");
}

// The tests work on the global OffBitmap and on the view state, not on objects of their own, so
// SetUp builds both anew: metrics and font first, then the source, the parse and the reset of the
// view.
class ExportViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    OffBitmap.Canvas.SetMetrics(&metrics_);
    OffBitmap.Canvas.Font.Height = -18;
    TViewer::SetFont(0);
    TestKit::SetSource(UnitOfProcedures(12));
    ParseSourceOrThrow();
    TViewer::Reset();
  }
  // OffBitmap outlives the fixture, so it must not keep the pointer to metrics_.
  void TearDown() override { OffBitmap.Canvas.SetMetrics(nullptr); }

  QString Folder(const QString& Name) const {
    QDir(dir_.path()).mkpath(Name);
    return dir_.filePath(Name);
  }

  // Save all on this thread alone: the files written, in order.
  QStringList ExportOnThisThread(const QString& Folder, tPictureFormat Format) {
    QStringList paths;
    // Each view is painted into OffBitmap and has to be written inside this callback, because the
    // next view is painted into the same bitmap.
    TViewer::ForEachViewPainted(width_, [&](pBlockInfo, const QString& Stem, int32_t Height) {
      paths << PictureFilePath(Folder, Stem, Format);
      // The files get RowsBelowDiagram more rows than the painted height; ExportViews must add the
      // same, or the images compared below would differ in size.
      EXPECT_EQ(ExportPicture(OffBitmap, metrics_, width_, Height + RowsBelowDiagram, Format,
                              paths.last()),
                QString());
      return true;
    });
    return paths;
  }

  // ExportViews; the results in the order reported.
  std::vector<tViewFile> Export(const QString& Folder, tPictureFormat Format, int Workers,
                                tAfterFailure AfterFailure, bool* AllWritten = nullptr) {
    tExportViewsOptions o;
    o.Width = width_;
    o.Format = Format;
    o.Folder = Folder;
    o.Workers = Workers;
    o.AfterFailure = AfterFailure;
    std::vector<tViewFile> files;
    // The callback appends to a plain vector without a lock, so it relies on the reports coming
    // one at a time even with several workers.
    const bool all = ExportViews(o, metrics_, [&](const tViewFile& F) { files.push_back(F); });
    if (AllWritten) *AllWritten = all;
    return files;
  }

  TQtTextMetrics metrics_;
  QTemporaryDir dir_;
  const int32_t width_ = 600;
};

TEST_F(ExportViewsTest, PicturesMadeOnWorkersHaveThePixelsOfThoseMadeOnOneThread) {
  for (tPictureFormat f : {tPictureFormat::Png, tPictureFormat::Bmp}) {
    const QString ext = PictureExtension(f);
    SCOPED_TRACE(ext.toStdString());
    const QStringList expected = ExportOnThisThread(Folder(ext + QStringLiteral("-one")), f);
    // The 12 procedures are views of their own, and at least two more belong to the unit itself.
    ASSERT_GE(expected.size(), 14);
    // Taken after the first export, as a measure of the current view's drawing to compare with
    // once the workers are done.
    const size_t opsOfTheCurrentView = OffBitmap.Ops().size();
    bool allWritten = false;
    const std::vector<tViewFile> files =
        Export(Folder(ext + QStringLiteral("-many")), f, 3, tAfterFailure::GoOn, &allWritten);
    EXPECT_TRUE(allWritten);
    ASSERT_EQ(files.size(), size_t(expected.size()));
    for (size_t i = 0; i < files.size(); ++i) {
      const QString name = QFileInfo(expected[qsizetype(i)]).fileName();
      SCOPED_TRACE(name.toStdString());
      // The two exports go to different folders, so only the file names can be compared. Position
      // i must hold the same view in both, whichever worker finished first.
      EXPECT_EQ(QFileInfo(files[i].Path).fileName(), name) << "reported in Save-all order";
      EXPECT_EQ(files[i].Error, QString());
      const QImage one(expected[qsizetype(i)]), many(files[i].Path);
      ASSERT_FALSE(many.isNull());
      EXPECT_EQ(many.convertToFormat(QImage::Format_RGB32),
                one.convertToFormat(QImage::Format_RGB32));
    }
    // The window shows the view it was in, painted again.
    EXPECT_EQ(ViewState.ActView, TBlock::BlockByNr(0));
    EXPECT_EQ(OffBitmap.Ops().size(), opsOfTheCurrentView);
  }
}

TEST_F(ExportViewsTest, APictureHandedOnKeepsItsTextWhenTheSourceChanges) {
  // Fills OffBitmap with the current view; the height is needed again for the export at the end.
  const int32_t height = TViewer::PaintOrThrow(width_);
  const std::vector<tCanvasOp>& drawn = OffBitmap.Ops();
  // Looks for a text that refers to a line of the source. A text of that kind would change or
  // vanish with the source if the picture did not keep it.
  const auto sourceText = std::find_if(drawn.begin(), drawn.end(), [](const tCanvasOp& Op) {
    return Op.Kind == tOpKind::Text && Op.Line >= 0 && Op.Length > 0;
  });
  ASSERT_NE(sourceText, drawn.end());
  // Kept as plain numbers, since drawn refers to OffBitmap's own list, which is empty after the
  // move, and the iterator can't be used from then on.
  const size_t at = size_t(sourceText - drawn.begin()), ops = drawn.size();
  // Read while the original source is still loaded; it is what the moved picture must still give
  // at the end.
  const QString drawnBefore = OffBitmap.OpString(*sourceText);
  const int32_t bitmapHeight = OffBitmap.Height();
  TOffBitmap picture;
  OffBitmap.MoveDisplayListTo(picture);
  EXPECT_TRUE(OffBitmap.Ops().empty());
  EXPECT_EQ(OffBitmap.Height(), bitmapHeight) << "the next paint grows from here";
  // Replaces the source the drawing was made from. Anything in picture that still looked into it
  // would now find other text.
  TestKit::SetSource(QStringLiteral("program Other;\nbegin\nend.\n"));

  ASSERT_EQ(picture.Ops().size(), ops);
  EXPECT_EQ(picture.Height(), bitmapHeight);
  EXPECT_FALSE(drawnBefore.isEmpty());
  EXPECT_EQ(picture.OpString(picture.Ops()[at]), drawnBefore);
  const QString path = dir_.filePath(QStringLiteral("kept.png"));
  // A full export after the change shows that the whole moved list can be replayed, not just the
  // one text looked at above.
  ASSERT_EQ(ExportPicture(picture, metrics_, width_, height, tPictureFormat::Png, path), QString());
}

TEST_F(ExportViewsTest, AFileThatCannotBeWrittenIsPassedOverOrStopsSaveAll) {
  struct Case {
    const char* name;
    tAfterFailure afterFailure;
    int workers;
    bool laterViewsWritten;
  };
  // One worker writes the pictures in order, so the stop comes right after the failure.
  const Case cases[] = {{"go on", tAfterFailure::GoOn, 3, true},
                        {"stop", tAfterFailure::Stop, 1, false}};
  // The names come from an export on one thread into a folder of its own, so they give the order
  // that the cases below are measured against.
  const QStringList names = [&] {
    QStringList n;
    const QString folder = Folder(QStringLiteral("names"));
    for (const QString& path : ExportOnThisThread(folder, tPictureFormat::Png))
      n << QFileInfo(path).fileName();
    return n;
  }();
  // An index from 0: the fourth view, with three before it and several after it.
  constexpr qsizetype Blocked = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Folder(QString::fromLatin1(c.name));
    // A folder in the place of one picture: no one, root included, can write that file.
    const QString blocked = QDir(folder).filePath(names[Blocked]);
    ASSERT_TRUE(QDir().mkdir(blocked));
    // Starts as true, so that false afterwards must come from ExportViews.
    bool allWritten = true;
    const std::vector<tViewFile> files =
        Export(folder, tPictureFormat::Png, c.workers, c.afterFailure, &allWritten);
    EXPECT_FALSE(allWritten);
    // The failed view is reported too. Going on therefore gives one result for each name, and
    // stopping gives 4: the three written before and the failure itself.
    ASSERT_EQ(files.size(), size_t(c.laterViewsWritten ? names.size() : Blocked + 1));
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(QFileInfo(files[i].Path).fileName(), names[qsizetype(i)]);
      EXPECT_EQ(files[i].Error.isEmpty(), qsizetype(i) != Blocked) << files[i].Error.toStdString();
      if (qsizetype(i) != Blocked) {
        EXPECT_FALSE(QImage(files[i].Path).isNull());
      }
    }
    EXPECT_TRUE(files[Blocked].Error.startsWith(QStringLiteral("cannot write \"") + blocked))
        << files[Blocked].Error.toStdString();
    // The entry list counts plain files, so the blocking folder is left out: one less than all
    // names after going on, 3 after a stop.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(),
              c.laterViewsWritten ? names.size() - 1 : Blocked)
        << "no file left aside, none written after a stop";
    // The window's view must be restored after a failure or a stop as well.
    EXPECT_EQ(ViewState.ActView, TBlock::BlockByNr(0));
  }
}

}  // namespace
