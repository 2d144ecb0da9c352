// Character metrics, the geometry rules of the layout pass and the hit test.
#include "view/uViewerLayout.h"

#include "model/uBlock.h"
#include "view/uViewer.h"

#include <algorithm>

tViewMetrics ViewMetrics;
tViewOptions ViewOptions;

namespace TViewer {

void SetFont(int32_t Delta) {
  TCanvas& canvas = OffBitmap.Canvas;
  // Only a hand-edited placement gives a Height that is no character height; the diagram
  // then starts from the default font rather than from a nonsensical size.
  if (canvas.Font.Height >= 0) canvas.Font.Height = tViewMetrics{}.FontHeight;
  canvas.Font.Height = std::min(canvas.Font.Height + Delta, -1);
  tViewMetrics& m = ViewMetrics;
  m.FontHeight = canvas.Font.Height;
  m.LabelFontHeight = m.FontHeight / 2 - 2;
  // At least one pixel: the layout divides by the character width.
  m.CharWidth = std::max(1, canvas.TextWidth(u"M"));
  m.LineHeight = canvas.TextHeight(u"M") + 2;
  m.ElseWidth = canvas.TextWidth(u" else ");
  m.ElseWidth2 = 2 * m.ElseWidth;
  m.ElseWidth4 = 4 * m.ElseWidth;
}

int32_t Width80() { return ViewMetrics.CharWidth * 80 + 7; }

namespace Layout {

int32_t ThenWidth(pBlockInfo If, int32_t W) {
  const int32_t narrowest = ViewMetrics.ElseWidth2;
  const int32_t B = If->ThenBreite;
  if (B < 0) {
    const int32_t w = -B;
    // Below twice the narrowest column the rest is narrower than the then column's own
    // minimum; clamping to it keeps the width negative, that is still fixed in pixels.
    if (w < narrowest || W - narrowest < narrowest) {
      If->ThenBreite = -narrowest;
      return narrowest;
    }
    if (W - narrowest < w) {
      If->ThenBreite = -(W - narrowest);
      return W - narrowest;
    }
    return w;
  }
  if (B == 0) return ViewMetrics.ElseWidth;
  if (B == 100) return W - ViewMetrics.ElseWidth;
  const int32_t t = int32_t(int64_t(B) * W / 100);
  if (t < narrowest) return narrowest;
  if (W - t < narrowest) return W - narrowest;
  return t;
}

void PlaceBlock(pBlockInfo P, tChainPlace& Place) {
  const bool inIf = P->Prev && P->Prev->Typ == btIf;
  const bool wrapsThen = IsSubViewTyp(P->Typ) && P->Sub && P->Sub->Typ == btThen;
  if (inIf && (P->Typ == btThen || wrapsThen)) {
    Place.Right = Place.Left + ThenWidth(P->Prev, Place.Right - Place.Left);
  } else if (inIf && P->Typ == btElse) {
    Place.Top = Place.ChainTop;
    Place.Left = Place.Right - 1;
    Place.Right = Rect(P->Prev).Right;
  }
  Rect(P).Left = Place.Left;
  Rect(P).Top = Place.Top;
  Rect(P).Right = Place.Right;
}

int32_t Indentation(pBlockInfo P) {
  switch (P->Typ) {
    case btClass:
    case btInitial:
    case btFinal:
    case btAsm:
    case btTry:
    case btExcept:
    case btFinally:
    case btOn:
    case btExceptElse:
    case btFor:
    case btWhile:
    case btWith:
    case btRepeat:
    case btCase:
    case btCaseSel:
    case btCaseElse:
      return ChildIndent;
    case btIf:
      return ViewOptions.IndentThen ? ChildIndent : 0;
    case btBegin: {
      const tBlockTyp parent = P->Prev ? P->Prev->Typ : btNil;
      return parent == btUnit || parent == btProc || parent == btBegin ? ChildIndent : 0;
    }
    case btProc:
      return P->Prev && P->Prev->Typ == btProc ? ChildIndent : 0;
    default:
      return 0;
  }
}

bool FoldsWhenNarrow(pBlockInfo P, int32_t Width) {
  switch (P->Typ) {
    case btBegin:
    case btThen:
    case btElse:
    case btCaseEnd:
    case btEnd:
      return false;
    default: {
      const int32_t narrowest = P->Typ == btIf ? ViewMetrics.ElseWidth4 : ViewMetrics.ElseWidth2;
      return P->SubZeilen > 1 && Width < narrowest;
    }
  }
}

int32_t CharsPerLine(int32_t Width) {
  return std::max(MinCharsPerLine, (Width - 4) / std::max(1, ViewMetrics.CharWidth));
}

static bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

int32_t FindBreak(QStringView Rest, int32_t Chars) {
  // Moving the break back is allowed only as far as the rest still needs no more output
  // lines than hard breaks every Chars characters would give; a rest that is a multiple
  // of Chars has no such room.
  const int32_t r = int32_t(Rest.size() % Chars);
  const int32_t slack = r == 0 ? 1 : Chars - r;
  for (int32_t n = Chars; n >= 1 && Chars - n < slack; --n) {
    const QChar last = Rest[n - 1], next = Rest[n];
    if (last == u' ' || next == u' ' || IsWordChar(last) != IsWordChar(next)) return n;
  }
  return Chars;
}

}  // namespace Layout

static pBlockInfo SearchChain(pBlockInfo First, int32_t X, int32_t Y) {
  pBlockInfo P = First;
  while (P && Rect(P).Bottom < Y) P = P->Next;
  if (!P) return nullptr;
  if (!P->Sub || IsSubViewTyp(P->Typ) || Rect(P->Sub).Top >= Y || X <= Rect(P->Sub).Left) return P;
  pBlockInfo Then = P->Sub, Else = nullptr;
  if (P->Typ == btIf) TBlock::FindThenElse(Then, Else);
  if (P->Typ == btIf && Then && Else) {
    if (X < Rect(Then).Right) {
      pBlockInfo found = SearchChain(Then, X, Y);
      return found && Rect(found).Left > X ? nullptr : found;
    }
    return SearchChain(Else, X, Y);
  }
  return SearchChain(P->Sub, X, Y);
}

pBlockInfo BlockAt(int32_t X, int32_t Y) {
  return ViewState.ActView ? SearchChain(ViewState.ActView->Sub, X, Y) : nullptr;
}

}  // namespace TViewer
