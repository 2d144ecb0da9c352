// The side file on real files: the sub views a user folds come back when the source is
// opened again, beside the source or in the user folder, and a file that cannot be written
// loses nothing unasked.
#include "FileSizeLimit.h"
#include "KorvoWindowTest.h"

#include "app/uPrivateFolder.h"
#include "app/uSideFile.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <functional>

namespace {

class WindowSideFile : public KorvoWindowTest {
 public:
  // A source written an hour ago, so that a side file written now is newer, then opened.
  QString OpenOld(const QString& Name, const QString& Text) {
    QDir().mkpath(QFileInfo(Path(Name)).absolutePath());
    const QString file = Write(Name, Text);
    SetTime(file, QDateTime::currentDateTime().addSecs(-3600));
    Open(file);
    return file;
  }
  static void SetTime(const QString& File, const QDateTime& Time) {
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << File.toStdString();
    ASSERT_TRUE(f.setFileTime(Time, QFileDevice::FileModificationTime));
  }
  static QDateTime TimeOf(const QString& File) { return QFileInfo(File).lastModified(); }
  static QByteArray Bytes(const QString& File) {
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString UserFile(const QString& Source) const {
    const QFileInfo s(Source);
    return Path(QStringLiteral("data/Kellerwerk/Korvo/")) + FolderKey(s.absolutePath()) +
           s.fileName() + QStringLiteral(".korvo");
  }
  static QString LocalFile(const QString& Source) { return Source + QStringLiteral(".korvo"); }

  // Folds First..Last into a sub view named Header, as the user does: Insert, then the
  // header item of the popup.
  void Fold(pBlockInfo First, pBlockInfo Last, const QString& Header) {
    Select(First, Last);
    Key(Qt::Key_Insert);
    ASSERT_EQ(ViewState.Cursor.pStart->Typ, btSubViewFix);
    Dialogs->Answers.push_back(Header);
    Item("pItmSubViewSetHeader")->trigger();
  }
  void CloseWindow() { Window->close(); }

  static bool IsUserView(pBlockInfo B) {
    return B->Typ == btSubViewFix && !B->Flags.has(fl_AutoSubFix);
  }
  // The views of the user in tree order as "header: content", a content block by its
  // number and a view of the user inside by its header in parentheses.
  static QStringList UserViews() {
    QStringList views;
    const std::function<void(pBlockInfo)> walk = [&](pBlockInfo P) {
      for (; P; P = P->Next) {
        if (IsUserView(P)) {
          QStringList content;
          for (pBlockInfo C = P->Sub; C; C = C->Next)
            content << (IsUserView(C) ? u'(' + SubInfo(C).Header + u')' : QString::number(C->Nr));
          views << SubInfo(P).Header + QStringLiteral(": ") + content.join(u' ');
        }
        walk(P->Sub);
      }
    };
    walk(B(0));
    return views;
  }
};

// The ifs of LongProgram(6) are blocks 3, 7, 11, 15, 19 and 23, siblings in the begin 2; the
// statement in the first then part is 5.
QString Six() { return LongProgram(6); }

// Views made in every order come back nested as they were, with their headers, after the
// window was closed and the source opened again: a view around an older one, one inside an
// older one, and headers beyond the 8-bit code page.
TEST_F(WindowSideFile, SubViewsComeBackAfterClosing) {
  const QString src = OpenOld(QStringLiteral("Long.pas"), Six());
  Fold(B(3), B(7), QStringLiteral("first two"));
  Fold(ViewState.Cursor.pStart, B(11), QStringLiteral("outer: äöü ✓ Ωμέγα"));
  Fold(B(15), B(23), QStringLiteral("last three"));
  Key(Qt::Key_Return);  // inside "last three"
  Fold(B(15), B(19), QStringLiteral("inner"));
  Key(Qt::Key_Escape);
  const QStringList made = UserViews();
  ASSERT_EQ(made, (QStringList{"outer: äöü ✓ Ωμέγα: (first two) 11", "first two: 3 7",
                               "last three: (inner) 23", "inner: 15 19"}));
  CloseWindow();
  EXPECT_FALSE(Open());
  EXPECT_EQ(Bytes(UserFile(src)),
            QByteArray("3\r\n7\r\nfirst two\r\n3\r\n11\r\nouter: äöü ✓ Ωμέγα\r\n15\r\n23\r\nlast "
                       "three\r\n15\r\n19\r\ninner\r\n"));
  EXPECT_FALSE(QFile::exists(LocalFile(src)));

  Restart();
  Open(src);
  EXPECT_EQ(UserViews(), made);
  EXPECT_FALSE(SideFile.SubViewsChanged);
  EXPECT_FALSE(Item("mItmOptionsSaveSubViewsLocal")->isChecked());
}

// Opening a source and closing it without changing a sub view leaves its side file as it
// was; destroying the last sub view of the user deletes it.
TEST_F(WindowSideFile, UnchangedIsUntouchedAndNoSubViewDeletes) {
  const QString src = OpenOld(QStringLiteral("Long.pas"), Six());
  Fold(B(3), B(7), QStringLiteral("two"));
  CloseWindow();
  const QString side = UserFile(src);
  SetTime(side, QDateTime::currentDateTime().addSecs(-60));
  const QByteArray bytes = Bytes(side);
  const QDateTime time = TimeOf(side);

  Restart();
  Open(src);
  Select(B(2)->Sub);
  Key(Qt::Key_Return);  // entering and leaving changes nothing stored
  Key(Qt::Key_Escape);
  CloseWindow();
  EXPECT_EQ(Bytes(side), bytes);
  EXPECT_EQ(TimeOf(side), time);

  Restart();
  Open(src);
  ASSERT_EQ(UserViews().size(), 1);
  Select(B(2)->Sub);
  Key(Qt::Key_Delete);
  CloseWindow();
  EXPECT_FALSE(QFile::exists(side));
}

// A side file not newer than its source (equal times included) is not read; once the user
// changes a sub view it is rewritten with only the views that exist now.
TEST_F(WindowSideFile, StaleFileIsIgnoredThenRewritten) {
  const QString src = OpenOld(QStringLiteral("Long.pas"), Six());
  Fold(B(3), B(7), QStringLiteral("old"));
  CloseWindow();
  const QString side = UserFile(src);
  for (const int offset : {0, 60}) {
    SCOPED_TRACE(offset);
    SetTime(src, TimeOf(side).addSecs(offset));
    Restart();
    Open(src);
    EXPECT_TRUE(UserViews().isEmpty());
    CloseWindow();
    EXPECT_EQ(Bytes(side), QByteArray("3\r\n7\r\nold\r\n"));
  }
  Restart();
  Open(src);
  Fold(B(19), B(23), QStringLiteral("new"));
  CloseWindow();
  EXPECT_EQ(Bytes(side), QByteArray("19\r\n23\r\nnew\r\n"));
}

// Checking "Save Project-SubViews local" copies the user folder's file beside the source at
// once; the next close writes there and unchecks the item; a side file beside the source
// checks it on the next load. Ctrl+F11 only flips the check mark.
TEST_F(WindowSideFile, SourceFolderOrUserFolder) {
  const QString src = OpenOld(QStringLiteral("Long.pas"), Six());
  Fold(B(3), B(7), QStringLiteral("two"));
  CloseWindow();
  const QString user = UserFile(src), local = LocalFile(src);
  const QByteArray first = Bytes(user);
  ASSERT_FALSE(first.isEmpty());

  Restart();
  Open(src);
  Key(Qt::Key_F11, Qt::ControlModifier);
  EXPECT_TRUE(Item("mItmOptionsSaveSubViewsLocal")->isChecked());
  EXPECT_FALSE(QFile::exists(local));
  Key(Qt::Key_F11, Qt::ControlModifier);
  Item("mItmOptionsSaveSubViewsLocal")->trigger();
  EXPECT_TRUE(Item("mItmOptionsSaveSubViewsLocal")->isChecked());
  EXPECT_EQ(Bytes(local), first);
  EXPECT_EQ(Bytes(user), first);
  Fold(B(19), B(23), QStringLiteral("three"));
  CloseWindow();
  EXPECT_EQ(Bytes(local), QByteArray("3\r\n7\r\ntwo\r\n19\r\n23\r\nthree\r\n"));
  EXPECT_EQ(Bytes(user), first);
  EXPECT_FALSE(Item("mItmOptionsSaveSubViewsLocal")->isChecked());

  Restart();
  Open(src);
  EXPECT_TRUE(Item("mItmOptionsSaveSubViewsLocal")->isChecked());
  EXPECT_EQ(UserViews(), (QStringList{"two: 3 7", "three: 19 23"}));
}

// Where the source's folder takes no side file, the user hears so and the user folder takes
// it. (The tests may run as root, for whom no folder is read-only: a folder in the side
// file's place stands in.)
TEST_F(WindowSideFile, UnwritableSourceFolderFallsBackToTheUserFolder) {
  const QString src = OpenOld(QStringLiteral("Long.pas"), Six());
  ASSERT_TRUE(QDir().mkpath(LocalFile(src)));
  Key(Qt::Key_F11, Qt::ControlModifier);
  Fold(B(3), B(7), QStringLiteral("two"));
  Dialogs->Asked.clear();
  CloseWindow();
  EXPECT_FALSE(Open());
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage),
            QStringList{"Can't write to Source-Directory.\r\nUsing User-Directory instead"});
  EXPECT_EQ(Bytes(UserFile(src)), QByteArray("3\r\n7\r\ntwo\r\n"));
}

// Sources of the same name in two folders keep their own side files, and opening the second
// stores the first's sub views before it reads anything.
TEST_F(WindowSideFile, SameNameInTwoFoldersKeepsTwoFiles) {
  const QString a = OpenOld(QStringLiteral("a/Long.pas"), Six());
  Fold(B(3), B(7), QStringLiteral("in a"));
  const QString b = OpenOld(QStringLiteral("b/Long.pas"), Six());
  EXPECT_EQ(Bytes(UserFile(a)), QByteArray("3\r\n7\r\nin a\r\n"));
  EXPECT_TRUE(UserViews().isEmpty());
  Fold(B(11), B(15), QStringLiteral("in b"));
  CloseWindow();
  EXPECT_NE(UserFile(a), UserFile(b));
  EXPECT_EQ(Bytes(UserFile(b)), QByteArray("11\r\n15\r\nin b\r\n"));
  Restart();
  Open(a);
  EXPECT_EQ(UserViews(), QStringList{"in a: 3 7"});
}

// Records that no longer fit the tree are skipped and the rest restored; a malformed record
// ends the reading there.
TEST_F(WindowSideFile, RecordsThatDoNotFitAreSkipped) {
  const struct {
    const char* records;
    QStringList views;
  } cases[] = {
      {"3\r\n7\r\nfits\r\n", {"fits: 3 7"}},
      {"3\r\n5\r\nother levels\r\n11\r\n11\r\nfits\r\n", {"fits: 11"}},
      // Same level, other parents: two then parts' statements.
      {"5\r\n9\r\ncousins\r\n", {}},
      {"11\r\n7\r\nbackwards\r\n", {}},
      {"999\r\n1000\r\nno such blocks\r\n0\r\n1\r\nthe root\r\n", {}},
      {"4294967296\r\n3\r\ntoo large\r\n3\r\n3\r\nfits\r\n", {}},
      {"3\r\n7\r\nfits\r\n+11\r\n11\r\nsigned\r\n15\r\n15\r\nnot read\r\n", {"fits: 3 7"}},
      {"3\r\n7\r\nfits\r\n11\r\n", {"fits: 3 7"}},
      {"7\r\n11\r\nread as 8 bits: \xE4\r\n", {"read as 8 bits: ä: 7 11"}},
  };
  const QString src = Write(QStringLiteral("Long.pas"), Six());
  SetTime(src, QDateTime::currentDateTime().addSecs(-3600));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    Restart();
    QFile side(UserFile(src));
    ASSERT_TRUE(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
    side.write(c.records);
    side.close();
    Open(src);
    EXPECT_EQ(UserViews(), c.views);
  }
}

// A view directly inside a parser's view (the interface part) is skipped; one that starts at
// a statement and takes a parser's view with it comes back.
TEST_F(WindowSideFile, RecordInsideAParsersViewIsSkipped) {
  const QString src = Write(QStringLiteral("Demo.pas"), QString::fromLatin1(DemoUnit));
  SetTime(src, QDateTime::currentDateTime().addSecs(-3600));
  QFile side(UserFile(src));
  ASSERT_TRUE(side.open(QIODevice::WriteOnly));
  side.write("3\r\n3\r\ninside the interface\r\n4\r\n19\r\naround Work\r\n");
  side.close();
  Open(src);
  EXPECT_EQ(UserViews(), QStringList{"around Work: 4 5 19"});
}

// When the user folder cannot be written either, nothing is lost unasked: the old file stays,
// the user reads the path and the reason, and chooses whether to close; Cancel keeps the
// window with its resizing. Opening another source then keeps the current one.
TEST_F(WindowSideFile, FailedWriteKeepsTheOldFileAndAsks) {
  const QString src = OpenOld(QStringLiteral("Long.pas"), Six());
  Fold(B(3), B(7), QStringLiteral("two"));
  CloseWindow();
  const QString side = UserFile(src);
  const QByteArray old = Bytes(side);
  Restart();
  Open(src);
  Fold(B(19), B(23), QStringLiteral("three"));
  const QString other = Write(QStringLiteral("Other.pas"), Six());
  Dialogs->Asked.clear();
  {
    const FileSizeLimit limit(8);
    Open(other);
    EXPECT_EQ(SourceDoc.Name, QStringLiteral("Long.pas"));
    EXPECT_EQ(UserViews().size(), 2);
    Dialogs->Answers = {true, false};  // the message, then Cancel
    CloseWindow();
    EXPECT_TRUE(Open());
  }
  EXPECT_EQ(Bytes(side), old);
  const QStringList messages = Dialogs->Texts(TScriptedDialogs::dkMessage);
  ASSERT_EQ(messages.size(), 2);
  for (const QString& m : messages)
    EXPECT_EQ(m, QStringLiteral("The sub views could not be saved to \"%1\": The file could not "
                                "be written completely.")
                     .arg(side));
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkOkCancel),
            QStringList{"Close without saving the sub views?"});
  ResizeTo(Window->width() + 60, Window->height());
  EXPECT_EQ(ViewSize.ViewWidth, Box()->width());

  {
    const FileSizeLimit limit(8);
    Dialogs->Answers = {true, true};
    CloseWindow();
  }
  EXPECT_FALSE(Open());
  EXPECT_EQ(Bytes(side), old);
}

// A source from the clipboard never gets a side file, but one under the clipboard copy's
// name is still read.
TEST_F(WindowSideFile, ClipboardSourceIsReadButNeverWritten) {
  QGuiApplication::clipboard()->setText(Six());
  Key(Qt::Key_F4, Qt::ControlModifier);
  ASSERT_EQ(SourceDoc.Name, QStringLiteral("KorvoFromClip.pas"));
  const QString copy = PrivateFolder() + QStringLiteral("/KorvoFromClip.pas");
  const QString side = UserFile(copy);
  Fold(B(3), B(7), QStringLiteral("two"));
  CloseWindow();
  EXPECT_FALSE(QFile::exists(side));
  EXPECT_FALSE(QFile::exists(LocalFile(copy)));

  Restart();
  QFile f(side);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("11\r\n15\r\nfrom before\r\n");
  f.close();
  SetTime(side, QDateTime::currentDateTime().addSecs(3600));
  Key(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(UserViews(), QStringList{"from before: 11 15"});
}

TEST(SideFileNames, FolderKey) {
  const struct {
    const char* folder;
    const char* key;
  } cases[] = {
      {"/home/ann/src", "_home_ann_src_"},
      {"/", "__"},
      {"C:/Work/Src", "C__Work_Src_"},
      {"/a:b", "_a:b_"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FolderKey(QString::fromUtf8(c.folder)), QString::fromUtf8(c.key)) << c.folder;
}

}  // namespace
