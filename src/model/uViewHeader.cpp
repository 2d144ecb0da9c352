#include "model/uViewHeader.h"

#include "model/uBlock.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static constexpr qsizetype MaxGatheredHead = 4096;

// Line ze from column sp on; nothing for a line the source does not have.
static QStringView LineFrom(int32_t ze, int32_t sp, tLineBuffer& Buffer) {
  const tSourceLines& lines = SourceDoc.Lines;
  return ze >= 0 && ze < lines.size() ? lines.Piece(ze, sp, lines.LineSize(ze), Buffer)
                                      : QStringView();
}

// Where S from From on first has the ")" or ";" that ends a procedure's head; -1 for none.
// A ";" ends the head only before the first ")", and a ")" only with no ";" before it, so
// the cut is the first of either: one pass, eight units a step while S has them.
static qsizetype HeadCut(QStringView S, qsizetype From) {
  const char16_t* const s = S.utf16();
  const qsizetype n = S.size();
  qsizetype i = From;
#if defined(__SSE2__)
  const __m128i paren = _mm_set1_epi16(short(u')')), semi = _mm_set1_epi16(short(u';'));
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const auto hits = uint32_t(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, paren), _mm_cmpeq_epi16(v, semi))));
    if (hits) return i + std::countr_zero(hits) / 2;
  }
#endif
  for (; i < n; ++i)
    if (s[i] == u')' || s[i] == u';') return i;
  return -1;
}

// The header is cut in the line's view, so that only its own characters are copied, into
// the buffer a view of the last tree may have left.
void SetViewHeader(pBlockInfo V) {
  const pBlockInfo F = V->Sub;
  tLineBuffer buffer;
  QStringView head = LineFrom(V->TxtStart.ze, V->TxtStart.sp, buffer);
  if (F && F->Typ == btProc) {
    const qsizetype cut = HeadCut(head, 0);
    if (cut >= 0) {
      SubInfo(V).Header.setUnicode(head.data(), cut + 1);
      return;
    }
    // Gather following lines until the head's ")" or ";" shows. Without one (at the end of
    // the text, or in text that is no heading) the header is what was gathered; the bound
    // keeps a parse linear when many such heads stand before a long tail.
    QString S = head.toString();
    int32_t ze = V->TxtStart.ze;
    qsizetype gatheredCut = -1;
    while (gatheredCut < 0 && S.size() < MaxGatheredHead && ++ze < SourceDoc.Lines.size()) {
      const qsizetype from = S.size();
      S += SourceDoc.Lines.Line(ze, buffer);
      gatheredCut = HeadCut(S, from);
    }
    if (gatheredCut >= 0) S.truncate(gatheredCut + 1);
    SubInfo(V).Header = S;
    return;
  }
  if (F && F->Sub && F->Sub->TxtStart.ze == F->TxtStart.ze &&
      (F->Typ == btOn || F->Typ == btIf || F->Typ == btFor || F->Typ == btWhile ||
       F->Typ == btWith || F->Typ == btCase || F->Typ == btCaseSel)) {
    const int32_t keep = F->Sub->TxtStart.sp - F->TxtStart.sp;
    head.truncate(std::clamp<qsizetype>(keep, 0, head.size()));
    while (!head.isEmpty() && head.back() == u' ') head.chop(1);
  }
  SubInfo(V).Header.setUnicode(head.data(), head.size());
}
