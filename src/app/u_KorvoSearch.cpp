// Highlighting and the text search. A highlight is the run-time flag flHighlight of a block,
// set for a selection alone or with everything that runs before it in its procedure. The
// search finds a text in the shown lines without regard to case, marks the match in the text
// runs, and enters the view that shows its block.
#include "app/u_Korvo.h"

#include "model/uBlock.h"
#include "view/uViewer.h"

#include <algorithm>
#include <array>
#include <string>

TSearch Search;

// ---- Highlighting ----

static void Mark(pBlockInfo B, bool On) {
  if (On)
    B->FlagsRun.include(flHighlight);
  else
    B->FlagsRun.exclude(flHighlight);
}

// Blocks that are marked as a whole, never with their content: branches, loops, exception
// parts and procedures.
static bool MarkedWhole(tBlockTyp Typ) {
  return Typ == btProc || Typ == btExcept || Typ == btIf || Typ == btFor || Typ == btWhile ||
         Typ == btCase;
}

// Everything inside B, except the insides of the blocks marked whole.
static void HighlightInner(pBlockInfo B, bool On) {
  if (MarkedWhole(B->Typ)) return;
  for (pBlockInfo C = B->Sub; C; C = C->Next) {
    Mark(C, On);
    HighlightInner(C, On);
  }
}

// B and what runs before it, walking outward up to the enclosing procedure, unit or root.
static void HighlightPrev(pBlockInfo B, bool On) {
  for (; B && B->Typ != btMain && B->Typ != btUnit && B->Typ != btProc; B = B->Prev) {
    Mark(B, On);
    pBlockInfo P = B->Prev;
    if (MarkedWhole(P->Typ)) continue;
    for (pBlockInfo Q = P->Sub; Q != B; Q = Q->Next) {
      Mark(Q, On);
      HighlightInner(Q, On);
    }
  }
}

void TfrmKorvo::DoHighLight(bool HighLightOn, bool AllPrev) {
  if (!ViewState.Cursor.pStart) return;
  const tCursorBlock R = ViewState.Cursor;
  TBlock::ForRange(ViewState.Cursor, [HighLightOn](pBlockInfo B) { Mark(B, HighLightOn); });
  if (AllPrev) HighlightPrev(ViewState.Cursor.pEnde, HighLightOn);
  RefreshView();
  // The paint frees the automatic views it dissolves: a selection of one stays where the
  // paint moved it.
  if (R.pStart->Typ != btFree && R.pEnde->Typ != btFree) ViewState.Cursor = R;
}

void TfrmKorvo::pItmHighlightOnClick() { DoHighLight(true, false); }
void TfrmKorvo::pItmHighlightOffClick() { DoHighLight(false, false); }
void TfrmKorvo::pItmHighlightPrevOnClick() { DoHighLight(true, true); }
void TfrmKorvo::pItmHighlightPrevOffClick() { DoHighLight(false, true); }

void TfrmKorvo::pItmHighlightAllOffClick() {
  TBlock::ForEach([](pBlockInfo B) {
    B->FlagsRun.exclude(flHighlight);
    return false;
  });
  RefreshView();
}

void TfrmKorvo::highlightToggleAt(QPoint D) {
  selectUnlessInCursor(D);
  if (pBlockInfo S = ViewState.Cursor.pStart) DoHighLight(!S->FlagsRun.has(flHighlight), false);
}

// The second press of a Ctrl double click: the state the first press gave the block goes to
// everything before it.
void TfrmKorvo::highlightPrevAt(QPoint) {
  if (pBlockInfo S = ViewState.Cursor.pStart) DoHighLight(S->FlagsRun.has(flHighlight), true);
}

// ---- Text search ----

// Lower case that keeps every character's column, one code point at a time:
// QString::toLower makes two characters of some, which would shift the columns after them.
// The code unit at I of the lowered text, the two halves of a surrogate pair lowered as one.
static char16_t LowerUnit(const char16_t* S, qsizetype I, qsizetype N) {
  const char16_t u = S[I];
  if (u < 128) return u >= u'A' && u <= u'Z' ? char16_t(u | 0x20) : u;
  qsizetype high = -1;
  if (QChar::isHighSurrogate(u) && I + 1 < N && QChar::isLowSurrogate(S[I + 1]))
    high = I;
  else if (QChar::isLowSurrogate(u) && I > 0 && QChar::isHighSurrogate(S[I - 1]))
    high = I - 1;
  if (high < 0) {
    const char32_t lower = QChar::toLower(char32_t(u));
    return QChar::requiresSurrogates(lower) ? u : char16_t(lower);
  }
  const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(S[high], S[high + 1]));
  if (!QChar::requiresSurrogates(lower)) return u;
  return high == I ? QChar::highSurrogate(lower) : QChar::lowSurrogate(lower);
}

// The characters that lower to each ASCII character: itself, its upper case, and for "k"
// the Kelvin sign; read from the character tables once. Characters beyond the BMP lower to
// characters beyond it.
static const std::array<std::u16string, 128>& LoweringToAscii() {
  static const std::array<std::u16string, 128> sources = [] {
    std::array<std::u16string, 128> s;
    for (char32_t c = 0; c < 0x10000; ++c)
      if (const char32_t lower = QChar::toLower(c); lower < 128 && !QChar::isSurrogate(c))
        s[lower] += char16_t(c);
    return s;
  }();
  return sources;
}

// The text searched for in lower case, and the few characters a match can begin with when
// its first is ASCII: those are looked for with the library's character search, many
// characters a step. Otherwise (no Starts) a match is tried at every column.
struct tNeedle {
  QString Lower;
  std::u16string_view Starts;
  static constexpr size_t MaxStarts = 4;

  explicit tNeedle(QStringView Text) : Lower(Text.size(), Qt::Uninitialized) {
    for (qsizetype i = 0; i < Text.size(); ++i)
      Lower[i] = QChar(LowerUnit(Text.utf16(), i, Text.size()));
    const char16_t first = Lower.isEmpty() ? 0 : Lower[0].unicode();
    if (first > 0 && first < 128 && LoweringToAscii()[first].size() <= MaxStarts)
      Starts = LoweringToAscii()[first];
  }
};

// The column of the first match of Needle in line Line from column From on; -1 for none,
// and for a line the source does not have. Each character is lowered where it is compared,
// so a line is never copied. The next column of each of the needle's starting characters is
// kept until the search passes it.
static int32_t MatchIn(int32_t Line, const tNeedle& Needle, int32_t From) {
  const tSourceLines& lines = SourceDoc.Lines;
  if (Line < 0 || Line >= lines.size()) return -1;
  tLineBuffer buffer;
  const QStringView text = lines.Line(Line, buffer);
  const char16_t* s = text.utf16();
  const char16_t* lower = QStringView(Needle.Lower).utf16();
  const qsizetype n = text.size(), m = Needle.Lower.size();
  std::array<qsizetype, tNeedle::MaxStarts> next;
  next.fill(-2);  // not looked for yet; -1: not in the rest of the line
  auto candidate = [&](qsizetype I) {
    if (Needle.Starts.empty()) return I;
    qsizetype best = n;
    for (size_t k = 0; k < Needle.Starts.size(); ++k) {
      if (next[k] != -1 && next[k] < I) next[k] = text.indexOf(QChar(Needle.Starts[k]), I);
      if (next[k] >= 0) best = std::min(best, next[k]);
    }
    return best;
  };
  for (qsizetype i = candidate(std::max<qsizetype>(From, 0)); i + m <= n; i = candidate(i + 1)) {
    qsizetype k = 0;
    while (k < m && LowerUnit(s, i + k, n) == lower[k]) ++k;
    if (k == m) return int32_t(i);
  }
  return -1;
}

void TSearch::Init() {
  Pos.sp = -1;
  ArtIndex = -1;
}

bool TSearch::getSearchText() {
  SuchText = frmKorvo->dialogs_->InputBox(QStringLiteral("Search for Text"),
                                          QStringLiteral("Enter Text"), SuchText);
  if (SuchText.isEmpty()) {
    DeleteLastSearch();
    frmKorvo->RefreshView();
  }
  return !SuchText.isEmpty();
}

// The painter reads the records up to TextRunCount, so the count moves with them.
void TSearch::DeleteLastSearch() {
  if (ArtIndex == -1) return;
  std::move(TextRuns.begin() + ArtIndex + 2, TextRuns.begin() + TextRunCount + 1,
            TextRuns.begin() + ArtIndex);
  TextRunCount -= 2;
  ArtIndex = -1;
}

// The shown lines run from SourceDoc.StartLine (-1 for a procedure heading on the first
// line) to SourceDoc.EndLine.
static int32_t FirstShownLine() { return std::max(SourceDoc.StartLine, 0); }

bool TSearch::DoSearch() {
  const tNeedle needle(SuchText);
  if (needle.Lower.isEmpty()) return false;
  const int32_t last = std::min(SourceDoc.EndLine, int32_t(SourceDoc.Lines.size()) - 1);
  Pos.sp = MatchIn(Pos.ze, needle, Pos.sp);
  while (Pos.sp < 0) {
    // Only the line where the search starts may lie outside the shown lines.
    Pos.ze = std::max(Pos.ze + 1, FirstShownLine());
    if (Pos.ze > last) return false;
    Pos.sp = MatchIn(Pos.ze, needle, 0);
  }
  Found();
  return true;
}

void TSearch::Found() {
  // The closed records run from 1 to TextRunCount - 1, the last one at the end of the text;
  // the open one behind them, and two free ones behind that. A text of nothing but blanks
  // has no record, and its match takes no mark.
  if (TextRunCount >= 1 && size_t(TextRunCount) + 3 <= TextRuns.size()) {
    const auto closed = TextRuns.begin() + 1, open = TextRuns.begin() + TextRunCount;
    const auto at =
        std::find_if(closed, open, [this](const tTextRecord& R) { return Pos <= R.Pos; });
    if (at != open) {
      const int32_t i = int32_t(at - TextRuns.begin());
      std::move_backward(at, open + 1, open + 3);
      TextRuns[size_t(i)] = tTextRecord{Pos, TextRuns[size_t(i) + 2].Art};
      TextRuns[size_t(i) + 1] =
          tTextRecord{tSourcePos{Pos.ze, Pos.sp + int32_t(SuchText.size())}, artSearch};
      TextRunCount += 2;
      ArtIndex = i;
    }
  }
  SetCursor();
}

void TSearch::SetCursor() {
  pBlockInfo B = TBlock::SearchBlockByTextPos(Pos);
  if (!B) {
    ViewState.Cursor = tCursorBlock{};
    return;
  }
  // The root's own text, at the start of the source, shows in the main view only.
  pBlockInfo V = B->Typ == btMain ? B : TViewer::EnclosingView(B);
  ViewState.Cursor = tCursorBlock{V, V};
  frmKorvo->pItmSubViewEnterClick();
  if (B->Typ == btMain) {
    ViewState.Cursor = tCursorBlock{};
    frmKorvo->SetScrollPos(0);
    return;
  }
  ViewState.Cursor = tCursorBlock{B, B};
  frmKorvo->ScrollToBlock(B);
}

void TSearch::DoF3Search() {
  const bool hadMark = ArtIndex != -1;
  DeleteLastSearch();
  if (ViewState.Cursor.pStart && !TBlock::ContainsPos(Pos, ViewState.Cursor.pStart))
    Pos = ViewState.Cursor.pStart->TxtStart;
  else
    ++Pos.sp;
  if (DoSearch()) return;
  Pos = tSourcePos{FirstShownLine(), 0};
  if (DoSearch()) return;
  if (hadMark) frmKorvo->RefreshView();
  frmKorvo->dialogs_->ShowMessage(QStringLiteral("\"") + SuchText + QStringLiteral("\" not found"));
}

void TfrmKorvo::pItmSearchTextClick() {
  if (Search.getSearchText()) Search.DoF3Search();
}

// F3: asks for a text only while there is none.
void TfrmKorvo::searchAgain() {
  if (!Search.SuchText.isEmpty() || Search.getSearchText()) Search.DoF3Search();
}
