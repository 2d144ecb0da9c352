// uBlock: the block store and the tree builder.
//
// The store hands out records from chunks of 1024 that never move, numbered in creation
// order (the number is what the side file remembers), and is cleared as a whole before
// each parse. Beside the records it keeps the view fields of the blocks that use them
// (SubInfo), dropped with their block and with the tree, and the layout's rectangles (Rect)
// in chunks of their own, made when the layout first reaches a chunk's blocks. The walks
// take callables so that callers keep their state in closures.
//
// The builder turns the stream of found kinds that a parser reports into the tree: it
// decides which open blocks end, where the new block goes and how statements group.
// Structural failures (closing the root, nesting beyond what a record can count) throw
// EStructure; the parser reports them with its position.
#pragma once

#include "model/uGlobalData.h"

#include <algorithm>
#include <array>
#include <stdexcept>

using tBlockListChunk = std::array<tBlockInfo, BlockListChunkSize>;

namespace TBlock {

// A zero record under the next number.
inline pBlockInfo NewBlock();
void FreeBlock(pBlockInfo B);
// To becomes a copy of From's record, view fields and rectangle, under its own number.
void TakeOverRecord(pBlockInfo To, const tBlockInfo* From);
void NewTree();
// Drops every record, view field and rectangle; a new tree follows.
void Clear();

// Number of records allocated since the last NewTree (0 before the first tree).
uint32_t Count();

// Calls Pred for every allocated record in number order until it returns true.
template <typename Pred>
void ForEach(Pred&& pred);

// Calls Proc for Range.pStart and each following sibling up to Range.pEnde. The next
// sibling is read after the call, so Proc may free the block it is given.
template <typename Proc>
void ForRange(const tCursorBlock& Range, Proc&& proc) {
  pBlockInfo P = Range.pStart;
  pBlockInfo next = P->Next;
  proc(P);
  while (P != Range.pEnde) {
    P = next;
    next = P->Next;
    proc(P);
  }
}

// Calls Visit(B, Depth) for Root and every block linked below it in tree order (a block
// before its children, its children before its next sibling), Depth 0 for Root. Only Sub
// and Next are followed, with a stack of its own: however deep the tree, the walk needs no
// more of the thread's stack, and a defective Prev (what the tree check looks for) cannot
// lead it astray. Root may be nil.
template <typename Visit>
void ForSubTree(pBlockInfo Root, Visit&& visit) {
  std::vector<pBlockInfo> resume;  // per open level: the sibling to go on with
  pBlockInfo B = Root;
  while (B) {
    visit(B, int32_t(resume.size()));
    if (B->Sub) {
      resume.push_back(B == Root ? nullptr : B->Next);
      B = B->Sub;
      continue;
    }
    B = B == Root ? nullptr : B->Next;
    while (!B && !resume.empty()) {
      B = resume.back();
      resume.pop_back();
    }
  }
}

// nil for a number that was never allocated.
pBlockInfo BlockByNr(uint32_t Nr);
QString TypName(tBlockTyp Typ);
pBlockInfo LastSub(pBlockInfo B);
// Then enters as a child of an if; it leaves as the first btThen from there on, Else as the
// first btElse after it. Either is nil where the if lacks that part: text that ends inside
// the if, or a view that wrapped the part. A missing part counts as empty.
void FindThenElse(pBlockInfo& Then, pBlockInfo& Else);
int32_t ThenPercent(pBlockInfo Then, pBlockInfo Else);
bool ContainsPos(const tSourcePos& Pos, pBlockInfo B);
pBlockInfo SearchBlockByTextPos(const tSourcePos& Pos);
int32_t CalcSubZeilen(pBlockInfo First);
void AddSubZeilen(pBlockInfo B, int32_t Delta);

// Store internals that the templates and accessors here need.
namespace detail {
extern std::vector<tBlockListChunk*> Chunks;
extern uint32_t Allocated;      // records handed out since the last NewTree or Clear
extern tBlockInfo* FreeRecord;  // the next record of the current chunk
extern tBlockInfo* ChunkEnd;    // the end of the current chunk
// Enters the next chunk and returns B, the record that filled the last one.
tBlockInfo* EnterNextChunkAfter(tBlockInfo* B);
using tRectChunk = std::array<TRect, BlockListChunkSize>;
extern std::vector<tRectChunk*> RectChunks;  // by chunk number; nil where no block has one
TRect& NewRect(const tBlockInfo* B);
}  // namespace detail

// A parse makes a record for every few characters: handing one out is a bump of the pointer
// into the current chunk, and the record is cleared by one fill on a line the caller writes
// next anyway. The current chunk always has room: the next one is entered once a record
// fills it (KeepRoom), which a caller that writes the record first may leave to its end, so
// that its common path makes no call.
inline pBlockInfo TakeRecord() {
  using namespace detail;
  const pBlockInfo B = FreeRecord++;
  *B = tBlockInfo{};
  B->Nr = Allocated++;
  return B;
}
// Returns B, the record taken last, after entering the next chunk where B filled its own.
inline pBlockInfo KeepRoom(pBlockInfo B) {
  using namespace detail;
  if (FreeRecord == ChunkEnd) [[unlikely]]
    return EnterNextChunkAfter(B);
  return B;
}
inline pBlockInfo NewBlock() { return KeepRoom(TakeRecord()); }

template <typename Pred>
void ForEach(Pred&& pred) {
  using namespace detail;
  for (uint32_t first = 0; first < Allocated; first += BlockListChunkSize) {
    tBlockListChunk& chunk = *Chunks[first / BlockListChunkSize];
    const uint32_t count = std::min<uint32_t>(Allocated - first, BlockListChunkSize);
    for (uint32_t i = 0; i < count; ++i)
      if (pred(&chunk[i])) return;
  }
}

}  // namespace TBlock

// The view fields of V (scroll position, cursor, header), empty on first use. Freeing V or
// clearing the store drops them; until then the reference stays valid.
tSubInfo& SubInfo(pBlockInfo V);
// The view fields of B if it has any, without making them: nil for most blocks.
const tSubInfo* FindSubInfo(const tBlockInfo* B);

// Where the layout last placed B (zero before it did), until the store is cleared. B is a
// record of the store: the rectangle belongs to its number.
inline TRect& Rect(const tBlockInfo* B) {
  using namespace TBlock::detail;
  const uint32_t c = B->Nr / BlockListChunkSize;
  if (c < RectChunks.size() && RectChunks[c]) [[likely]]
    return (*RectChunks[c])[B->Nr % BlockListChunkSize];
  return NewRect(B);
}

// ---- Tree builder -------------------------------------------------------------------

// The deepest Level a block may have. Real code nests else-if chains a few hundred deep;
// every walk over the tree is iterative or stays well within a thread's stack at this depth.
constexpr int MaxLevel = 4096;

// A source structure the builder cannot place; the parser turns it into its error. The
// text is the reason as a user can follow it: what was found where, and what was open.
class EStructure : public std::runtime_error {
 public:
  explicit EStructure(const QString& Reason) : std::runtime_error(Reason.toStdString()) {}
};

// The builder's state, valid during one parse.
struct tBuilder {
  // Shared with the parsers, which read the first two and keep the others up to date.
  pBlockInfo CurBlock = nullptr;   // the block after or under which the next block goes
  pBlockInfo LastBlock = nullptr;  // the block appended last
  tSourcePos ScanPos;              // last character of the last token processed
  bool StmFound = false;           // text was processed after the last btDummy

  // The child chain of the block being appended to usually ends at the block that the last
  // close left; remembering it keeps appending constant-time for parents with many children.
  pBlockInfo LastClosed = nullptr;
  // For the reason of a structure failure: the found kind being placed, where it starts and
  // the block that was current before it; the last block below the root that a close ended
  // (one that holds others), with the position of the kind that did.
  tBlockTyp FoundKind = btNil;
  tSourcePos FoundAt;
  pBlockInfo OpenBefore = nullptr;
  pBlockInfo TopClosed = nullptr;
  tSourcePos TopClosedAt;
  // The first end read as the final end of a unit, and that unit: one that comes early (the
  // end of a type body the parser did not see open) ends the unit's structure there.
  pBlockInfo UnitEnded = nullptr;
  tSourcePos UnitEndAt;
};
extern tBuilder Builder;

// Starts the builder afresh on a new tree whose root is Root (TBlock::NewTree does).
void StartBuilder(pBlockInfo Root);

void FoundTyp(tBlockTyp Typ, int32_t ze, int32_t sp);
// FoundTyp, and the block it made gets the flag F. A waiting statement start that takes the
// kind instead is no block of this report, and flagging it is a structure failure.
void FoundTypWith(tBlockTyp Typ, int32_t ze, int32_t sp, tBlockFlags F);
void CloseBlock();
