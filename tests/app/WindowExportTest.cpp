// Save View, Save all and Copy Text: the files of the views beside the source with their
// names and pictures, the write error, and the block text on the clipboard.
#include "KorvoWindowTest.h"

#include "render/Replay.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <functional>

namespace {

class WindowExport : public KorvoWindowTest {
 public:
  void OpenDemo() { Open(Write(QStringLiteral("Demo.pas"), QString::fromLatin1(DemoUnit))); }
  QStringList Pictures() const {
    return QDir(Temp.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
  }
  static int PixelsOf(const QImage& Image, tColor Color) {
    const QRgb want = ToQColor(Color).rgb();
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x) n += Image.pixel(x, y) == want;
    return n;
  }
};

// The file names of the views: the source's name, the procedure it is shown for, the
// numbers of the first blocks, and the header with what a file name cannot hold made "_".
TEST_F(WindowExport, FileNamesOfTheViews) {
  const struct {
    const char* name;
    std::function<void(WindowExport&)> show;
    const char* file;
  } cases[] = {
      {"the main view", [](WindowExport& t) { t.OpenDemo(); }, "Demo.pas_0_1_main.bmp"},
      {"a source shown for a procedure",
       [](WindowExport& t) {
         t.Write(QStringLiteral("Demo.pas"), QString::fromLatin1(DemoUnit));
         t.Restart({t.Path(QStringLiteral("Demo.pas")), QStringLiteral("Work")});
       },
       "Demo.pas.work_0_1_main.bmp"},
      {"a sub view with a header of colons, brackets, a bar and a tab",
       [](WindowExport& t) {
         t.OpenDemo();
         t.Select(t.B(4));
         t.Key(Qt::Key_Insert);
         t.Dialogs->Answers.push_back(QStringLiteral("a:b\t<c>|d"));
         t.Item("pItmSubViewSetHeader")->trigger();
         t.Key(Qt::Key_Return);
       },
       "Demo.pas_1_4_a_b__c__d.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : Pictures()) QFile::remove(Path(f));
    Restart();
    c.show(*this);
    Key(Qt::Key_F2);
    EXPECT_EQ(Pictures(), QStringList{QString::fromLatin1(c.file)});
  }
}

// The picture is the whole view as laid out, taller than the window, without the cursor
// frame the screen shows; a second save overwrites the same file.
TEST_F(WindowExport, PictureIsTheWholeViewWithoutTheCursor) {
  Open(Write(QStringLiteral("Long.pas"), LongProgram(120)));
  Select(B(7));
  Box()->repaint();
  ASSERT_GT(PixelsOf(Box()->grab().toImage(), CursorColor), 0);
  Key(Qt::Key_F2);
  const QString file = Path(QStringLiteral("Long.pas_0_1_main.bmp"));
  const QImage first(file, "BMP");
  EXPECT_EQ(first.width(), ViewSize.ViewWidth);
  EXPECT_EQ(first.height(), ViewSize.ViewHeight);
  EXPECT_GT(first.height(), Box()->height() * 4);
  EXPECT_EQ(PixelsOf(first, CursorColor), 0);

  Popup();
  Item("pItmHighlightOn")->trigger();
  Key(Qt::Key_F2);
  EXPECT_EQ(Pictures(), QStringList{QStringLiteral("Long.pas_0_1_main.bmp")});
  EXPECT_NE(QImage(file, "BMP"), first);
}

// Save all writes every view, the main view first, also the temporary view the user is in,
// and ends in that view with the caption unchanged.
TEST_F(WindowExport, SaveAllFromInsideATemporaryView) {
  OpenDemo();
  Select(B(5));
  Key(Qt::Key_Return);
  Select(B(8));
  Key(Qt::Key_Return);
  ASSERT_EQ(ViewState.ActView->Typ, btSubViewTmp);
  const QString caption = Title();
  Key(Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(Pictures(), (QStringList{"Demo.pas_0_1_main.bmp", "Demo.pas_1_3_interface.bmp",
                                     "Demo.pas_1_6_procedure Work(A_ Integer).bmp",
                                     "Demo.pas_6_8_if A _ 0.bmp"}));
  EXPECT_EQ(ViewState.ActView->Typ, btSubViewTmp);
  EXPECT_EQ(ViewState.ActView->Sub, B(8));
  EXPECT_EQ(Title(), caption);
  EXPECT_TRUE(Dialogs->Texts(TScriptedDialogs::dkMessage).isEmpty());
}

// A file that cannot be written gives the message once; Save all stops there, keeping what it
// wrote. Views already being written on other cores when the failure is known are finished,
// so only what came before is certain. (A folder in the file's place: root writes into
// read-only folders.)
TEST_F(WindowExport, WriteErrorIsReportedAndEndsSaveAll) {
  OpenDemo();
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Demo.pas_0_1_main.bmp"))));
  Key(Qt::Key_F2);
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage), QStringList{"IO-Error writing *.bmp"});
  QDir(Path(QStringLiteral("Demo.pas_0_1_main.bmp"))).removeRecursively();

  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Demo.pas_1_3_interface.bmp"))));
  Dialogs->Asked.clear();
  Key(Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage), QStringList{"IO-Error writing *.bmp"});
  EXPECT_TRUE(Pictures().contains(QStringLiteral("Demo.pas_0_1_main.bmp")));
  EXPECT_EQ(ViewState.ActView, B(0));
}

// Copy Text puts the selected block's text on the clipboard: its own characters of a line,
// the lines of a longer block from the block's column (or a line's first character further
// left), a sub view's header.
TEST_F(WindowExport, CopyText) {
  const struct {
    const char* name;
    QString source;
    uint32_t block;
    const char* text;
  } cases[] = {
      {"a block on part of a line", QString::fromLatin1(DemoUnit), 8, "if A > 0"},
      {"three lines from column 4, the middle one deeper, the last one less deep",
       QStringLiteral("program P;\nbegin\n    Foo(1,\n        2,\n  3);\nend.\n"), 3,
       "Foo(1,\n    2,\n3);"},
      {"a sub view: its header", QString::fromLatin1(DemoUnit), 5, "procedure Work(A: Integer)"},
      {"a block without text lines: its first and its last line", QString::fromLatin1(DemoUnit), 9,
       "then\nif A > 0 then"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Open(Write(QStringLiteral("Copy.pas"), c.source));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Select(B(c.block));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.text));
  }
  Select(B(4), B(5));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "two blocks";
}

}  // namespace
