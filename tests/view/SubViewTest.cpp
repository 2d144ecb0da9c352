// Sub views and the view state: folding, unfolding, entering, leaving, the cursor.
#include "ViewFixture.h"

namespace {

using namespace TViewer;

// A loop body of three siblings with 2, 3 and 1 lines (blocks 7, 9, 14) inside the then
// part of an if whose else part has 4 lines.
const QString ThreeSiblings = QStringLiteral(
    "program P;\nbegin\n  if q then\n    while a do\n    begin\n      while b do\n        x;\n"
    "      for i := 1 to 2 do\n        if c then\n          d;\n      w;\n    end\n  else\n"
    "    while e do\n      while f do\n        while g do\n          v;\nend.");

std::vector<int32_t> LineCounts(std::initializer_list<uint32_t> Nrs) {
  std::vector<int32_t> counts;
  for (uint32_t nr : Nrs) counts.push_back(TBlock::BlockByNr(nr)->SubZeilen);
  return counts;
}

TEST_F(ViewTest, FoldingAndUnfoldingAFixedViewMovesTheLineCountsOfItsAncestors) {
  Load(ThreeSiblings);
  const auto ancestors = {6u, 5u, 4u, 3u, 2u, 1u};
  EXPECT_EQ(LineCounts(ancestors), (std::vector<int32_t>{6, 7, 7, 8, 9, 11}));
  tCursorBlock range{B(7), B(14)};
  SubViewCreate(range, btSubViewFix);
  pBlockInfo V = range.pStart;
  EXPECT_EQ(range.pEnde, V);
  EXPECT_EQ(B(6)->Sub, V);
  EXPECT_EQ(V->Sub, B(7));
  EXPECT_EQ(B(14)->Next, nullptr);
  EXPECT_EQ(B(9)->Prev, V);
  EXPECT_EQ(SubInfo(V).Header, u"while b do"_qs);
  // The loop and its body lose 5 lines; the if only what its taller part lost (the else
  // part with 4 lines is now the taller one).
  EXPECT_EQ(LineCounts(ancestors), (std::vector<int32_t>{1, 2, 2, 5, 6, 8}));
  SubViewDestroy(V);
  EXPECT_EQ(LineCounts(ancestors), (std::vector<int32_t>{6, 7, 7, 8, 9, 11}));
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(7), B(14)}));
  EXPECT_EQ(V->Typ, btFree);
  EXPECT_EQ(B(6)->Sub, B(7));
  EXPECT_EQ(B(7)->Prev, B(6));
}

TEST_F(ViewTest, TemporaryViewsLeaveTheLineCountsAlone) {
  Load(ThreeSiblings);
  const auto ancestors = {6u, 5u, 4u, 3u, 2u, 1u};
  const auto before = LineCounts(ancestors);
  tCursorBlock range{B(7), B(14)};
  SubViewCreate(range, btSubViewTmp);
  EXPECT_EQ(LineCounts(ancestors), before);
  SubViewDissolve(range.pStart);
  EXPECT_EQ(LineCounts(ancestors), before);
  EXPECT_EQ(ViewState.Cursor, tCursorBlock{});  // dissolving keeps the cursor
}

const QString WhileBeginIf = QStringLiteral(
    "program P;\nbegin\n  while a do\n  begin\n    b;\n    c;\n    d;\n    if q then\n"
    "      e\n    else\n      f;\n  end;\nend.");

TEST_F(ViewTest, RepaintKeepsTheCursorWhereItWasAndOnTheRemadeAutomaticView) {
  Load(WhileBeginIf);
  Paint(250);  // the if (block 6) is folded
  pBlockInfo autoView = B(6)->Prev;
  ASSERT_EQ(autoView->Typ, btSubViewAuto);
  ViewState.Cursor = tCursorBlock{B(5), B(5)};
  Paint(250);
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(5), B(5)}));
  ViewState.Cursor = tCursorBlock{B(6)->Prev, B(6)->Prev};
  Paint(250);
  EXPECT_EQ(autoView->Typ, btFree);
  ASSERT_NE(ViewState.Cursor.pStart, nullptr);
  EXPECT_EQ(ViewState.Cursor.pStart->Typ, btSubViewAuto);
  EXPECT_EQ(ViewState.Cursor.pStart->Sub, B(6));
  EXPECT_EQ(ViewState.Cursor.pEnde, ViewState.Cursor.pStart);
  Paint(900);  // wide enough: the cursor comes back to the if itself
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(6), B(6)}));
}

TEST_F(ViewTest, LeavingAndReenteringAViewRestoresItsCursorAndScrollPosition) {
  Load(WhileBeginIf);
  tCursorBlock range{B(3), B(3)};  // the while loop
  SubViewCreate(range, btSubViewFix);
  pBlockInfo V = range.pStart;
  ViewState.Cursor = range;
  int32_t scroll = 37;
  EnterView(V, scroll);
  EXPECT_EQ(ViewState.ActView, V);
  EXPECT_EQ(scroll, 0);
  EXPECT_EQ(SubInfo(B(0)).ScrollPos, 37);
  Paint(250);  // the if inside the loop folds
  ViewState.Cursor = tCursorBlock{B(6)->Prev, B(6)->Prev};
  scroll = 12;
  LeaveView(scroll);
  EXPECT_EQ(ViewState.ActView, B(0));
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{V, V}));  // the view just left is selected
  EXPECT_EQ(scroll, 37);
  EXPECT_EQ(SubInfo(V).Cursor, (tCursorBlock{B(6), B(6)}));  // saved unwrapped
  EXPECT_EQ(SubInfo(V).ScrollPos, 12);
  Paint(250);
  EnterView(V, scroll);
  EXPECT_EQ(scroll, 12);
  Paint(250);
  ASSERT_NE(ViewState.Cursor.pStart, nullptr);
  EXPECT_EQ(ViewState.Cursor.pStart->Typ, btSubViewAuto);  // back onto the re-made automatic view
  EXPECT_EQ(ViewState.Cursor.pStart->Sub, B(6));
}

TEST_F(ViewTest, LeavingATemporaryViewKeepsNothingAndTheRootIsNeverLeft) {
  Load(WhileBeginIf);
  tCursorBlock range{B(5), B(6)};
  SubViewCreate(range, btSubViewTmp);
  pBlockInfo T = range.pStart;
  int32_t scroll = 5;
  EnterView(T, scroll);
  Paint(900);
  ViewState.Cursor = tCursorBlock{B(5), B(5)};
  LeaveView(scroll);
  EXPECT_EQ(SubInfo(T).Cursor, tCursorBlock{});
  EXPECT_EQ(ViewState.ActView, B(0));
  EXPECT_EQ(scroll, 5);
  Paint(900);  // the temporary view is dissolved
  EXPECT_EQ(T->Typ, btFree);
  EXPECT_EQ(B(5)->Prev, B(4));
  LeaveView(scroll);
  EXPECT_EQ(ViewState.ActView, B(0));
}

TEST_F(ViewTest, UnwrapCursorMovesEndsOutOfPassingViewsOnly) {
  Load(WhileBeginIf);
  tCursorBlock autoRange{B(5), B(5)};
  SubViewCreate(autoRange, btSubViewAuto);
  tCursorBlock fixRange{B(6), B(6)};
  SubViewCreate(fixRange, btSubViewFix);
  tCursorBlock c{autoRange.pStart, fixRange.pStart};
  EXPECT_TRUE(UnwrapCursor(c));
  EXPECT_EQ(c, (tCursorBlock{B(5), fixRange.pStart}));
  EXPECT_FALSE(UnwrapCursor(c));
  tCursorBlock none{};
  EXPECT_FALSE(UnwrapCursor(none));
}

const QString PairsSource = QStringLiteral(
    "program P;\nbegin\n  repeat\n    Z;\n  until Q;\n  begin\n    a;\n  end;\nend.");

TEST_F(ViewTest, SelectAtTakesBeginEndAndRepeatUntilPairsWhole) {
  Load(PairsSource);
  Paint(900);
  // Blocks: 2 the main begin and 9 its end; 3 repeat and 5 until below it.
  ASSERT_EQ(B(2)->Typ, btBegin);
  ASSERT_EQ(B(9)->Typ, btEnd);
  ASSERT_EQ(B(3)->Typ, btRepeat);
  ASSERT_EQ(B(5)->Typ, btUntil);
  struct {
    pBlockInfo Clicked;
    tCursorBlock Selected;
  } cases[] = {
      {B(3), {B(3), B(5)}}, {B(5), {B(3), B(5)}}, {B(2), {B(2), B(9)}},
      {B(9), {B(2), B(9)}}, {B(4), {B(4), B(4)}},
  };
  for (const auto& c : cases) {
    const TRect& r = Rect(c.Clicked);
    SelectAt(r.Right - 5, r.Top + 2);
    EXPECT_EQ(ViewState.Cursor, c.Selected) << c.Clicked->Nr;
  }
  SelectAt(5, 100000);
  EXPECT_EQ(ViewState.Cursor, tCursorBlock{});
}

TEST_F(ViewTest, ExtendToGrowsTheRangeAmongSiblingsOnly) {
  Load(PairsSource);
  Paint(900);
  const auto click = [](pBlockInfo P) { return std::pair{Rect(P).Right - 5, Rect(P).Top + 2}; };
  auto [x5, y5] = click(B(5));
  SelectAt(x5, y5);                  // repeat .. until
  ExtendTo(20, Rect(B(7)).Top + 2);  // the inner begin's indentation strip
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(3), B(6)}));
  auto [x4, y4] = click(B(4));
  ExtendTo(x4, y4);  // inside the repeat: another parent
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(3), B(6)}));
  EXPECT_TRUE(InCursor(x5, y5));
  EXPECT_FALSE(InCursor(Rect(B(3)).Left, y5));  // on the frame: strict
}

}  // namespace
