// Views as files: the name each view's picture is saved under, and the walk of Save all.
#include "model/uBlock.h"
#include "view/uViewer.h"

#include <algorithm>

namespace TViewer {

pBlockInfo FirstContent(pBlockInfo View) {
  pBlockInfo B = View ? View->Sub : nullptr;
  while (B && IsSubViewTyp(B->Typ) && B->Sub) B = B->Sub;
  return B;
}

// Characters a file name may not hold become "_".
static QString FileNameSafe(QString Text) {
  for (QChar& c : Text)
    if (c.unicode() < 32 || QStringView(u"\"*/:<>?\\|").contains(c)) c = u'_';
  return Text;
}

static QString NrOf(pBlockInfo B) { return B ? QString::number(B->Nr) : QStringLiteral("0"); }

QString ViewFileStem() {
  QString stem = SourceDoc.Name;
  if (!SourceDoc.Proc.isEmpty()) stem += u'.' + SourceDoc.Proc;
  const pBlockInfo V = ViewState.ActView;
  if (!V || V->Typ == btMain) return stem + QStringLiteral("_0_1_main");
  return stem + u'_' + NrOf(FirstContent(ParentView())) + u'_' + NrOf(FirstContent(V)) + u'_' +
         FileNameSafe(SubInfo(V).Header);
}

// A temporary or automatic view that the user is in, or one around it. Painting an outer
// view dissolves it; the walk makes it again from its blocks, so that it is saved too and
// the walk can end in it.
struct tEnteredView {
  pBlockInfo View;
  tCursorBlock Range;
  tBlockTyp Typ;
  QString Header;
};

static bool Rewrappable(const tCursorBlock& Range) {
  if (Range.pStart->Typ == btFree || Range.pEnde->Typ == btFree) return false;
  if (Range.pStart->Prev != Range.pEnde->Prev || !Range.pStart->Prev) return false;
  return Reaches(Range.pStart, Range.pEnde);
}

void ForEachViewPainted(int32_t Width, const tViewVisitor& Visit) {
  pBlockInfo current = ViewState.ActView;
  if (!current) return;
  std::vector<tEnteredView> entered;  // innermost first
  pBlockInfo standing = current;      // the nearest view that no paint dissolves
  for (; standing && IsPassingView(standing) && standing->Sub; standing = EnclosingView(standing))
    entered.push_back({standing,
                       {standing->Sub, TBlock::LastSub(standing)},
                       standing->Typ,
                       SubInfo(standing).Header});
  // Painting makes automatic views with new numbers and frees those of the view it
  // repaints: walking only the records that exist now keeps the walk finite, and a view
  // freed on the way is passed over like any freed record.
  std::vector<pBlockInfo> views;
  TBlock::ForEach([&](pBlockInfo B) {
    if (IsViewRecord(B)) views.push_back(B);
    return false;
  });
  int32_t scrollPos = 0;
  for (pBlockInfo V : views) {
    if (!IsViewRecord(V)) {
      auto e = std::find_if(entered.begin(), entered.end(),
                            [V](const tEnteredView& x) { return x.View == V; });
      if (e == entered.end() || !Rewrappable(e->Range)) continue;
      tCursorBlock range = e->Range;
      SubViewCreate(range, e->Typ);
      SubInfo(range.pStart).Header = e->Header;
      if (V == current) current = range.pStart;
      V = e->View = range.pStart;
    }
    EnterView(V, scrollPos);
    const int32_t height = PaintOrThrow(Width);
    if (!Visit(V, ViewFileStem(), height)) break;
  }
  // The view the user was in, or, after a stop that left it dissolved, the nearest one
  // around it that still stands.
  if (current->Typ == btFree) {
    current = standing ? standing : TBlock::BlockByNr(0);
    for (auto e = entered.rbegin(); e != entered.rend(); ++e)
      if (e->View->Typ != btFree) current = e->View;
  }
  EnterView(current, scrollPos);
  PaintOrThrow(Width);
}

}  // namespace TViewer
