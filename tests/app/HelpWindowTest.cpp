// The help window and the Info box on their own, with a manual written into a temporary
// program folder and the dialogs answered from a script.
#include "ScriptedDialogs.h"
#include "TestKit.h"
#include "app/u_Korvo.h"
#include "app/ufKorvoHelp.h"
#include "model/uSourceText.h"
#include "settings/UtilitiesDx.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A manual of Before lines, each too long for one window line, then Mark, then enough text
// that the mark can reach the top.
QString Manual(int Before, const QString& Mark) {
  QStringList lines;
  // Wrapping makes the mark's row in the window larger than its line number, so a view scrolled by
  // line number alone would stop above the mark.
  for (int i = 0; i < Before; ++i) lines << QStringLiteral("intro %1 ").arg(i) + QString(150, u'x');
  lines << Mark;
  for (int i = 0; i < 200; ++i) lines << QStringLiteral("chapter text %1").arg(i);
  return lines.join(u'\n') + u'\n';
}

// Points the global ExeDir at a temporary folder, so the manual is looked for there. The help
// window is a child of owner_ and goes with it, which lets the next test begin without one.
class HelpWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    savedExeDir_ = ExeDir;
    ExeDir = dir_.path() + u'/';
    owner_ = std::make_unique<QWidget>();
  }
  void TearDown() override {
    // Done here and not left to the destructor, which would destroy dialogs_ before owner_ because
    // members go in reverse order of declaration.
    owner_.reset();  // ends the help window with its owner
    ExeDir = savedExeDir_;
  }
  void WriteManual(const QString& Text) { TestKit::WriteText(HelpFileName(), Text); }
  void Help(bool Modal = false) { ShowKorvoHelp(owner_.get(), dialogs_, Modal); }
  // The text of the line at the top of the help text.
  static QString TopLine() {
    // Lets pending layout and scrolling finish before the position is read. The result is the text
    // of the whole line, even when only a wrapped part of it is at the top.
    QApplication::processEvents();
    return frmKorvoHelp->MemoHelp->cursorForPosition(QPoint(2, 2)).block().text();
  }

  QTemporaryDir dir_;
  QString savedExeDir_;
  std::unique_ptr<QWidget> owner_;
  TScriptedDialogs dialogs_;
};

// The result is an index counted from 0, or -1 without a match. With two matches the first wins:
// the first case gives 1, not 3.
TEST(HelpChapter, FirstLineThatIsTheWordInAnyCase) {
  const struct {
    QStringList lines;
    int expected;
  } cases[] = {
      {{"a", "Bedienung", "b", "Bedienung"}, 1},
      {{"a", "BEDIENUNG"}, 1},
      {{" Bedienung", "Bedienung:", "Bedienung"}, 2},  // a blank first, or more text, is no mark
      {{"Bedienung "}, -1},
      {{"a", "b"}, -1},
      {{}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindChapterLine(c.lines), c.expected) << c.lines.join('|').toStdString();
}

TEST_F(HelpWindow, OpensAtTheChapterAndFromTheMenuWithoutBlocking) {
  WriteManual(Manual(60, QStringLiteral("BEDIENUNG")));
  Help();
  ASSERT_TRUE(frmKorvoHelp);
  EXPECT_EQ(frmKorvoHelp->parent(), owner_.get());
  EXPECT_EQ(frmKorvoHelp->windowTitle(), QStringLiteral("Hilfe für Korvo"));
  EXPECT_TRUE(frmKorvoHelp->isVisible());
  // No modal widget means that the call returned with the window open and the owner still usable.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(frmKorvoHelp->MemoHelp->isReadOnly());
  EXPECT_EQ(TopLine(), QStringLiteral("BEDIENUNG"));
  EXPECT_TRUE(dialogs_.Asked.empty());
}

TEST_F(HelpWindow, WithoutTheChapterOpensAtTheFirstLine) {
  WriteManual(Manual(60, QStringLiteral(" Bedienung")));
  Help();
  ASSERT_TRUE(frmKorvoHelp);
  EXPECT_TRUE(TopLine().startsWith(QStringLiteral("intro 0 ")));
}

TEST_F(HelpWindow, ReadsTheManualInItsEncoding) {
  QFile f(HelpFileName());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
  // the e of the word would become part of it.
  f.write(
      "Gr\xF6\xDF"
      "e\r\nBedienung\r\n");  // Windows-1252, not valid UTF-8
  f.close();
  Help();
  ASSERT_TRUE(frmKorvoHelp);
  // The CR LF pairs arrive as single line breaks, and the last one adds no empty line at the end.
  EXPECT_EQ(frmKorvoHelp->MemoHelp->toPlainText(), QStringLiteral("Größe\nBedienung"));
}

TEST_F(HelpWindow, KeypadStepsTheFontAndStopsAtSix) {
  WriteManual(Manual(0, QStringLiteral("Bedienung")));
  Help();
  ASSERT_TRUE(frmKorvoHelp);
  QPlainTextEdit* memo = frmKorvoHelp->MemoHelp;
  EXPECT_EQ(memo->font().pointSize(), 12);
  QTest::keyClick(memo, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(memo->font().pointSize(), 13);
  QTest::keyClick(memo, Qt::Key_Plus);  // not on the keypad: the text control's own key
  EXPECT_EQ(memo->font().pointSize(), 13);
  // Six steps down from 13 give 7, the next gives 6, and the one after that changes nothing.
  for (int i = 0; i < 6; ++i) QTest::keyClick(memo, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(memo->font().pointSize(), 7);
  QTest::keyClick(memo, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(memo->font().pointSize(), 6);
  QTest::keyClick(memo, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(memo->font().pointSize(), 6);
}

TEST_F(HelpWindow, EscHidesAndTheNextRequestShowsTheWindowAsItWasLeft) {
  WriteManual(Manual(60, QStringLiteral("Bedienung")));
  Help();
  ASSERT_TRUE(frmKorvoHelp);
  TfrmKorvoHelp* first = frmKorvoHelp;
  QPlainTextEdit* memo = first->MemoHelp;
  QTest::keyClick(memo, Qt::Key_Plus, Qt::KeypadModifier);
  // Moves the view seven rows below the chapter mark, so that a window which merely jumped to the
  // chapter again would show a different top line.
  memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->value() + 7);
  const QString top = TopLine();
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_FALSE(first->isVisible());

  WriteManual(QStringLiteral("changed\n"));  // read once: a changed file is not read again
  Help();
  EXPECT_EQ(frmKorvoHelp, first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(memo->font().pointSize(), 13);
  EXPECT_EQ(TopLine(), top);
  EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("intro 0")));
}

TEST_F(HelpWindow, AMissingManualIsReportedAndMakesNoWindow) {
  Help();
  EXPECT_FALSE(frmKorvoHelp);
  EXPECT_EQ(dialogs_.Texts(TScriptedDialogs::dkMessage),
            QStringList{QStringLiteral("Hilfe \"") + dir_.path() +
                        QStringLiteral("/KorvoHelp.txt\" nicht gefunden")});
  // The path now exists but is a folder, so a check for mere existence would pass. The modal
  // request must also return with a message, the second one in the list, and not wait for a
  // window.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("KorvoHelp.txt")));  // a folder is no file
  Help(true);
  EXPECT_FALSE(frmKorvoHelp);
  EXPECT_EQ(dialogs_.Texts(TScriptedDialogs::dkMessage).size(), 2);
}

TEST_F(HelpWindow, F1RunsTheWindowModalUntilItIsClosed) {
  WriteManual(Manual(60, QStringLiteral("Bedienung")));
  QWidget* modalWhileOpen = nullptr;
  QString topWhileOpen;
  // Queued before the modal call because that call blocks: the timer fires inside its event loop,
  // notes the state while the window is open and presses Esc. Without that key the test would
  // never go on.
  QTimer::singleShot(0, [&] {
    modalWhileOpen = QApplication::activeModalWidget();
    topWhileOpen = TopLine();
    QTest::keyClick(frmKorvoHelp->MemoHelp, Qt::Key_Escape);
  });
  Help(true);  // returns only once Esc has closed the window
  ASSERT_TRUE(frmKorvoHelp);
  EXPECT_EQ(modalWhileOpen, frmKorvoHelp.data());
  EXPECT_EQ(topWhileOpen, QStringLiteral("Bedienung"));
  EXPECT_FALSE(frmKorvoHelp->isVisible());

  Help();  // from the menu afterwards: not modal
  EXPECT_TRUE(frmKorvoHelp->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(HelpWindow, F1WhileShownFromTheMenuBringsItForward) {
  WriteManual(Manual(0, QStringLiteral("Bedienung")));
  Help();
  ASSERT_TRUE(frmKorvoHelp);
  // No timer is set to press Esc here, so a second, modal run of the window would hang the test.
  Help(true);  // must return at once: the window is already on screen
  EXPECT_TRUE(frmKorvoHelp->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(InfoBox, NamesProgramVersionAndContact) {
  TScriptedDialogs dialogs;
  ShowKorvoInfo(dialogs);
  EXPECT_EQ(dialogs.Texts(TScriptedDialogs::dkInformation),
            QStringList{QStringLiteral("Korvo 2.0.0 \r\n\r\nmailto: korvo@kellerwerk.example")});
}

TEST(Usage, OnlyTheOneParameterHelpAsksForIt) {
  const struct {
    QStringList args;
    bool usage;
  } cases[] = {
      {{"korvo", "--help"}, true},
      {{"korvo", "--help", "-b"}, false},  // the batch check of a file
                                           // named --help
      {{"korvo", "-h"}, false},
      {{"korvo", "x.pas"}, false},
      {{"korvo"}, false},
  };
  // ProgramArgs is global, so it is put back after the loop for the tests that follow. Its first
  // entry is the program's name; the parameters come after it.
  const QStringList saved = ProgramArgs;
  for (const auto& c : cases) {
    ProgramArgs = c.args;
    EXPECT_EQ(IsUsageCommandLine(), c.usage) << c.args.join(' ').toStdString();
  }
  ProgramArgs = saved;
  EXPECT_TRUE(KorvoUsage().endsWith(HelpFileName() + u'\n'));
}

TEST(ShippedManual, LiesBesideTheProgramAndHasItsChapter) {
  const QString path = QFileInfo(QStringLiteral(KORVO_EXE)).absolutePath() + "/KorvoHelp.txt";
  ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
  const QStringList lines = ReadSourceLines(path).toStringList();
  // Greater than 0 rules out both a missing chapter, -1, and a mark on the very first line, 0.
  EXPECT_GT(FindChapterLine(lines), 0);
  const QString shipped = TestKit::SourcePath(QStringLiteral("doc/KorvoHelp.txt"));
  // Compares the copy beside the program with the one in the source tree, so an outdated copy
  // fails. Both go through the same reader and are compared line by line.
  EXPECT_EQ(lines, ReadSourceLines(shipped).toStringList());
}

}  // namespace
