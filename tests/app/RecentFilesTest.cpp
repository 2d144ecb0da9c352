// The recent files across runs: each run is a new list loaded from Recent.ini in a private
// data folder.
#include "TestKit.h"
#include "app/uRecentFiles.h"
#include "settings/UtilitiesDx.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises a most-recently-used list of source paths through its store on disk. SetUp points the
// global DataDir into a temporary folder before a test loads a list, and TearDown gives the old
// value back. The tests load a list, add files and then look at the list in memory, at a second
// list loaded from the same store, at the stored text, or at menu actions filled from it.
class RecentFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    savedDataDir_ = DataDir;
    DataDir = temp_.filePath(QStringLiteral("data")) + u'/';
    ASSERT_TRUE(QDir().mkpath(DataDir));
    ASSERT_TRUE(QDir().mkpath(temp_.filePath(QStringLiteral("src/sub"))));
  }
  void TearDown() override { DataDir = savedDataDir_; }

  // A source file below the temporary folder, made on first use.
  QString Source(const QString& Name) {
    const QString path = temp_.filePath(QStringLiteral("src/") + Name);
    // A missing file is made again, so a test that has deleted one must not ask for its path
    // through here afterwards, or the file is back.
    if (!QFile::exists(path)) TestKit::WriteText(path, QStringLiteral("program P;\nend.\n"));
    return path;
  }
  static QStringList NextRun() {
    // Only the store connects this object with earlier ones, so the result shows what was really
    // written.
    TRecentFiles run;
    run.Load();
    return run.Files();
  }

  QTemporaryDir temp_;
  QString savedDataDir_;
};

TEST_F(RecentFiles, NewestFirstWithoutDuplicatesAtMostSix) {
  TRecentFiles recent;
  recent.Load();
  EXPECT_TRUE(recent.Files().isEmpty());
  for (const char* name : {"a.pas", "b.pas", "c.pas", "d.pas", "e.pas", "f.pas", "g.pas"})
    ASSERT_TRUE(recent.Add(Source(QString::fromLatin1(name))));
  EXPECT_EQ(recent.Files(), (QStringList{Source("g.pas"), Source("f.pas"), Source("e.pas"),
                                         Source("d.pas"), Source("c.pas"), Source("b.pas")}));
  // Opened again, under another name of the same file: moves to the front, once.
  recent.Add(temp_.filePath(QStringLiteral("src/sub/../d.pas")));
  // The list so far is d, g, f, e, c, b. The link leads to e.pas, so adding it drops e and puts
  // the link first under its own name, not that of its target.
  ASSERT_TRUE(QFile::link(Source("e.pas"), temp_.filePath(QStringLiteral("src/link.pas"))));
  recent.Add(temp_.filePath(QStringLiteral("src/link.pas")));
  EXPECT_EQ(recent.Files(),
            (QStringList{temp_.filePath(QStringLiteral("src/link.pas")), Source("d.pas"),
                         Source("g.pas"), Source("f.pas"), Source("c.pas"), Source("b.pas")}));
}

TEST_F(RecentFiles, TheListOutlivesTheRunAndLosesDeletedFiles) {
  {
    TRecentFiles first;
    first.Load();
    first.Add(Source("one.pas"));
    first.Add(Source("two.c"));
    first.Add(Source("three.dpr"));
  }
  const QStringList expected{Source("three.dpr"), Source("two.c"), Source("one.pas")};
  EXPECT_EQ(NextRun(), expected);

  ASSERT_TRUE(QFile::remove(Source("two.c")));
  EXPECT_EQ(NextRun(), (QStringList{Source("three.dpr"), Source("one.pas")}));
  TRecentFiles third;
  third.Load();
  third.Add(Source("four.pas"));
  // Read while the list still exists, so Add itself must have written the store. The numbers start
  // at 0 and close the gap that two.c left.
  EXPECT_EQ(TestKit::ReadText(DataDir + "Recent.ini"), "[Recent]\nFile0=" + Source("four.pas") +
                                                           "\nFile1=" + Source("three.dpr") +
                                                           "\nFile2=" + Source("one.pas") + "\n\n");
}

TEST_F(RecentFiles, AnUnwritableStoreKeepsTheListOfTheRun) {
  ASSERT_TRUE(QDir().mkpath(DataDir + "Recent.ini"));  // a folder where the file should be
  TRecentFiles recent;
  recent.Load();
  EXPECT_FALSE(recent.Add(Source("a.pas")));
  EXPECT_EQ(recent.Files(), QStringList{Source("a.pas")});
}

TEST_F(RecentFiles, FillsTheMenuEntriesWithTheFilesAndHidesTheRest) {
  QAction items[RecentCount];
  QAction separator;
  const tRecentItems entries = {&items[0], &items[1], &items[2], &items[3], &items[4], &items[5]};
  TRecentFiles recent;
  recent.Load();
  // A new QAction is visible and enabled, so the checks below hold only if ShowIn has switched the
  // entries off.
  recent.ShowIn(entries, &separator);
  for (const QAction& a : items) EXPECT_FALSE(a.isVisible() || a.isEnabled());
  EXPECT_FALSE(separator.isVisible());

  recent.Add(Source("x.pas"));
  recent.Add(Source("R&D.pas"));
  recent.ShowIn(entries, &separator);
  // A single & in a menu text marks the shortcut key, here the digit; one that belongs to the file
  // name is doubled.
  EXPECT_EQ(items[0].text(), "&1 " + temp_.filePath("src/R&&D.pas"));
  EXPECT_EQ(items[0].statusTip(), Source("R&D.pas"));  // the hint that the click opens
  EXPECT_EQ(items[1].text(), "&2 " + Source("x.pas"));
  EXPECT_EQ(items[1].statusTip(), Source("x.pas"));
  for (int i = 0; i < RecentCount; ++i) {
    EXPECT_EQ(items[i].isVisible(), i < 2) << i;
    EXPECT_EQ(items[i].isEnabled(), i < 2) << i;
  }
  EXPECT_TRUE(separator.isVisible());
}

}  // namespace
