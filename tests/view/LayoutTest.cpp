// Measurement and layout with fixed metrics: "M" 11 wide, LineHeight 20, ElseWidth 66.
#include "ViewFixture.h"

#include "view/uViewerLayout.h"

namespace {

using namespace TViewer;

const QString IfWhileRepeat = QStringLiteral(
    "program P;\n"
    "begin\n"
    "  if A then\n"
    "    B\n"
    "  else\n"
    "  begin\n"
    "    C;\n"
    "    D;\n"
    "  end;\n"
    "  while X do\n"
    "    Y := Y + 1;\n"
    "  repeat\n"
    "    Z;\n"
    "  until Q;\n"
    "end.");

TEST_F(ViewTest, MetricsComeFromTheCanvasFont) {
  EXPECT_EQ(ViewMetrics.CharWidth, 11);
  EXPECT_EQ(ViewMetrics.LineHeight, 20);
  EXPECT_EQ(ViewMetrics.ElseWidth, 66);
  EXPECT_EQ(ViewMetrics.ElseWidth2, 132);
  EXPECT_EQ(ViewMetrics.ElseWidth4, 264);
  EXPECT_EQ(ViewMetrics.LabelFontHeight, -11);
  EXPECT_EQ(Width80(), 887);
  SetFont(5);  // -13: the scaled metrics give "M" 7 wide
  EXPECT_EQ(ViewMetrics.FontHeight, -13);
  EXPECT_EQ(ViewMetrics.LabelFontHeight, -8);
  EXPECT_EQ(OffBitmap.Canvas.Font.Height, -13);
  EXPECT_EQ(ViewMetrics.CharWidth, 7);
  SetFont(-5);
  EXPECT_EQ(ViewMetrics.CharWidth, 11);
}

struct ThenWidthCase {
  int32_t ThenBreite, W, Width, BreiteAfter;
};

TEST_F(ViewTest, ThenColumnWidthForEachShare) {
  const ThenWidthCase cases[] = {
      {50, 300, 150, 50},      // a share of the width below the if
      {0, 300, 66, 0},         // an empty then part: ElseWidth
      {100, 300, 234, 100},    // an empty else part: all but ElseWidth
      {10, 300, 132, 10},      // a share narrower than the narrowest column
      {90, 300, 168, 90},      // a share that leaves the else column too narrow
      {-150, 300, 150, -150},  // fixed by the user, fits
      {-10, 300, 132, -132},   // fixed, too narrow: clamped and written back
      {-250, 300, 168, -168},  // fixed, too wide for the if: clamped and written back
      {-150, 200, 132, -132},  // fixed, in an if narrower than two narrowest columns
  };
  for (const ThenWidthCase& c : cases) {
    tBlockInfo If{};
    If.Typ = btIf;
    If.ThenBreite = c.ThenBreite;
    EXPECT_EQ(Layout::ThenWidth(&If, c.W), c.Width) << c.ThenBreite << " at " << c.W;
    EXPECT_EQ(If.ThenBreite, c.BreiteAfter) << c.ThenBreite << " at " << c.W;
  }
}

struct BreakCase {
  const char16_t* Rest;
  int32_t Break;
};

TEST_F(ViewTest, WrapBreaksAtWordEdgesWithinTheSlack) {
  const BreakCase cases[] = {
      {u"abcdefghij;", 10},                     // Chars + 1 with ";" after a name: before the ";"
      {u"abcdefgh ijklmnop", 9},                // before a blank within the slack
      {u"abcdefg hijklmnop", 8},                // r = 7: slack 3 reaches the blank at 7
      {u"abcdef ghijklmnop", 10},               // r = 7: slack 3 ends before the blank at 6
      {u"abc defghijklmno", 10},                // a blank too far back: hard break
      {u"x:=a+b;y:=cc", 10},                    // a word character next to an operator
      {u"abcdefgh ijklmnopqrs", 10},            // a multiple of Chars: no room to move back
      {u"ab cdefghijklmnopqrstuvwxyzabcd", 3},  // r = 1: slack 9 reaches the blank
  };
  for (const BreakCase& c : cases)
    EXPECT_EQ(Layout::FindBreak(QStringView(c.Rest), 10), c.Break)
        << QString::fromUtf16(c.Rest).toStdString();
}

TEST_F(ViewTest, FramesOfIfColumnsAndSiblingsShareTheirBorderLines) {
  Load(IfWhileRepeat);
  EXPECT_EQ(Paint(900), 254);
  EXPECT_EQ(BlockOf(btIf)->ThenBreite, 33);
  // The unit: its text, then its children; the if below the begin's text. The then column
  // is 33 % of 865 wide, 4 below the if's text; the else column shares the then's right
  // edge. Each next sibling starts on the bottom line of the one before.
  EXPECT_EQ(LayoutDump(),
            "btUnit 0:0 {1, 1, 898, 256}\n"
            "  btBegin 1:0 {1, 24, 898, 233}\n"
            "    btIf 2:2 {17, 47, 898, 118}\n"
            "      btThen 2:7 {33, 74, 318, 98}\n"
            "        btStm 3:4 {33, 74, 318, 98}\n"
            "      btElse 4:2 {317, 74, 898, 118}\n"
            "        btBegin 5:2 {317, 74, 898, 118}\n"
            "          btStm 6:4 {317, 74, 898, 118}\n"
            "        btEnd 8:2 {317, 117, 898, 118}\n"
            "    btWhile 9:2 {17, 117, 898, 164}\n"
            "      btStm 10:4 {33, 140, 898, 164}\n"
            "    btRepeat 11:2 {17, 163, 898, 210}\n"
            "      btStm 12:4 {33, 186, 898, 210}\n"
            "    btUntil 13:2 {17, 209, 898, 233}\n"
            "  btEnd 14:0 {1, 232, 898, 256}\n"
            "  btClose 0:0 {1, 255, 898, 256}\n");
}

TEST_F(ViewTest, IfHeightFollowsTheTallerColumn) {
  Load(IfWhileRepeat);  // then 1 line, else 2
  Paint(900);
  EXPECT_EQ(Rect(BlockOf(btThen)).Bottom, 98);   // the then frame ends early
  EXPECT_EQ(Rect(BlockOf(btElse)).Bottom, 118);  // the if follows the else
  EXPECT_EQ(Rect(BlockOf(btIf)).Bottom, 118);
  Load(
      QStringLiteral("program P;\nbegin\n  if A then\n  begin\n    C;\n    D;\n  end\n"
                     "  else\n    B;\nend."));
  Paint(900);
  EXPECT_EQ(Rect(BlockOf(btThen)).Bottom, 118);
  EXPECT_EQ(Rect(BlockOf(btElse)).Bottom, 98);  // the else frame ends early
  EXPECT_EQ(Rect(BlockOf(btIf)).Bottom, 118);   // the if follows the then
}

TEST_F(ViewTest, FixedThenWidthIsClampedAndKept) {
  Load(IfWhileRepeat);
  pBlockInfo If = BlockOf(btIf), Then = BlockOf(btThen);
  If->ThenBreite = -10;
  Paint(900);
  EXPECT_EQ(Rect(Then).Right - Rect(Then).Left, 132);
  EXPECT_EQ(If->ThenBreite, -132);
}

TEST_F(ViewTest, ChildrenOfAnIfAreIndentedOnlyWithIndentThen) {
  Load(IfWhileRepeat);
  Paint(900);
  EXPECT_EQ(Rect(BlockOf(btThen)).Left, 33);
  ViewOptions.IndentThen = false;
  Paint(900);
  EXPECT_EQ(Rect(BlockOf(btThen)).Left, 17);
}

TEST_F(ViewTest, LineOfCharsPlusOneBreaksBeforeTheSemicolon) {
  Load(QStringLiteral("program P;\nbegin\n  abcdefghij;\nend."));
  Paint(140);  // the statement is 121 wide: 10 characters per line
  const TRect& r = Rect(BlockOf(btStm));
  EXPECT_EQ(Rows(r), (QStringList{u"abcdefghij"_qs, u";"_qs}));
  EXPECT_EQ(r.Bottom - r.Top, 3 + 2 * 20 + 1);
}

TEST_F(ViewTest, NarrowOneLineBlockIsNotFoldedAndItsTextRunsPastTheFrame) {
  Load(
      QStringLiteral("program P;\nbegin\n  begin\n    begin\n      abcdefghijklmno;\n"
                     "    end;\n  end;\nend."));
  Paint(150);
  pBlockInfo stm = BlockOf(btStm);
  EXPECT_EQ(stm->Prev->Typ, btBegin);
  EXPECT_LT(Rect(stm).Right - Rect(stm).Left, ViewMetrics.ElseWidth2);
  EXPECT_EQ(Rows(Rect(stm)), (QStringList{u"abcdefghij"_qs, u"klmno;"_qs}));
  const auto wide = OpsWhere([&](const tCanvasOp& op) {
    return op.Kind == tOpKind::Text && op.Box.Right > Rect(stm).Right;
  });
  EXPECT_FALSE(wide.empty());
}

TEST_F(ViewTest, ContinuationLinesKeepTheirIndentationButNeverStartLeftOfTheirText) {
  Load(
      QStringLiteral("program P;\nbegin\n  x := a +\n      b;\n  while c do ;\n  y := c +\n"
                     " d;\n  while e do ;\nend."));
  Paint(900);
  EXPECT_EQ(Rows(Rect(BlockOf(btStm, 0))), (QStringList{u"x := a +"_qs, u"    b;"_qs}));
  EXPECT_EQ(Rows(Rect(BlockOf(btStm, 1))), (QStringList{u"y := c +"_qs, u"d;"_qs}));
}

TEST_F(ViewTest, LongLineOfAMultiLineCommentIsCutOrWrapped) {
  const QString first = u"{ first comment line that is much longer than the block is wide"_qs;
  Load(u"program P;\nbegin\n  while e do ;\n  "_qs + first +
       u"\n    second line }\n  while f do ;\nend."_qs);
  pBlockInfo comment = BlockOf(btStm);  // a comment among statements is one
  Paint(300);                           // 281 wide: 25 characters per line
  EXPECT_EQ(Rows(Rect(comment)), (QStringList{first.left(25), u"  second line }"_qs}));
  ViewOptions.CutComments = false;
  Paint(300);
  const QStringList rows = Rows(Rect(comment));
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0] + rows[1] + rows[2], first);
  EXPECT_LE(rows[0].size(), 25);
}

// The kinds of the blocks that the last paint folded into automatic views.
std::vector<std::string> Folded() {
  std::vector<std::string> kinds;
  TBlock::ForEach([&](pBlockInfo B) {
    if (B->Typ == btSubViewAuto) kinds.push_back(TBlock::TypName(B->Sub->Typ).toStdString());
    return false;
  });
  return kinds;
}

const QString WhileBeginIf = QStringLiteral(
    "program P;\nbegin\n  while a do\n  begin\n    b;\n    c;\n    d;\n    if q then\n"
    "      e\n    else\n      f;\n  end;\nend.");

TEST_F(ViewTest, NarrowBlocksFoldIntoAutomaticViews) {
  struct {
    int32_t Width;
    std::vector<std::string> Folded;
  } cases[] = {
      {900, {}},
      {250, {"btIf"}},    // the if is 215 wide, less than ElseWidth4
      {120, {"btUnit"}},  // the unit itself
  };
  for (const auto& c : cases) {
    Load(WhileBeginIf);
    Paint(c.Width);
    EXPECT_EQ(Folded(), c.Folded) << c.Width;
  }
}

TEST_F(ViewTest, BeginThenElseAndEndNeverFold) {
  Load(
      QStringLiteral("program P;\nbegin\n  begin\n    begin\n      x;\n      y;\n"
                     "    end;\n  end;\nend."));
  Paint(150);
  EXPECT_EQ(BlockOf(btStm)->Prev->Typ, btSubViewAuto);  // two lines, 99 wide
  EXPECT_EQ(Folded(), (std::vector<std::string>{"btStm"}));
  Load(IfWhileRepeat);
  Paint(300);  // the if is 281 wide; its then column is the narrowest column
  for (const std::string& kind : Folded()) EXPECT_NE(kind, "btThen");
}

TEST_F(ViewTest, BlockAtStripTextLineBodyAndBelowAShortThen) {
  Load(IfWhileRepeat);
  Paint(900);
  const pBlockInfo loop = BlockOf(btWhile);          // {17, 117, 898, 164}, its text 23 high
  EXPECT_EQ(BlockAt(20, 150), loop);                 // indentation strip left of the loop's body
  EXPECT_EQ(BlockAt(100, 125), loop);                // the loop's own text line
  EXPECT_EQ(BlockAt(100, 150), loop->Sub);           // inside the body
  EXPECT_EQ(BlockAt(40, 80), BlockOf(btThen)->Sub);  // in the then column
  EXPECT_EQ(BlockAt(400, 80), BlockOf(btStm, 1));    // "C; D;" in the else column's begin
  EXPECT_EQ(BlockAt(40, 110), nullptr);              // below the shorter then column
  EXPECT_EQ(BlockAt(100, 5000), nullptr);
}

}  // namespace
