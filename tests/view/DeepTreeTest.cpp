// A tree at the nesting limit, on a thread with a quarter of the main thread's 8 MB stack:
// the layout pass, the hit test, sub views and the tree check stay within that budget, also
// in the sanitized build, whose frames are large.
#include "ViewFixture.h"

#include "model/uDiagnose.h"

#include <QThread>
#include <functional>
#include <memory>

namespace {

using namespace TViewer;

constexpr uint32_t StackBudget = 2 << 20;

void OnBudgetStack(const std::function<void()>& Work) {
  const std::unique_ptr<QThread> thread(QThread::create(Work));
  thread->setStackSize(StackBudget);
  thread->start();
  thread->wait();
}

pBlockInfo DeepestBlock() {
  const pBlockInfo root = TBlock::BlockByNr(0);
  pBlockInfo deepest = root;
  TBlock::ForSubTree(root, [&deepest](pBlockInfo P, int32_t) {
    if (P->Level > deepest->Level) deepest = P;
  });
  return deepest;
}

// Begins and braces never fold, however narrow, so the layout pass goes all the way down.
TEST_F(ViewTest, ATreeAtTheNestingLimitIsPaintedHitAndFoldedWithinAQuarterOfTheStack) {
  for (const tLanguage lang : {lgPascal, lgC}) {
    SCOPED_TRACE(lang == lgC ? "C" : "Pascal");
    TestKit::MessageCapture capture;
    OnBudgetStack([lang] {
      TestKit::SetSource(TestKit::NestedBlocks(lang, MaxLevel), lang);
      ParseSourceOrThrow();
      Reset();
      int32_t scroll = 0;
      if (lang == lgC) EnterView(B(1), scroll);  // the function's own view
      PaintOrThrow(900);
      const pBlockInfo deep = DeepestBlock();
      ASSERT_EQ(deep->Level, MaxLevel);
      ASSERT_TRUE(deep->FlagsRun.has(flVisible));
      EXPECT_EQ(BlockAt(Rect(deep).Left + 1, Rect(deep).Top + 1), deep);
      tCursorBlock range{deep->Prev, deep->Prev};
      SubViewCreate(range, btSubViewFix);
      const pBlockInfo view = range.pStart;
      EnterView(view, scroll);
      PaintOrThrow(900);
      LeaveView(scroll);
      PaintOrThrow(900);
      EXPECT_EQ(BlockAt(Rect(view).Left + 1, Rect(view).Top + 1), view) << "drawn folded";
    });
    EXPECT_TRUE(capture.Messages.isEmpty()) << capture.Messages.join(u' ').toStdString();
  }
}

}  // namespace
