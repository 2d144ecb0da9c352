#include "model/uBlock.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <deque>

namespace TBlock {
namespace detail {
static tBlockListChunk FirstChunk;
std::vector<tBlockListChunk*> Chunks{&FirstChunk};
uint32_t Allocated = 0;
tBlockInfo* FreeRecord = FirstChunk.data();
tBlockInfo* ChunkEnd = FirstChunk.data() + BlockListChunkSize;
std::vector<tRectChunk*> RectChunks;
}  // namespace detail

using namespace detail;

// The view fields, in the order they were made; a record holds the index of its own. A deque,
// so that a reference stays valid while others are made; a freed block's entry is reused.
// Clearing the store keeps the entries: the next tree's views take them over in turn, and
// their headers are written into the buffers the last tree's left.
static std::deque<tSubInfo> SubInfos;
static uint32_t SubInfosUsed = 0;  // entries [0, SubInfosUsed) belong to this tree
static std::vector<uint32_t> FreeSubInfos;
constexpr uint32_t MaxSubInfos = (1u << 24) - 1;

// Rectangles come zeroed by the allocator, plain data whose zero bytes are values.
static tRectChunk* NewRectChunk() {
  void* chunk = std::calloc(1, sizeof(tRectChunk));
  if (!chunk) throw std::bad_alloc();
  return static_cast<tRectChunk*>(chunk);
}

// Record chunks are cut from slabs of one large page, since a large tree's records are
// tens of megabytes. They are written only as records are handed out: fresh pages stay
// untouched until then, and a chunk used by an earlier tree needs no pass of its own to
// clear it.
static_assert(LargePages::PageBytes % sizeof(tBlockListChunk) == 0);
static std::vector<void*> Slabs;
static size_t ChunksCutFromSlabs = 0;

static tBlockListChunk* NewRecordChunk() {
  constexpr size_t perSlab = LargePages::PageBytes / sizeof(tBlockListChunk);
  if (ChunksCutFromSlabs % perSlab == 0) {
    Slabs.reserve(Slabs.size() + 1);
    Slabs.push_back(LargePages::Allocate(LargePages::PageBytes));
  }
  return static_cast<tBlockListChunk*>(Slabs.back()) + ChunksCutFromSlabs++ % perSlab;
}

static void FreeRectChunks() {
  for (tRectChunk* chunk : RectChunks) std::free(chunk);
  RectChunks.clear();
}

// Dynamically allocated record chunks live until the program ends; they are reused by every
// parse. Rectangles are made again by the layout of each tree.
static struct ChunkOwner {
  ~ChunkOwner() {
    Chunks.clear();
    for (void* slab : Slabs) LargePages::Free(slab, LargePages::PageBytes);
    FreeRectChunks();
  }
} chunkOwner;

TRect& detail::NewRect(const tBlockInfo* B) {
  const uint32_t c = B->Nr / BlockListChunkSize;
  if (c >= RectChunks.size()) RectChunks.resize(c + 1);
  if (!RectChunks[c]) RectChunks[c] = NewRectChunk();
  return (*RectChunks[c])[B->Nr % BlockListChunkSize];
}

// The chunk where the next record goes, at the start of the store or after a full chunk.
static void EnterChunk(size_t Index) {
  if (Index >= Chunks.size()) Chunks.push_back(NewRecordChunk());
  FreeRecord = Chunks[Index]->data();
  ChunkEnd = FreeRecord + BlockListChunkSize;
}

tBlockInfo* detail::EnterNextChunkAfter(tBlockInfo* B) {
  EnterChunk(Allocated / BlockListChunkSize);
  return B;
}

// Numbers start again at 0 in the first chunk.
static void Restart() {
  Allocated = 0;
  EnterChunk(0);
}

void FreeBlock(pBlockInfo B) {
  B->Typ = btFree;
  B->Level = 0;
  if (B->SubInfoSlot) {
    SubInfos[B->SubInfoSlot - 1] = tSubInfo{};
    FreeSubInfos.push_back(B->SubInfoSlot - 1);
    B->SubInfoSlot = 0;
  }
}

void NewTree() {
  Restart();
  pBlockInfo R = NewBlock();
  R->Typ = btMain;
  R->Flags = flCompound;
  R->FlagsRun = flVisible;
  StartBuilder(R);
}

void Clear() {
  Restart();
  SubInfosUsed = 0;
  FreeSubInfos.clear();
  FreeRectChunks();
}

uint32_t Count() { return Allocated; }

pBlockInfo BlockByNr(uint32_t Nr) {
  if (Nr >= Allocated) return nullptr;
  return &(*Chunks[Nr / BlockListChunkSize])[Nr % BlockListChunkSize];
}

QString TypName(tBlockTyp Typ) {
  static const char* const names[] = {
      "btNil",  "btFree",    "btSubViewFix", "btSubViewAuto", "btSubViewTmp", "btClass",
      "btMain", "btUnit",    "btProc",       "btInitial",     "btFinal",      "btBegin",
      "btAsm",  "btTry",     "btExcept",     "btFinally",     "btOn",         "btExceptElse",
      "btStm",  "btDummy",   "btDummyAbs",   "btComment",     "btIf",         "btThen",
      "btElse", "btFor",     "btWhile",      "btWith",        "btRepeat",     "btUntil",
      "btCase", "btCaseSel", "btCaseElse",   "btDblPoint",    "btCaseStm",    "btCaseEnd",
      "btEnd",  "btSemi",    "btClose"};
  static_assert(std::size(names) == BlockTypCount);
  return Typ < BlockTypCount ? QString::fromLatin1(names[Typ]) : QString::number(int(Typ));
}

pBlockInfo LastSub(pBlockInfo B) {
  pBlockInfo P = B->Sub;
  while (P->Next) P = P->Next;
  return P;
}

void FindThenElse(pBlockInfo& Then, pBlockInfo& Else) {
  while (Then && Then->Typ != btThen) Then = Then->Next;
  Else = Then ? Then->Next : nullptr;
  while (Else && Else->Typ != btElse) Else = Else->Next;
}

// A part that is missing counts as an empty one.
static int32_t PartLines(pBlockInfo Part) { return Part ? Part->SubZeilen : 0; }

int32_t ThenPercent(pBlockInfo Then, pBlockInfo Else) {
  const int32_t T = PartLines(Then);
  const int32_t E = PartLines(Else);
  if (T == E) return 50;
  const pBlockInfo If = Else ? Else->Prev : Then->Prev;  // T != E: one of them exists
  if (If->Flags.has(flEmptyElse)) return 100;
  if (Then && Then->Flags.has(flEmptyThen)) return 0;
  return int32_t(int64_t(T) * 100 / (int64_t(T) + E));
}

bool ContainsPos(const tSourcePos& Pos, pBlockInfo B) {
  if (Pos.ze < B->TxtStart.ze || Pos.ze > B->TxtEnde.ze) return false;
  if (Pos.ze == B->TxtStart.ze && Pos.sp < B->TxtStart.sp) return false;
  if (Pos.ze == B->TxtEnde.ze && Pos.sp > B->TxtEnde.sp) return false;
  return true;
}

pBlockInfo SearchBlockByTextPos(const tSourcePos& Pos) {
  pBlockInfo found = nullptr;
  ForEach([&](pBlockInfo B) {
    if (!ContainsPos(Pos, B)) return false;
    found = B;
    return true;
  });
  return found;
}

// The walk over a parse's tree is bound by memory. The tree lies in the store nearly in
// creation order, so the records a few ahead of the one summed are fetched meanwhile; a
// prefetch past a chunk's end touches nothing.
static void FetchAhead(const tBlockInfo* B) {
  constexpr uintptr_t Ahead = 8 * sizeof(tBlockInfo);
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(B) + Ahead), 1);
}

int32_t CalcSubZeilen(pBlockInfo First) {
  int32_t Sum = 0;
  for (pBlockInfo B = First; B; B = B->Next) {
    FetchAhead(B);
    if (IsSubViewTyp(B->Typ)) {
      B->SubZeilen = 1;
      if (B->Sub) CalcSubZeilen(B->Sub);
    } else {
      B->SubZeilen = B->TxtZeilen;
      if (B->Sub) B->SubZeilen += CalcSubZeilen(B->Sub);
      if (B->Typ == btIf) {
        pBlockInfo Then = B->Sub;
        pBlockInfo Else = nullptr;
        FindThenElse(Then, Else);
        B->SubZeilen -= std::min(PartLines(Then), PartLines(Else));
        if (B->ThenBreite >= 0) B->ThenBreite = ThenPercent(Then, Else);
      }
    }
    Sum += B->SubZeilen;
  }
  return Sum;
}

void AddSubZeilen(pBlockInfo B, int32_t Delta) {
  for (pBlockInfo P = B; P; P = P->Prev) {
    if (IsSubViewTyp(P->Typ) || P->Typ == btMain) return;
    if (P->Typ == btIf) {
      const int32_t Old = P->SubZeilen;
      pBlockInfo Then = P->Sub;
      pBlockInfo Else = nullptr;
      FindThenElse(Then, Else);
      P->SubZeilen = P->TxtZeilen + std::max(PartLines(Then), PartLines(Else));
      if (P->ThenBreite >= 0) P->ThenBreite = ThenPercent(Then, Else);
      Delta = P->SubZeilen - Old;
    } else {
      P->SubZeilen += Delta;
    }
  }
}

}  // namespace TBlock

tSubInfo& SubInfo(pBlockInfo V) {
  using namespace TBlock;
  if (V->SubInfoSlot) return SubInfos[V->SubInfoSlot - 1];
  uint32_t index;
  if (!FreeSubInfos.empty()) {
    index = FreeSubInfos.back();
    FreeSubInfos.pop_back();
  } else {
    if (SubInfosUsed >= MaxSubInfos) throw std::length_error("too many views");
    index = SubInfosUsed++;
    if (index < SubInfos.size()) {
      tSubInfo& fields = SubInfos[index];
      fields.ScrollPos = 0;
      fields.Cursor = {};
      fields.Header.resize(0);  // keeps its buffer
    } else {
      SubInfos.emplace_back();
    }
  }
  V->SubInfoSlot = index + 1;
  return SubInfos[index];
}

const tSubInfo* FindSubInfo(const tBlockInfo* B) {
  return B->SubInfoSlot ? &TBlock::SubInfos[B->SubInfoSlot - 1] : nullptr;
}

void TBlock::TakeOverRecord(pBlockInfo To, const tBlockInfo* From) {
  const uint32_t nr = To->Nr;
  const uint32_t slot = To->SubInfoSlot;
  *To = *From;
  To->Nr = nr;
  To->SubInfoSlot = slot;
  if (const tSubInfo* fields = FindSubInfo(From)) SubInfo(To) = *fields;
  Rect(To) = Rect(From);
}
