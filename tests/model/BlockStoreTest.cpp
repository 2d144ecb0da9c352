/*
 * Checks how blocks are numbered, reused, freed and visited, how line counts and the then share of
 * an if are worked out, and what the tree check reports. The store is shared by the whole program,
 * so tests that allocate begin with Allocate or a fresh parse. The tests of line counts and
 * positions link blocks of their own by hand and need no tree. The last ones cover type names,
 * flag sets and fatal messages.
 */
#include "TestKit.h"

#include "model/uBlock.h"
#include "model/uDiagnose.h"

#include <gtest/gtest.h>

namespace {

// A fresh tree with n records allocated after the root.
void Allocate(int n) {
  TBlock::Clear();
  // The root made here takes number 0, so the blocks that follow are numbered 1 to n.
  TBlock::NewTree();
  for (int i = 0; i < n; ++i) TBlock::NewBlock();
}

TEST(BlockStore, FreshRecordIsZeroAndNumbersOpenChunks) {
  Allocate(1023);
  // Numbers 0 to 1023 are taken by the root and 1023 blocks, so this one is 1024.
  pBlockInfo b = TBlock::NewBlock();
  EXPECT_EQ(b->Nr, 1024u);
  EXPECT_EQ(b->Typ, btNil);
  EXPECT_TRUE(b->Flags.empty());
  EXPECT_EQ(b->Next, nullptr);
  EXPECT_TRUE(SubInfo(b).Header.isEmpty());
  EXPECT_EQ(b->ThenBreite, 0);
  EXPECT_EQ(TBlock::BlockByNr(1024), b);
  EXPECT_EQ(TBlock::BlockByNr(1025), nullptr) << "never allocated";
}

TEST(BlockStore, ClearReusesChunksZeroFilled) {
  Allocate(3 * 1024);
  pBlockInfo second = TBlock::BlockByNr(1500);
  // Written before Clear, so that a record reused without zeroing would still show the type and
  // header below.
  second->Typ = btSubViewFix;
  SubInfo(second).Header = QStringLiteral("x");
  TBlock::Clear();
  TBlock::NewTree();
  EXPECT_EQ(TBlock::BlockByNr(0)->Typ, btMain);
  for (int i = 0; i < 1500; ++i) TBlock::NewBlock();
  EXPECT_EQ(TBlock::BlockByNr(1500), second) << "the chunk is reused, not reallocated";
  EXPECT_EQ(second->Typ, btNil);
  EXPECT_TRUE(SubInfo(second).Header.isEmpty());
}

TEST(BlockStore, ViewFieldsAndPlacesGoWithTheirBlockAndTheTree) {
  Allocate(3 * 1024);
  pBlockInfo view = TBlock::BlockByNr(7), other = TBlock::BlockByNr(2100);
  // FindSubInfo only looks and gives null for a block without view fields, while SubInfo returns a
  // reference to write through; absence can only be checked with the former.
  EXPECT_EQ(FindSubInfo(view), nullptr) << "no block starts with view fields";
  EXPECT_EQ(Rect(other), TRect{}) << "nor with a place";
  SubInfo(view) = tSubInfo{12, {other, other}, QStringLiteral("v")};
  SubInfo(other).Header = QStringLiteral("o");
  Rect(other) = TRect{1, 2, 3, 4};
  ASSERT_NE(FindSubInfo(view), nullptr);
  EXPECT_EQ(FindSubInfo(view)->ScrollPos, 12);
  EXPECT_EQ(FindSubInfo(TBlock::BlockByNr(8)), nullptr) << "only the block written to has them";

  TBlock::FreeBlock(view);
  EXPECT_EQ(FindSubInfo(view), nullptr);
  EXPECT_EQ(SubInfo(other).Header, u"o") << "freeing one block leaves the others";
  EXPECT_EQ(Rect(other), (TRect{1, 2, 3, 4}));

  Allocate(3 * 1024);
  // The same record must be back at number 2100, or the two checks below would not prove that its
  // old fields are gone.
  ASSERT_EQ(TBlock::BlockByNr(2100), other);
  EXPECT_EQ(FindSubInfo(other), nullptr) << "a new tree starts without view fields";
  EXPECT_EQ(Rect(other), TRect{});
}

// A view made over a block takes a copy of its view fields, not a share of them: freeing
// either leaves the other's, and a freed entry serves the next block that asks.
TEST(BlockStore, TakenOverRecordHasViewFieldsOfItsOwn) {
  Allocate(10);
  pBlockInfo first = TBlock::BlockByNr(3);
  first->Typ = btProc;
  SubInfo(first).Header = QStringLiteral("head");
  Rect(first) = TRect{5, 6, 7, 8};
  pBlockInfo copy = TBlock::NewBlock();
  TBlock::TakeOverRecord(copy, first);
  // The copy keeps the number it was allocated with, although its Typ and place come from block 3.
  EXPECT_EQ(copy->Nr, 11u);
  EXPECT_EQ(copy->Typ, btProc);
  EXPECT_EQ(Rect(copy), (TRect{5, 6, 7, 8}));
  ASSERT_NE(FindSubInfo(copy), nullptr);
  EXPECT_NE(FindSubInfo(copy), FindSubInfo(first));
  SubInfo(copy).Header = QStringLiteral("view");
  EXPECT_EQ(SubInfo(first).Header, u"head");
  TBlock::FreeBlock(first);
  EXPECT_EQ(SubInfo(copy).Header, u"view");
  // Block 9 is the first to ask after block 3 gave up its entry, so a leftover "head" would show
  // here.
  pBlockInfo later = TBlock::BlockByNr(9);
  EXPECT_TRUE(SubInfo(later).Header.isEmpty()) << "a reused entry starts empty";
  EXPECT_EQ(SubInfo(copy).Header, u"view");
}

TEST(BlockStore, ForEachVisitsEveryAllocatedRecordAndStops) {
  Allocate(2000);
  TBlock::FreeBlock(TBlock::BlockByNr(5));
  int visited = 0;
  // The callback returns false to go on and true to stop. The freed block 5 is still visited: 2000
  // blocks and the root make 2001.
  TBlock::ForEach([&](pBlockInfo) { return ++visited, false; });
  EXPECT_EQ(visited, 2001);
  visited = 0;
  TBlock::ForEach([&](pBlockInfo b) { return ++visited, b->Nr == 1030; });
  // Numbers 0 to 1030 are visited, the one that stops the walk included.
  EXPECT_EQ(visited, 1031);
}

// Chunks after the first are cut from shared slabs: records on both sides of a slab's edge,
// written after one another, must stay apart.
TEST(BlockStore, RecordsAcrossSlabEdgesAreDistinct) {
  Allocate(70 * BlockListChunkSize);
  // All records are written before any is read back; with overlapping records a later write would
  // have spoiled an earlier number.
  TBlock::ForEach([](pBlockInfo b) { return b->TxtStart.ze = int32_t(b->Nr), false; });
  uint32_t expected = 0;
  TBlock::ForEach([&](pBlockInfo b) {
    EXPECT_EQ(b->Nr, expected);
    EXPECT_EQ(b->TxtStart.ze, int32_t(expected));
    EXPECT_EQ(TBlock::BlockByNr(expected), b);
    return ++expected, false;
  });
  EXPECT_EQ(expected, 70u * BlockListChunkSize + 1);
}

TEST(BlockStore, ContainsPosIsInclusive) {
  tBlockInfo b{};
  // The line decides before the column: {4, 0} lies inside although its column is below 4, and {2,
  // 9} lies outside although its column is above it.
  b.TxtStart = {3, 4};
  b.TxtEnde = {5, 2};
  struct {
    tSourcePos pos;
    bool inside;
  } cases[] = {{{3, 4}, true},  {{5, 2}, true},  {{4, 0}, true}, {{3, 3}, false},
               {{5, 3}, false}, {{2, 9}, false}, {{6, 0}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(TBlock::ContainsPos(c.pos, &b), c.inside) << c.pos.ze << ":" << c.pos.sp;
}

// An if of one text line with then and else parts of the given line counts.
struct IfFixture {
  // The links lead to members of this same object, so a copy of the fixture would still point into
  // the original.
  tBlockInfo If{}, Then{}, Else{}, ThenStm{}, ElseStm{};
  IfFixture(int thenLines, int elseLines) {
    If.Typ = btIf;
    If.TxtZeilen = 1;
    If.Sub = &Then;
    Then.Typ = btThen;
    Then.Prev = &If;
    Then.Next = &Else;
    Then.Sub = &ThenStm;
    Else.Typ = btElse;
    // Both parts name the if as Prev, although the else is chained behind the then part; climbing
    // from either reaches the if directly.
    Else.Prev = &If;
    Else.Sub = &ElseStm;
    ThenStm = {};
    ThenStm.Typ = btStm;
    ThenStm.TxtZeilen = thenLines;
    ThenStm.Prev = &Then;
    ElseStm.Typ = btStm;
    ElseStm.TxtZeilen = elseLines;
    ElseStm.Prev = &Else;
  }
};

TEST(BlockStore, ThenPercentRules) {
  // The result is the then part's share of both counts, fractions cut off: 3 of 4 lines give 75, 1
  // of 3 gives 33. Without lines on either side it is 50.
  struct {
    int t, e;
    bool emptyElse, emptyThen;
    int percent;
  } cases[] = {{0, 0, true, false, 50},  {3, 1, false, false, 75}, {1, 3, false, false, 25},
               {2, 0, true, false, 100}, {0, 2, false, true, 0},   {1, 2, false, false, 33}};
  for (const auto& c : cases) {
    IfFixture f(c.t, c.e);
    // ThenPercent is called here without CalcSubZeilen before it, so the counts are filled in by
    // hand.
    f.Then.SubZeilen = c.t;
    f.Else.SubZeilen = c.e;
    if (c.emptyElse) f.If.Flags.include(flEmptyElse);
    if (c.emptyThen) f.Then.Flags.include(flEmptyThen);
    EXPECT_EQ(TBlock::ThenPercent(&f.Then, &f.Else), c.percent) << c.t << "/" << c.e;
  }
}

TEST(BlockStore, CalcSubZeilenCountsTheTallerBranch) {
  IfFixture f(4, 2);
  // The if's own line and the taller branch make 1 + 4 = 5; the width is 4 * 100 / 6, cut to 66.
  EXPECT_EQ(TBlock::CalcSubZeilen(&f.If), 5);
  EXPECT_EQ(f.If.SubZeilen, 5);
  EXPECT_EQ(f.If.ThenBreite, 66);
}

// Text that ends inside an if leaves it without an else part; a view may wrap a part.
TEST(BlockStore, AMissingBranchCountsAsEmpty) {
  IfFixture f(4, 2);
  f.Then.Next = nullptr;
  EXPECT_EQ(TBlock::CalcSubZeilen(&f.If), 5);
  EXPECT_EQ(f.If.ThenBreite, 100);
  // The then part grows from 4 to 6 lines by hand, and the call hands the 2 new lines to the if,
  // which goes from 5 to 7.
  f.ThenStm.SubZeilen = 6;
  f.Then.SubZeilen = 6;
  TBlock::AddSubZeilen(&f.If, 2);
  EXPECT_EQ(f.If.SubZeilen, 7);
  f.If.Sub = &f.Else;  // the then part wrapped away
  EXPECT_EQ(TBlock::CalcSubZeilen(&f.If), 3);
  EXPECT_EQ(f.If.ThenBreite, 50);  // without a then part the else is not looked for
}

TEST(BlockStore, UserThenWidthSurvivesRecount) {
  IfFixture f(4, 2);
  // A negative ThenBreite is a width set by the user. Neither call may replace it with a computed
  // share, while the line count still follows: 1 + 7 = 8.
  f.If.ThenBreite = -120;
  TBlock::CalcSubZeilen(&f.If);
  f.ThenStm.SubZeilen = 7;
  f.Then.SubZeilen = 7;
  TBlock::AddSubZeilen(&f.If, 3);
  EXPECT_EQ(f.If.ThenBreite, -120);
  EXPECT_EQ(f.If.SubZeilen, 8);
}

TEST(BlockStore, AddSubZeilenStopsAtTheEnclosingView) {
  tBlockInfo view{}, stm{}, inner{};
  view.Typ = btSubViewFix;
  view.SubZeilen = 1;
  stm.Typ = btBegin;
  stm.Prev = &view;
  stm.SubZeilen = 4;
  inner.Typ = btStm;
  inner.Prev = &stm;
  inner.SubZeilen = 2;
  // The change climbs along Prev: inner goes from 2 to 1 and stm from 4 to 3. The view's type ends
  // the climb, so its count stays 1.
  TBlock::AddSubZeilen(&inner, -1);
  EXPECT_EQ(inner.SubZeilen, 1);
  EXPECT_EQ(stm.SubZeilen, 3);
  EXPECT_EQ(view.SubZeilen, 1);
}

TEST(BlockStore, CheckTreeReportsLinkedFreedBlocks) {
  TestKit::SetSource(QStringLiteral("program P;\nbegin\n  a;\n\n  b;\nend.\n"));
  ASSERT_FALSE(TestKit::ParseToDump().startsWith(u"error"));
  {
    TestKit::MessageCapture capture;
    CheckTree();
    EXPECT_TRUE(capture.Messages.isEmpty());
  }
  pBlockInfo victim = TBlock::BlockByNr(4);
  // The block is freed but not unlinked, so the walk from the root still reaches it.
  TBlock::FreeBlock(victim);
  TestKit::MessageCapture capture;
  CheckTree();
  ASSERT_FALSE(capture.Messages.isEmpty());
  EXPECT_EQ(capture.Messages[0], QStringLiteral("CheckSubTree-Error 4"));
}

TEST(BlockStore, CheckTreeReportsAViewCursorOnAFreedBlock) {
  TestKit::SetSource(QStringLiteral("program P;\nbegin\n  a;\n\n  b;\nend.\n"));
  ASSERT_FALSE(TestKit::ParseToDump().startsWith(u"error"));
  pBlockInfo holder = TBlock::BlockByNr(2);
  pBlockInfo freed = TBlock::NewBlock();  // in no chain: only the cursor leads to it
  TBlock::FreeBlock(freed);
  SubInfo(holder).Cursor = tCursorBlock{freed, freed};
  TestKit::MessageCapture capture;
  CheckTree();
  // The number reported is that of the block holding the cursor, not of the freed block it points
  // to.
  EXPECT_EQ(capture.Messages, QStringList{QStringLiteral("CheckSubTree-Error 2")});
}

TEST(BlockStore, TypNamesFollowTheEnumeration) {
  EXPECT_EQ(TBlock::TypName(btNil), u"btNil");
  EXPECT_EQ(TBlock::TypName(btProc), u"btProc");
  EXPECT_EQ(TBlock::TypName(btClose), u"btClose");
}

TEST(Flags, SetsAreOneByteBitSets) {
  tBlockFlagSet s = flCompound;
  s.include(flEmptyElse);
  // 33 is 32 + 1, one bit for each of the two flags.
  EXPECT_EQ(s.Bits, 33);
  s.exclude(flEmptyElse);
  EXPECT_TRUE(s.has(flCompound));
  static_assert(sizeof(tBlockFlagSet) == 1 && sizeof(tBlockFlagSetRun) == 1);
}

TEST(FatalMessages, FormatSubstitutesTheArgument) {
  EXPECT_EQ(FormatFatal(errNotSupported, QString()), u"not supported");
  EXPECT_EQ(FormatFatal(errFileNotFound, QStringLiteral("x.pas")), u"File \"x.pas\" not found");
  // Only the ending is compared, which holds the argument after its line of labels.
  EXPECT_TRUE(FormatFatal(errParser, QStringLiteral("1 / 2 / 0 / btBegin"))
                  .endsWith(u"\r\nLine / Row / ClassNesting / Block  =  1 / 2 / 0 / btBegin"));
}

}  // namespace
