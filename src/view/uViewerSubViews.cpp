// Sub views and the view state: folding and unfolding ranges, moving between views,
// selecting with the mouse, and keeping the cursor on drawn blocks across paints.
#include "model/uBlock.h"
#include "view/uViewer.h"

tViewState ViewState;

namespace TViewer {

bool IsViewRecord(pBlockInfo B) { return IsSubViewTyp(B->Typ) || B->Typ == btMain; }

bool IsPassingView(pBlockInfo B) { return B->Typ == btSubViewAuto || B->Typ == btSubViewTmp; }

pBlockInfo EnclosingView(pBlockInfo B) {
  pBlockInfo P = B->Prev;
  while (P && !IsViewRecord(P)) P = P->Prev;
  return P;
}

bool Reaches(pBlockInfo From, pBlockInfo To) {
  for (pBlockInfo P = From; P; P = P->Next)
    if (P == To) return true;
  return false;
}

// The link in the parent's chain that points at B: the parent's Sub or a sibling's Next.
static pBlockInfo* LinkTo(pBlockInfo B) {
  pBlockInfo* link = &B->Prev->Sub;
  while (*link != B) link = &(*link)->Next;
  return link;
}

void Reset() {
  ViewState.Cursor = tCursorBlock{};
  ViewState.ActView = TBlock::BlockByNr(0);
  if (ViewState.ActView) SubInfo(ViewState.ActView).Header = QStringLiteral("main");
}

void SubViewCreate(tCursorBlock& Range, tBlockTyp Typ) {
  pBlockInfo* link = LinkTo(Range.pStart);
  pBlockInfo V = TBlock::NewBlock();
  // The view takes over all of the first block's record, its view fields and place included.
  TBlock::TakeOverRecord(V, Range.pStart);
  *link = V;
  V->Typ = Typ;
  V->Next = Range.pEnde->Next;
  V->Sub = Range.pStart;
  V->TxtZeilen = 1;
  V->SubZeilen = 1;
  Range.pEnde->Next = nullptr;
  int32_t folded = 0;
  TBlock::ForRange(Range, [&](pBlockInfo B) {
    B->Prev = V;
    folded += B->SubZeilen;
  });
  if (Typ != btSubViewTmp) TBlock::AddSubZeilen(V->Prev, 1 - folded);
  Range = tCursorBlock{V, V};
  SetHeader(V);
}

// Puts V's blocks back in its place and frees V; returns the unwrapped range.
static tCursorBlock Unwrap(pBlockInfo V) {
  pBlockInfo* link = LinkTo(V);
  if (!V->Sub) {  // a view never made by SubViewCreate may be empty
    *link = V->Next;
    TBlock::FreeBlock(V);
    return tCursorBlock{};
  }
  pBlockInfo Last = TBlock::LastSub(V);
  const tCursorBlock range{V->Sub, Last};
  Last->Next = V->Next;
  *link = V->Sub;
  int32_t unfolded = 0;
  TBlock::ForRange(range, [&](pBlockInfo B) {
    B->Prev = V->Prev;
    unfolded += B->SubZeilen;
  });
  if (V->Typ != btSubViewTmp) TBlock::AddSubZeilen(V->Prev, unfolded - 1);
  TBlock::FreeBlock(V);
  return range;
}

void SubViewDestroy(pBlockInfo V) {
  const tCursorBlock range = Unwrap(V);
  ViewState.Cursor = range;
}

void SubViewDissolve(pBlockInfo V) { Unwrap(V); }

bool UnwrapCursor(tCursorBlock& Range) {
  if (!Range.pStart || !(IsPassingView(Range.pStart) || IsPassingView(Range.pEnde))) return false;
  while (IsPassingView(Range.pStart) && Range.pStart->Sub) Range.pStart = Range.pStart->Sub;
  while (IsPassingView(Range.pEnde) && Range.pEnde->Sub) Range.pEnde = TBlock::LastSub(Range.pEnde);
  return true;
}

pBlockInfo ParentView() { return ViewState.ActView ? EnclosingView(ViewState.ActView) : nullptr; }

void EnterView(pBlockInfo V, int32_t& ScrollPos) {
  if (ViewState.ActView) SubInfo(ViewState.ActView).ScrollPos = ScrollPos;
  ViewState.ActView = V;
  const tSubInfo& entered = SubInfo(V);
  ViewState.Cursor = entered.Cursor;
  ScrollPos = entered.ScrollPos;
}

void LeaveView(int32_t& ScrollPos) {
  pBlockInfo parent = ParentView();
  if (!parent) return;
  if (ViewState.ActView->Typ == btSubViewFix || ViewState.ActView->Typ == btMain) {
    tSubInfo& left = SubInfo(ViewState.ActView);
    left.Cursor = ViewState.Cursor;
    UnwrapCursor(left.Cursor);
    left.ScrollPos = ScrollPos;
  }
  ViewState.Cursor = tCursorBlock{ViewState.ActView, ViewState.ActView};
  ViewState.ActView = parent;
  ScrollPos = SubInfo(ViewState.ActView).ScrollPos;
}

void ResetVisible(pBlockInfo First) {
  for (pBlockInfo B = First; B; B = B->Next) {
    B->FlagsRun.exclude(flVisible);
    if (B->Sub) ResetVisible(B->Sub);
    // The recursion left no passing view among B's children, so after dissolving B the
    // walk goes on behind its last former child.
    if (IsPassingView(B) && B->Sub) {
      pBlockInfo Last = TBlock::LastSub(B);
      SubViewDissolve(B);
      B = Last;
    }
  }
}

// The nearest drawn block from B upwards; nil when none below the current view was drawn.
static pBlockInfo DrawnAncestor(pBlockInfo B) {
  while (B && B != ViewState.ActView && !B->FlagsRun.has(flVisible)) B = B->Prev;
  return B && B != ViewState.ActView ? B : nullptr;
}

void FixCursor(tCursorBlock& Range) {
  if (!Range.pStart) return;
  Range.pStart = DrawnAncestor(Range.pStart);
  Range.pEnde = DrawnAncestor(Range.pEnde);
  if (!Range.pStart || !Range.pEnde) Range = tCursorBlock{};
}

// The first sibling after B of kind Typ, or nil.
static pBlockInfo FollowingOfKind(pBlockInfo B, tBlockTyp Typ) {
  for (pBlockInfo P = B->Next; P; P = P->Next)
    if (P->Typ == Typ) return P;
  return nullptr;
}

// The last sibling before B of kind Typ, or nil.
static pBlockInfo PrecedingOfKind(pBlockInfo B, tBlockTyp Typ) {
  pBlockInfo found = nullptr;
  for (pBlockInfo P = B->Prev->Sub; P && P != B; P = P->Next)
    if (P->Typ == Typ) found = P;
  return found;
}

void SelectAt(int32_t X, int32_t Y) {
  pBlockInfo B = BlockAt(X, Y);
  tCursorBlock& Cursor = ViewState.Cursor;
  Cursor = tCursorBlock{B, B};
  if (!B) return;
  switch (B->Typ) {
    case btBegin:
      if (pBlockInfo E = FollowingOfKind(B, btEnd)) Cursor.pEnde = E;
      break;
    case btRepeat:
      if (pBlockInfo U = FollowingOfKind(B, btUntil)) Cursor.pEnde = U;
      break;
    case btUntil:
      if (pBlockInfo R = PrecedingOfKind(B, btRepeat)) Cursor.pStart = R;
      break;
    case btEnd:
      if (pBlockInfo S = PrecedingOfKind(B, btBegin)) Cursor.pStart = S;
      break;
    default:
      break;
  }
}

void ExtendTo(int32_t X, int32_t Y) {
  pBlockInfo B = BlockAt(X, Y);
  if (!B) return;
  tCursorBlock& Cursor = ViewState.Cursor;
  if (!Cursor.pStart) {
    Cursor = tCursorBlock{B, B};
    return;
  }
  if (B->Prev != Cursor.pStart->Prev) return;
  if (B != Cursor.pEnde && Reaches(Cursor.pEnde, B))
    Cursor.pEnde = B;
  else if (Reaches(B, Cursor.pStart))
    Cursor.pStart = B;
}

bool InCursor(int32_t X, int32_t Y) {
  const tCursorBlock& Cursor = ViewState.Cursor;
  if (!Cursor.pStart) return false;
  const TRect& s = Rect(Cursor.pStart);
  return s.Top < Y && Y < Rect(Cursor.pEnde).Bottom && s.Left < X && X < s.Right;
}

}  // namespace TViewer
