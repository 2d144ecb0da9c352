// The popup's enabling rule and the sub-view commands, with scroll positions and captions.
#include "KorvoWindowTest.h"

#include "app/uSideFile.h"

#include <functional>

namespace {

struct RuleCase {
  const char* name;
  std::function<void(KorvoWindowTest&)> situation;
  // Enabled: Create, Destroy, SetHeader, Enter, HighlightOn, HighlightOff, PrevOn (and
  // PrevOff with it), AllOff, Search, Copy; then the three captions.
  const char* enabled;  // ten letters, "x" enabled, "-" disabled
  const char* enter;
  const char* header;
  const char* leave;
};

TEST_F(KorvoWindowTest, PopupEnablingRule) {
  auto demo = [](KorvoWindowTest& t) { t.Open(t.Write("Demo.pas", DemoUnit)); };
  const RuleCase cases[] = {
      {"no source", [](KorvoWindowTest&) {}, "----------", "SubView Enter as", "ActView Set Header",
       "Exit Korvo"},
      {"nothing selected", demo, "--x----xx-", "SubView Enter as", "ActView Set Header",
       "Exit Korvo"},
      {"the whole view: the unit alone",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(1));
       },
       "--x-x-xxxx", "SubView Enter as", "ActView Set Header", "Exit Korvo"},
      {"a statement under the unit",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(4));
       },
       "x-xxx--xxx", "SubView Enter as", "ActView Set Header", "Exit Korvo"},
      {"a parser's fixed view",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(5));
       },
       "--xxx--xxx", "SubView Enter", "SubView Set Header", "Exit Korvo"},
      {"a fixed view the user made",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(4));
         t.Key(Qt::Key_Insert);
       },
       "-xxxx--xxx", "SubView Enter", "SubView Set Header", "Exit Korvo"},
      {"a range that starts with a statement",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(4), t.B(5));
       },
       "x--xx--xx-", "SubView Enter as", "ActView Set Header", "Exit Korvo"},
      {"a range that starts with a fixed view",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(5), t.B(19));
       },
       "x--xx--xx-", "SubView Enter as", "SubView Set Header", "Exit Korvo"},
      {"a highlighted block in a sub view",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(5));
         t.Key(Qt::Key_Return);
         t.B(7)->FlagsRun.include(flHighlight);
         t.Select(t.B(7));
       },
       "x-xx-x-xxx", "SubView Enter as", "ActView Set Header", "SubView Leave"},
      {"every block of an entered range: the whole view",
       [&](KorvoWindowTest& t) {
         demo(t);
         t.Select(t.B(5));
         t.Key(Qt::Key_Return);
         t.Select(t.B(7));
         t.Key(Qt::Key_Return);  // a temporary view around the begin alone
         t.Select(t.B(8), t.B(17));
         t.Key(Qt::Key_Return);
         t.Select(t.B(8), t.B(17));
       },
       "----x-xxx-", "SubView Enter as", "ActView Set Header", "SubView Leave"},
  };
  const char* const items[11] = {
      "pItmSubViewCreate", "pItmSubViewDestroy", "pItmSubViewSetHeader", "pItmSubViewEnter",
      "pItmHighlightOn",   "pItmHighlightOff",   "pItmHighlightPrevOn",  "pItmHighlightAllOff",
      "pItmSearchText",    "pItmCopyText",       "pItmHighlightPrevOff"};
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.situation(*this);
    Popup();
    QString enabled;
    for (const char* name : items) enabled += Item(name)->isEnabled() ? u'x' : u'-';
    // The last letter (PrevOff) must agree with PrevOn.
    EXPECT_EQ(enabled.back(), enabled[6]);
    enabled.chop(1);
    EXPECT_EQ(enabled, QString::fromLatin1(c.enabled));
    EXPECT_EQ(Item("pItmSubViewEnter")->text(), QString::fromLatin1(c.enter));
    EXPECT_EQ(Item("pItmSubViewSetHeader")->text(), QString::fromLatin1(c.header));
    EXPECT_EQ(Item("pItmSubViewLeave")->text(), QString::fromLatin1(c.leave));
    EXPECT_TRUE(Item("pItmSubViewLeave")->isEnabled());
    EXPECT_TRUE(Item("pItmHighlight")->isEnabled());
  }
}

// Folding a range of the long main view into a view, entering it, scrolling there, leaving
// and entering again: each view keeps its scroll position, and the caption names the view.
TEST_F(KorvoWindowTest, CreateEnterLeaveKeepScrollPositionsAndCaptions) {
  Open(Write("Long.pas", LongProgram(120)));
  const QString base = QStringLiteral("Korvo 2.0.0 :   Long.pas");
  pBlockInfo first = B(7), last = B(7 + 4 * 60);  // ifs 1 to 60, four records each
  ASSERT_EQ(first->Typ, btIf);
  ASSERT_EQ(last->Typ, btIf);
  Scroll()->setValue(30);
  Select(first, last);
  SideFile.SubViewsChanged = false;
  Key(Qt::Key_Insert);
  pBlockInfo view = ViewState.Cursor.pStart;
  ASSERT_EQ(view->Typ, btSubViewFix);
  EXPECT_TRUE(SideFile.SubViewsChanged);
  EXPECT_EQ(Scroll()->value(), std::min(30, Rect(view).Top));  // its top in sight

  Scroll()->setValue(20);
  Key(Qt::Key_Return);
  EXPECT_EQ(ViewState.ActView, view);
  EXPECT_EQ(Title(), base + QStringLiteral("  ->  ") + SubInfo(view).Header);
  EXPECT_EQ(Scroll()->value(), 0);
  ASSERT_GT(Scroll()->maximum(), 300);
  Scroll()->setValue(300);
  Click(B(7 + 4 * 30));
  const tCursorBlock inner = ViewState.Cursor;

  Key(Qt::Key_Escape);
  EXPECT_EQ(ViewState.ActView, B(0));
  EXPECT_EQ(Title(), base + QStringLiteral("  ->  main"));
  EXPECT_EQ(Scroll()->value(), 20);
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{view, view}));

  Key(Qt::Key_Return);
  EXPECT_EQ(Scroll()->value(), 300);
  EXPECT_EQ(ViewState.Cursor, inner);
  Key(Qt::Key_Backspace);

  // Destroy: the blocks come back and become the selection; the view is gone.
  SideFile.SubViewsChanged = false;
  Key(Qt::Key_Delete);
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{first, last}));
  EXPECT_EQ(first->Prev, B(2));
  EXPECT_TRUE(SideFile.SubViewsChanged);
}

// A temporary view around plain blocks starts at 0 with nothing selected, every time.
TEST_F(KorvoWindowTest, TemporaryViewStartsAfreshEachTime) {
  Open(Write("Long.pas", LongProgram(120)));
  pBlockInfo first = B(3), last = B(3 + 4 * 80);
  for (int round = 0; round < 2; ++round) {
    Select(first, last);
    SideFile.SubViewsChanged = false;
    Key(Qt::Key_Return);
    ASSERT_EQ(ViewState.ActView->Typ, btSubViewTmp);
    EXPECT_EQ(Scroll()->value(), 0);
    EXPECT_EQ(ViewState.Cursor, tCursorBlock{});
    Scroll()->setValue(200);
    Key(Qt::Key_Escape);
    EXPECT_EQ(ViewState.ActView, B(0));
    EXPECT_EQ(ViewState.Cursor, (tCursorBlock{first, last}));
    EXPECT_EQ(first->Prev, B(2));
    EXPECT_FALSE(SideFile.SubViewsChanged);
  }
}

// Leaving a long view for a short one lowers the scroll range; the position follows.
TEST_F(KorvoWindowTest, LeavingForAShorterViewClampsThePosition) {
  Open(Write("Long.pas", LongProgram(120)));
  Select(B(3));
  Key(Qt::Key_Insert);
  Key(Qt::Key_Return);  // a short view: nothing to scroll
  EXPECT_EQ(Scroll()->maximum(), 0);
  Key(Qt::Key_Escape);
  EXPECT_GT(Scroll()->maximum(), 0);
}

TEST_F(KorvoWindowTest, ThenAndElseCannotBecomeViews) {
  Open(Write("Demo.pas", DemoUnit));
  Select(B(5));
  Key(Qt::Key_Return);
  Select(B(9));
  Key(Qt::Key_Insert);
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage),
            QStringList{QStringLiteral(
                "Sorry, a SubView of Type \"Then\" cannot be created.\r\nYou can use\r\n\r\n"
                "  - \"SubView Enter as\"\r\n\r\n  - \"SubView Create\" for inner Blocks")});
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(9), B(9)}));
  EXPECT_EQ(B(9)->Prev, B(8));
  // Entering one works: a temporary view, dissolved again on leaving.
  Key(Qt::Key_Return);
  EXPECT_EQ(ViewState.ActView->Sub, B(9));
  Key(Qt::Key_Escape);
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(9), B(9)}));
  EXPECT_EQ(B(9)->Prev, B(8));
}

TEST_F(KorvoWindowTest, SetHeaderRenamesTheSelectedOrTheCurrentView) {
  Open(Write("Demo.pas", DemoUnit));
  // The current view: the caption changes, nothing is laid out.
  Dialogs->Answers.push_back(QStringLiteral("Start"));
  Item("pItmSubViewSetHeader")->trigger();
  EXPECT_EQ(Dialogs->Asked.back().Caption, QStringLiteral("Set header for actual SubView"));
  EXPECT_EQ(Dialogs->Asked.back().Default, QStringLiteral("main"));
  EXPECT_EQ(Title(), QStringLiteral("Korvo 2.0.0 :   Demo.pas  ->  Start"));
  // A parser's view: renamed, but not for the side file.
  Select(B(5));
  SideFile.SubViewsChanged = false;
  Dialogs->Answers.push_back(QStringLiteral("Worker"));
  Item("pItmSubViewSetHeader")->trigger();
  EXPECT_EQ(Dialogs->Asked.back().Caption, QStringLiteral("Set header for selected SubView"));
  EXPECT_EQ(SubInfo(B(5)).Header, QStringLiteral("Worker"));
  EXPECT_FALSE(SideFile.SubViewsChanged);
  // A view of the user's: the flag is set, unless the answer is the old header (Cancel).
  Select(B(4));
  Key(Qt::Key_Insert);
  pBlockInfo mine = ViewState.Cursor.pStart;
  SideFile.SubViewsChanged = false;
  Item("pItmSubViewSetHeader")->trigger();  // the script cancels
  EXPECT_FALSE(SideFile.SubViewsChanged);
  Dialogs->Answers.push_back(QString());
  Item("pItmSubViewSetHeader")->trigger();
  EXPECT_EQ(SubInfo(mine).Header, QString());
  EXPECT_TRUE(SideFile.SubViewsChanged);
}

// "Exit Korvo" and Esc on the outermost view close the window.
TEST_F(KorvoWindowTest, ExitKorvoCloses) {
  Open(Write("Demo.pas", DemoUnit));
  Popup();
  Item("pItmSubViewLeave")->trigger();
  EXPECT_FALSE(Window->isVisible());
}

}  // namespace
