// The tree builder driven by found kinds directly, for the cases a parse rarely reaches.
#include "TestKit.h"

#include "model/uBlock.h"

#include <gtest/gtest.h>

namespace {

// Gives a test its own source and a fresh tree, so tests can feed found kinds without a scanner.
// The default text matters where a header is read from it: row 0 yields "procedure P;".
void NewParse(const QString& Text = QStringLiteral("procedure P;\nbegin\nend;")) {
  TestKit::SetSource(Text);
  TBlock::Clear();
  TBlock::NewTree();  // starts the builder afresh
}

TEST(Builder, InvalidFoundKindsShowAMessageAndChangeNothing) {
  for (tBlockTyp t : {btNil, btFree, btSubViewAuto, btMain, btExceptElse, btDblPoint}) {
    SCOPED_TRACE(TBlock::TypName(t).toStdString());
    NewParse();
    // Opens a placeholder first, so that the comparisons below have a current and a last block
    // beyond the bare root.
    FoundTyp(btDummy, 0, 0);
    const pBlockInfo cur = Builder.CurBlock, last = Builder.LastBlock;
    const uint32_t count = TBlock::Count();
    TestKit::MessageCapture messages;
    FoundTyp(t, 1, 0);
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Error in Found-Type ")});
    EXPECT_EQ(TBlock::Count(), count);
    EXPECT_EQ(Builder.CurBlock, cur);
    EXPECT_EQ(Builder.LastBlock, last);
    EXPECT_EQ(last->Typ, btDummy);
  }
}

TEST(Builder, SemicolonAtRootLevelStopsAtTheRoot) {
  NewParse();
  // The first semicolon closes this statement and returns to block 0, the root. The second finds
  // nothing left to close and has to stay there.
  FoundTyp(btStm, 0, 0);
  FoundTyp(btSemi, 0, 5);
  EXPECT_EQ(Builder.CurBlock, TBlock::BlockByNr(0));
  FoundTyp(btSemi, 0, 6);
  EXPECT_EQ(Builder.CurBlock, TBlock::BlockByNr(0));
}

TEST(Builder, ClosingTheRootIsAStructureFailure) {
  NewParse();
  EXPECT_THROW(CloseBlock(), EStructure);
  EXPECT_THROW(FoundTyp(btEnd, 0, 0), EStructure) << "an end with nothing open";
}

TEST(Builder, AWaitingPlaceholderTakesTheNextKind) {
  NewParse();
  FoundTyp(btDummy, 0, 0);
  const pBlockInfo placeholder = Builder.LastBlock;
  ASSERT_EQ(placeholder->Typ, btDummy);
  Builder.StmFound = false;  // no text followed it
  const uint32_t count = TBlock::Count();
  FoundTyp(btIf, 0, 0);
  // The waiting record is retyped in place, so pointers to it stay valid and the count does not
  // move.
  EXPECT_EQ(TBlock::Count(), count) << "no record is added";
  EXPECT_EQ(Builder.CurBlock, placeholder);
  EXPECT_EQ(placeholder->Typ, btIf);

  // A kind that needs a flag on a block that was not created is a structure failure.
  NewParse();
  FoundTyp(btDummy, 0, 0);
  Builder.StmFound = false;
  EXPECT_THROW(FoundTyp(btBegin, 0, 0), EStructure);
}

TEST(Builder, APlaceholderLeftBehindByACloseBecomesAStatement) {
  NewParse(QStringLiteral("begin\n  a; // c\n\n$x\nend"));
  FoundTyp(btBegin, 0, 0);
  const pBlockInfo begin = Builder.CurBlock;
  Builder.ScanPos = {0, 4};
  FoundTyp(btDummy, 1, 2);
  const pBlockInfo first = Builder.LastBlock;
  // With no scanner running, the test moves the scan position by hand. {1, 3} is the semicolon
  // behind "a", and the closed statement takes it as its TxtEnde.
  Builder.ScanPos = {1, 3};
  FoundTyp(btSemi, 1, 3);
  ASSERT_EQ(Builder.CurBlock, begin);
  Builder.StmFound = false;  // as a line comment behind the statement leaves it
  // The current block is now the begin while the last block is still the placeholder. Retyping the
  // current block here would turn the begin into something else.
  FoundTyp(btDummy, 3, 0);
  EXPECT_EQ(begin->Typ, btBegin) << "the enclosing block keeps its kind";
  EXPECT_EQ(first->Typ, btStm);
  EXPECT_EQ(first->TxtEnde, (tSourcePos{1, 3}));
  EXPECT_EQ(Builder.LastBlock->Typ, btDummy);
  // Prev leads to the enclosing block, although a sibling stands before this one; the sibling link
  // is the Next of the first statement.
  EXPECT_EQ(Builder.LastBlock->Prev, begin);
  EXPECT_EQ(first->Next, Builder.LastBlock);
}

TEST(Builder, BeginDirectlyAfterBeginIsMarked) {
  NewParse();
  FoundTyp(btBegin, 0, 0);
  const pBlockInfo outer = Builder.LastBlock;
  FoundTyp(btBegin, 1, 0);
  // The mark goes on the earlier begin, at the moment the second one arrives.
  EXPECT_TRUE(outer->Flags.has(flDoubleBegin));
  EXPECT_FALSE(Builder.LastBlock->Flags.has(flDoubleBegin));
  EXPECT_TRUE(Builder.LastBlock->Flags.has(flCompound));
  FoundTyp(btStm, 2, 0);
  FoundTyp(btBegin, 3, 0);
  EXPECT_FALSE(Builder.LastBlock->Flags.has(flDoubleBegin)) << "only a begin right after a begin";
}

TEST(Builder, ProcedureGetsItsSubViewOnlyAfterBlockTwo) {
  struct {
    int Before;  // statements appended before the procedure: LastBlock.Nr
    bool View;
  } const cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Before);
    NewParse();
    // Each statement adds one record and the root has number 0, so LastBlock->Nr equals Before
    // when the procedure comes.
    for (int i = 0; i < c.Before; ++i) FoundTyp(btStm, 0, 0);
    ASSERT_EQ(Builder.LastBlock->Nr, uint32_t(c.Before));
    FoundTyp(btProc, 0, 0);
    ASSERT_EQ(Builder.CurBlock->Typ, btProc);
    EXPECT_TRUE(Builder.CurBlock->Flags.has(flCompound));
    // From Nr 3 on, a fixed view stands between the procedure and its surroundings, so it is found
    // as the procedure's parent. With Nr 2 the parent is not such a view.
    const pBlockInfo parent = Builder.CurBlock->Prev;
    EXPECT_EQ(parent->Typ == btSubViewFix, c.View);
    if (c.View) {
      EXPECT_TRUE(parent->Flags.has(fl_AutoSubFix));
      EXPECT_EQ(SubInfo(parent).Header, u"procedure P;") << "the header is set at once";
    }
  }
}

TEST(Builder, IfClosedWithoutElseGetsAnEmptyElse) {
  NewParse(QStringLiteral("if a then\n  b;"));
  FoundTyp(btBegin, 0, 0);
  FoundTyp(btIf, 0, 0);
  const pBlockInfo ifBlock = Builder.LastBlock;
  Builder.ScanPos = {0, 3};
  FoundTyp(btThen, 0, 5);
  FoundTyp(btDummy, 1, 2);
  Builder.ScanPos = {1, 3};
  Builder.StmFound = true;
  // One semicolon closes the statement, the then and the if, which leaves the begin current. The
  // else is added on the way, starting at the scan position {1, 3}.
  FoundTyp(btSemi, 1, 3);
  EXPECT_TRUE(ifBlock->Flags.has(flEmptyElse));
  const pBlockInfo elseBlock = TBlock::LastSub(ifBlock);
  EXPECT_EQ(elseBlock->Typ, btElse);
  EXPECT_EQ(elseBlock->TxtStart, (tSourcePos{1, 3})) << "placed at the end of the text so far";
  EXPECT_EQ(Builder.CurBlock->Typ, btBegin);
}

}  // namespace
