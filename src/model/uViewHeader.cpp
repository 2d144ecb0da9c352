#include "model/uViewHeader.h"

#include "model/uBlock.h"

static constexpr qsizetype MaxGatheredHead = 4096;

// Line ze from column sp on; nothing for a line the source does not have.
static QStringView LineFrom(int32_t ze, int32_t sp, tLineBuffer& Buffer) {
  const tSourceLines& lines = SourceDoc.Lines;
  return ze >= 0 && ze < lines.size() ? lines.Piece(ze, sp, lines.LineSize(ze), Buffer)
                                      : QStringView();
}

void SetViewHeader(pBlockInfo V) {
  pBlockInfo F = V->Sub;
  tLineBuffer buffer;
  QString S = LineFrom(V->TxtStart.ze, V->TxtStart.sp, buffer).toString();
  if (F && F->Typ == btProc) {
    // Gather following lines until the head's ")" or ";" shows. Without one (at the end of
    // the text, or in text that is no heading) the header is what was gathered; the bound
    // keeps a parse linear when many such heads stand before a long tail.
    int32_t ze = V->TxtStart.ze;
    qsizetype cut = -1;
    auto findCut = [&S](qsizetype from) {
      for (qsizetype i = from; i < S.size(); ++i)
        if (S[i] == u')' || S[i] == u';') return i;
      return qsizetype(-1);
    };
    cut = findCut(0);
    while (cut < 0 && S.size() < MaxGatheredHead && ++ze < SourceDoc.Lines.size()) {
      const qsizetype from = S.size();
      S += SourceDoc.Lines.Line(ze, buffer);
      cut = findCut(from);
    }
    if (cut >= 0) S.truncate(cut + 1);
  } else if (F && F->Sub && F->Sub->TxtStart.ze == F->TxtStart.ze &&
             (F->Typ == btOn || F->Typ == btIf || F->Typ == btFor || F->Typ == btWhile ||
              F->Typ == btWith || F->Typ == btCase || F->Typ == btCaseSel)) {
    const int32_t keep = F->Sub->TxtStart.sp - F->TxtStart.sp;
    S.truncate(std::max(0, keep));
    while (!S.isEmpty() && S.back() == u' ') S.chop(1);
  }
  SubInfo(V).Header = S;
}
