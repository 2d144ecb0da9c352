// Highlighting from the popup and the mouse: which blocks each command marks, over the tree
// shapes the rule distinguishes, and the colour the picture shows them in.
#include "KorvoWindowTest.h"

#include "render/Replay.h"

#include <QImage>
#include <functional>

namespace {

// Procedure P's view (5) holds the btProc 6 and its begin 7 with: A 8; an if 9 whose then
// part 10 holds a begin 11 with B 12, a repeat 13 around C 14, its until 15 and D 16; the else
// part 18 with E 19; a while 20 around F 21; G 22; and the end 23.
const char* const Shapes =
    "unit H;\n\ninterface\n\nimplementation\n\n"
    "procedure P;\n"
    "begin\n"
    "  A;\n\n"
    "  if X then\n"
    "  begin\n"
    "    B;\n\n"
    "    repeat\n"
    "      C;\n"
    "    until Z;\n\n"
    "    D\n"
    "  end\n"
    "  else\n"
    "    E;\n\n"
    "  while Y do\n"
    "    F;\n\n"
    "  G\n"
    "end;\n\nend.\n";

class WindowHighlight : public KorvoWindowTest {
 public:
  void OpenShapes() {
    Open(Write(QStringLiteral("H.pas"), QString::fromLatin1(Shapes)));
    Select(B(5));
    Key(Qt::Key_Return);
    ASSERT_EQ(ViewState.ActView, B(5));
  }
  // The popup item, as the user picks it for the selection First..Last.
  void Pick(const char* Item, uint32_t First, uint32_t Last = 0) {
    Select(B(First), B(Last ? Last : First));
    Popup();
    ASSERT_TRUE(this->Item(Item)->isEnabled()) << Item;
    this->Item(Item)->trigger();
  }
  static QList<uint32_t> Highlighted() {
    QList<uint32_t> nrs;
    TBlock::ForEach([&](pBlockInfo Blk) {
      if (Blk->FlagsRun.has(flHighlight)) nrs << Blk->Nr;
      return false;
    });
    return nrs;
  }
};

struct HighlightCase {
  const char* name;
  std::function<void(WindowHighlight&)> act;
  QList<uint32_t> marked;
};

TEST_F(WindowHighlight, MarkedBlocks) {
  const HighlightCase cases[] = {
      {"on marks the selection",
       [](WindowHighlight& t) { t.Pick("pItmHighlightOn", 12, 16); },
       {12, 13, 15, 16}},
      {"off clears it",
       [](WindowHighlight& t) {
         t.Pick("pItmHighlightOn", 12, 16);
         t.Pick("pItmHighlightOff", 13, 15);
       },
       {12, 16}},
      {"all prev on: earlier ifs and loops without their content, never the procedure",
       [](WindowHighlight& t) { t.Pick("pItmHighlightPrevOn", 22); },
       {7, 8, 9, 20, 22}},
      {"all prev on inside a then part: the then part, the if and what came before each",
       [](WindowHighlight& t) { t.Pick("pItmHighlightPrevOn", 16); },
       {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"all prev on a loop's statement: nothing else at the loop's level",
       [](WindowHighlight& t) { t.Pick("pItmHighlightPrevOn", 21); },
       {7, 8, 9, 20, 21}},
      {"all prev off clears what all prev on marked",
       [](WindowHighlight& t) {
         t.Pick("pItmHighlightPrevOn", 22);
         t.Pick("pItmHighlightPrevOff", 20);
       },
       {22}},
      {"the procedure's begin, by Ctrl double click: its selection (with its end) only",
       [](WindowHighlight& t) { t.DoubleClick(t.B(7), Qt::ControlModifier); },
       {7, 23}},
      {"Ctrl click toggles on",
       [](WindowHighlight& t) { t.Click(t.B(19), Qt::ControlModifier); },
       {19}},
      {"and off again",
       [](WindowHighlight& t) {
         t.Click(t.B(19), Qt::ControlModifier);
         t.Click(t.B(19), Qt::ControlModifier);
       },
       {}},
      {"Ctrl double click gives the new state to everything before",
       [](WindowHighlight& t) { t.DoubleClick(t.B(22), Qt::ControlModifier); },
       {7, 8, 9, 20, 22}},
      {"Ctrl double click on a marked block clears it and everything before",
       [](WindowHighlight& t) {
         t.Pick("pItmHighlightPrevOn", 22);
         t.DoubleClick(t.B(22), Qt::ControlModifier);
       },
       {}},
      {"Ctrl click on empty space changes nothing",
       [](WindowHighlight& t) {
         t.Pick("pItmHighlightOn", 8);
         QTest::mouseClick(t.Box(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 780));
       },
       {8}},
      {"all off also where the view is not shown",
       [](WindowHighlight& t) {
         t.Pick("pItmHighlightPrevOn", 16);
         t.Key(Qt::Key_Escape);
         t.Popup();
         t.Item("pItmHighlightAllOff")->trigger();
       },
       {}},
  };
  for (const HighlightCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    OpenShapes();
    c.act(*this);
    EXPECT_EQ(Highlighted(), c.marked);
  }
}

// The selection is the same after the command; the picture shows the marked block on the
// highlight colour and the others on the background.
TEST_F(WindowHighlight, PictureShowsTheColour) {
  OpenShapes();
  Pick("pItmHighlightPrevOn", 22);
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(22), B(22)}));
  ViewState.Cursor = tCursorBlock{};
  Box()->repaint();
  const QImage shot = Box()->grab().toImage();
  auto count = [&](pBlockInfo Blk, tColor Color) {
    const QRgb want = ToQColor(Color).rgb();
    int n = 0;
    const int top = Rect(Blk).Top - Scroll()->value();
    for (int y = std::max(0, top); y < std::min(shot.height(), top + ViewMetrics.LineHeight); ++y)
      for (int x = Rect(Blk).Left; x < Rect(Blk).Right; ++x) n += shot.pixel(x, y) == want;
    return n;
  };
  EXPECT_GT(count(B(22), HighlightColor), 20);
  EXPECT_EQ(count(B(19), HighlightColor), 0);
  EXPECT_GT(count(B(19), BackColor), 20);
}

}  // namespace
