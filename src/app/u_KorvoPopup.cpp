// The popup menu's enabling rule and the sub-view commands: fold a range into a view, unfold
// it, enter and leave views, rename headers. The tree operations are the viewer's; these
// decide when they run and keep scroll position, caption and the side file's flag in step.
#include "app/u_Korvo.h"

#include "app/uPaintBox.h"
#include "app/uSideFile.h"
#include "model/uBlock.h"
#include "render/Replay.h"
#include "view/uViewer.h"

#include <QMenu>

// Sets all items from the cursor and the active view. The click handlers lean on these rules:
// Create and Destroy use the cursor's start block without testing it for null.
void TfrmKorvo::PopupMenuPopup() {
  pBlockInfo S = ViewState.Cursor.pStart, E = ViewState.Cursor.pEnde;
  const pBlockInfo V = ViewState.ActView;
  const bool selected = S != nullptr;
  const bool single = selected && S == E;
  // True when the selection runs from the first to the last child of the active view; a new view
  // around it would hold just what this one already shows.
  const bool wholeView = selected && V && S == V->Sub && E == TBlock::LastSub(V);
  pItmSubViewCreate->setEnabled(selected && !(single && S->Typ == btSubViewFix) && !wholeView);
  pItmSubViewDestroy->setEnabled(single && S->Typ == btSubViewFix && !S->Flags.has(fl_AutoSubFix));
  pItmSubViewSetHeader->setEnabled(V && (!selected || single));
  // Reads the state Create was given above, so it has to come after it. A fixed view can be
  // entered although it cannot be created again.
  pItmSubViewEnter->setEnabled(selected &&
                               (pItmSubViewCreate->isEnabled() || S->Typ == btSubViewFix));
  pItmHighlightOn->setEnabled(selected && !S->FlagsRun.has(flHighlight));
  pItmHighlightOff->setEnabled(selected && S->FlagsRun.has(flHighlight));
  // Prev leads to the enclosing block, as HighlightPrev walks it; directly inside a unit or
  // procedure both items stay off.
  const bool prev = selected && S->Prev && S->Prev->Typ != btUnit && S->Prev->Typ != btProc;
  pItmHighlightPrevOn->setEnabled(prev);
  pItmHighlightPrevOff->setEnabled(prev);
  pItmHighlightAllOff->setEnabled(V != nullptr);
  pItmSearchText->setEnabled(V != nullptr);
  pItmCopyText->setEnabled(single);

  pItmSubViewEnter->setText(single && IsSubViewTyp(S->Typ) ? QStringLiteral("SubView Enter")
                                                           : QStringLiteral("SubView Enter as"));
  pItmSubViewSetHeader->setText(selected && IsSubViewTyp(S->Typ)
                                    ? QStringLiteral("SubView Set Header")
                                    : QStringLiteral("ActView Set Header"));
  // Uses the same test as pItmSubViewLeaveClick, which closes the window in these cases.
  pItmSubViewLeave->setText(!V || V->Typ == btMain ? QStringLiteral("Exit Korvo")
                                                   : QStringLiteral("SubView Leave"));
}

void TfrmKorvo::showPopup(QPoint At) {
  PopupMenuPopup();
  PopupMenu->popup(PaintBox->mapToGlobal(At));
}

// Needs an active view. It starts from SourceDoc.Caption each time, so headers do not pile up in
// the title.
void TfrmKorvo::showViewCaption() {
  setWindowTitle(SourceDoc.Caption + QStringLiteral("  ->  ") + SubInfo(ViewState.ActView).Header);
}

// Automatic views inside Range give their content to the view about to be made.
void TfrmKorvo::dissolveAutoViews(const tCursorBlock& Range) {
  TBlock::ForRange(Range, [](pBlockInfo B) {
    if (B->Typ == btSubViewAuto) TViewer::SubViewDissolve(B);
  });
}

void TfrmKorvo::pItmSubViewCreateClick() {
  pBlockInfo S = ViewState.Cursor.pStart;
  if (S->Typ == btThen || S->Typ == btElse) {
    const QString kind = TBlock::TypName(S->Typ).mid(2);
    dialogs_->ShowMessage(QStringLiteral("Sorry, a SubView of Type \"") + kind +
                          QStringLiteral("\" cannot be created.\r\nYou can use\r\n\r\n"
                                         "  - \"SubView Enter as\"\r\n\r\n"
                                         "  - \"SubView Create\" for inner Blocks"));
    return;
  }
  // An automatic view already has its content folded, so changing its type is enough and the tree
  // stays as it is.
  if (S == ViewState.Cursor.pEnde && S->Typ == btSubViewAuto) {
    S->Typ = btSubViewFix;
    RefreshView();
  } else {
    // Keeps the range as selected, because UnwrapCursor works on the cursor itself while the
    // automatic views are looked for in the old range.
    const tCursorBlock R = ViewState.Cursor;
    TViewer::UnwrapCursor(ViewState.Cursor);
    dissolveAutoViews(R);
    const int32_t P = ScrollPos();
    TViewer::SubViewCreate(ViewState.Cursor, btSubViewFix);
    RefreshView();
    // Folding can move the block up. With P at 400 and the new view's top at 250 the window
    // scrolls to 250; with the top at 450 nothing is done here.
    if (P > Rect(ViewState.Cursor.pStart).Top) SetScrollPos(Rect(ViewState.Cursor.pStart).Top);
  }
  SideFile.SubViewsChanged = true;
}

void TfrmKorvo::pItmSubViewDestroyClick() {
  TViewer::SubViewDestroy(ViewState.Cursor.pStart);
  RefreshView();
  SideFile.SubViewsChanged = true;
}

// Enters the selected view, or first wraps the selection in a temporary one that lasts until it is
// left. TSearch::SetCursor calls this too, after putting the cursor on the view that holds the
// match.
void TfrmKorvo::pItmSubViewEnterClick() {
  const tCursorBlock R = ViewState.Cursor;
  pBlockInfo S = ViewState.Cursor.pStart;
  const bool isView = S == ViewState.Cursor.pEnde && TViewer::IsViewRecord(S);
  if (!isView) {
    TViewer::UnwrapCursor(ViewState.Cursor);
    dissolveAutoViews(R);
    TViewer::SubViewCreate(ViewState.Cursor, btSubViewTmp);
  }
  int32_t P = ScrollPos();
  TViewer::EnterView(ViewState.Cursor.pStart, P);
  RefreshView();
  showViewCaption();
  // Set after RefreshView, because the scroll bar clamps to its range and would cut P to that of
  // the previous view.
  SetScrollPos(P);
}

void TfrmKorvo::pItmSubViewLeaveClick() {
  if (!ViewState.ActView || ViewState.ActView->Typ == btMain) {
    close();
    return;
  }
  // Wiped at once, so the old view does not stand while the new one is laid out.
  PaintBox->ShowNotice(ToQColor(FrameColor));
  int32_t P = ScrollPos();
  // Remembered before leaving, as a temporary view is destroyed once it is no longer the active
  // one. Fixed and automatic views stay in the tree.
  pBlockInfo L = ViewState.ActView;
  TViewer::LeaveView(P);
  if (L->Typ == btSubViewTmp) {
    TViewer::UnwrapCursor(ViewState.Cursor);
    TViewer::SubViewDestroy(L);
  }
  RefreshView();
  showViewCaption();
  SetScrollPos(P);
}

// Renames the selected view, or the active one when the selection is not a view. An unchanged
// answer returns early and leaves the side file's flag alone.
void TfrmKorvo::pItmSubViewSetHeaderClick() {
  pBlockInfo S = ViewState.Cursor.pStart;
  if (S && IsSubViewTyp(S->Typ)) {
    const QString answer = dialogs_->InputBox(QStringLiteral("Set header for selected SubView"),
                                              QString(), SubInfo(S).Header);
    if (answer == SubInfo(S).Header) return;
    SubInfo(S).Header = answer;
    // This header belongs to a block within the shown view, so the layout is redone; the active
    // view's header below just needs a new caption.
    RefreshView();
    if (!S->Flags.has(fl_AutoSubFix)) SideFile.SubViewsChanged = true;
  } else {
    const QString answer = dialogs_->InputBox(QStringLiteral("Set header for actual SubView"),
                                              QString(), SubInfo(ViewState.ActView).Header);
    if (answer == SubInfo(ViewState.ActView).Header) return;
    SubInfo(ViewState.ActView).Header = answer;
    showViewCaption();
    if (!ViewState.ActView->Flags.has(fl_AutoSubFix)) SideFile.SubViewsChanged = true;
  }
}
