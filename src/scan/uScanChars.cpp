// The character walk, line advance, run recording and start-up shared by both parsers.
#include "scan/uScan.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

tScanState ScanState;

static int32_t LineCount() { return int32_t(SourceDoc.Lines.size()); }

// What the line advance settles once per parse: where the lines are read and what the
// language makes of a line start. The scan reads only SourceDoc.Lines, which stays as it is
// while a parse runs.
namespace {
struct tLineStep {
  tLineWindow Window;
  int32_t Count = 0;
  bool BlankLinesBreak = false;  // a skipped blank line may start a statement (Pascal)
  bool Directives = false;       // a "$" in a line's first column makes it a directive line
};
}  // namespace
static tLineStep LineStep;

// Makes Line the current line; an empty view where the scan has passed the last line.
static inline void SetCurrentLine(QStringView Line) {
  ScanState.LineData = Line.constData();
  ScanState.LineLen = int32_t(Line.size());
}

// The list grows into its capacity (which grows geometrically) a few pages at a time, so what
// the runs touch stays close to what they use.
void ScanDetail::GrowRuns() { TextRuns.resize(size_t(TextRunCount) + 1024); }

#if defined(__SSE2__)
// The lanes of the eight units V that hold a blank or a tab.
static inline __m128i BlankOrTab(__m128i V) {
  return _mm_or_si128(_mm_cmpeq_epi16(V, _mm_set1_epi16(short(u' '))),
                      _mm_cmpeq_epi16(V, _mm_set1_epi16(short(u'\t'))));
}
#endif

// The first column of Line, of Len units, that holds no blank or tab; Len where none does.
// Eight units a step while the line has them: indentation is most of what a line start reads.
static int32_t BlanksEnd(const QChar* Line, int32_t Len) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= Len; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Line + i));
    const uint32_t blanks = uint32_t(_mm_movemask_epi8(BlankOrTab(v)));
    if (blanks != 0xFFFF) return i + int32_t(std::countr_one(blanks)) / 2;
  }
#endif
  while (i < Len && (Line[i] == u' ' || Line[i] == u'\t')) ++i;
  return i;
}

#if defined(__SSE2__)
enum class tLineStart : uint8_t {
  Text,   // its text begins within its first sixteen units
  Blank,  // it holds nothing but characters up to the blank
  Other,  // a longer indentation
};

// A line start settled in one step: where the line has more than characters up to the blank
// (blanks, tabs, control characters) within its first sixteen units, Text is set to the first
// column that does and First to the first that holds no blank or tab. The window holds
// sixteen units from the line's start (what lies past its end decides nothing), and
// indentations of up to fifteen, the common case, take no branch on their length.
[[gnu::always_inline]] static inline tLineStart ShortTextStart(const QChar* Line, int32_t Len,
                                                               int32_t& First, int32_t& Text) {
  static_assert(tLineWindow::LineLead >= 16);
  // The sixteen units as bytes, one a lane: signed saturation keeps a unit below 0x80 as it is
  // and makes any other a byte of 0x7F or above, beyond the blank.
  const __m128i units =
      _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Line)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(Line + 8)));
  const uint32_t upToBlank = uint32_t(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_subs_epu8(units, _mm_set1_epi8(32)), _mm_setzero_si128())));
  Text = int32_t(std::countr_zero(~upToBlank | 0x10000));  // at most 16, as a count of lanes
  if (Text >= Len) return tLineStart::Blank;
  if (Text >= 16) return tLineStart::Other;
  const uint32_t blankOrTab = uint32_t(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(units, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(units, _mm_set1_epi8('\t')))));
  // The bit past the sixteen lanes is never reached (column Text holds no blank or tab); it
  // spares the count its test for zero.
  First = int32_t(std::countr_zero(~blankOrTab | 0x10000));
  return tLineStart::Text;
}
#endif

// The first column of Line, of Len units, that holds more than characters up to the blank,
// Len where none does; First is set to the first that holds no blank or tab.
[[gnu::always_inline]] static inline int32_t TextStart(const QChar* Line, int32_t Len,
                                                       int32_t& First) {
  int32_t text;
#if defined(__SSE2__)
  switch (ShortTextStart(Line, Len, First, text)) {
    case tLineStart::Text:
      return text;
    case tLineStart::Blank:
      return Len;
    case tLineStart::Other:
      break;
  }
#endif
  First = BlanksEnd(Line, Len);
  text = First;
  while (text < Len && Line[text].unicode() < 33) ++text;
  return text;
}

// Entering line Ze after line Prev: a blank line passed over may start a statement (Pascal),
// except in an if's branch.
static inline void EnterAfter(int32_t Prev, int32_t Ze) {
  if (LineStep.BlankLinesBreak && Ze > Prev + 1 && Builder.CurBlock &&
      Builder.CurBlock->Typ != btIf)
    ScanState.StmPending = true;
}

// Makes column First of line Ze (Line) the current character and records where the line's
// text begins. The position is stored whole, as the scanners load it next.
static inline void EnterLineAt(int32_t Ze, QStringView Line, int32_t First) {
  tScanState& S = ScanState;
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t at = uint32_t(Ze) | uint64_t(uint32_t(First)) << 32;
    static_assert(sizeof at == sizeof S.CharPos && offsetof(tSourcePos, sp) == 4);
    std::memcpy(static_cast<void*>(&S.CharPos), &at, sizeof at);
  } else {
    S.CharPos = {Ze, First};
  }
  S.CurChar = Line[First];
  SetCurrentLine(Line);
  S.InIdent = false;
  SourceDoc.LineInfo[size_t(Ze)].NonBlank1 = First;
}

// NextLine for any line: blank lines passed over, directive lines read whole, the window
// refilled.
[[gnu::noinline]] static void NextLineFromAnyLine() {
  tScanState& S = ScanState;
  tLineStep& step = LineStep;
  int32_t prev = S.CharPos.ze, ze = prev;
  for (;;) {
    QStringView line;
    int32_t first = 0;  // the first character that is no blank or tab
    // The next line that holds more than characters up to the blank.
    do {
      if (++ze >= step.Count) {
        S.CharPos.ze = step.Count;
        S.CurChar = EotMark;
        SetCurrentLine({});
        return;
      }
      line = step.Window.Line(ze);
    } while (TextStart(line.constData(), int32_t(line.size()), first) == line.size());
    S.CharPos.ze = ze;
    SetCurrentLine(line);
    EnterAfter(prev, ze);
    S.InIdent = false;
    if (step.Directives && !S.InComment && line[0] == u'$') {
      S.CharPos.sp = 0;
      S.CurChar = line[0];
      FoundTyp(btDummy, ze, 0);
      SetArt(artComment, {ze, 0});
      S.CharPos.sp = S.LineLen - 1;
      S.CurChar = S.LineData[S.CharPos.sp];
      Builder.ScanPos = S.CharPos;
      SourceDoc.LineInfo[size_t(ze)].Content = ContentDirectiveLine;
      prev = ze;
      continue;
    }
    EnterLineAt(ze, line, first);
    return;
  }
}

void NextLine() {
#if defined(__SSE2__)
  // The common line comes first, with nothing it does not need in its way: the next line that
  // holds more than characters up to the blank, no directive, its text within sixteen units of
  // its start, in the window. The window was last asked for the current line or one before
  // it, so it holds the next one unless it ends before it; a refill and anything else is the
  // general loop's, reached by a jump: this path keeps no frame.
  const tScanState& S = ScanState;
  const tLineStep& step = LineStep;
  const int32_t prev = S.CharPos.ze;
  for (int32_t ze = prev + 1; step.Window.HoldsLineAfter(ze); ++ze) {
    const QStringView line = step.Window.HeldLineAfter(ze);
    const QChar* const data = line.constData();
    int32_t first, text;
    const tLineStart start = ShortTextStart(data, int32_t(line.size()), first, text);
    if (start == tLineStart::Blank) continue;
    if (start == tLineStart::Other || (data[0] == u'$' && step.Directives)) break;
    step.Window.FetchAhead(ze);
    EnterAfter(prev, ze);
    EnterLineAt(ze, line, first);
    return;
  }
#endif
  NextLineFromAnyLine();
}

void ScanDetail::NextCharSlow() {
  tScanState& S = ScanState;
  if (S.HoldNext) {
    S.HoldNext = false;
    return;
  }
  if (S.CurChar == EotMark) return;
  if (S.CharPos.sp < S.LineLen - 1) {
    ++S.CharPos.sp;
    S.CurChar = S.LineData[S.CharPos.sp];
  } else if (S.InIdent && S.CharPos.sp == S.LineLen - 1) {
    S.CharPos.sp = S.LineLen;
    S.CurChar = EolBlank;
  } else {
    NextLine();
  }
}

bool NextIs(QChar C) {
  const tScanState& S = ScanState;
  return !AtEot() && S.CharPos.sp + 1 < S.LineLen &&
         LowerChar(S.LineData[S.CharPos.sp + 1]) == C.unicode();
}

bool SkipIfNext(QChar C) {
  if (!NextIs(C)) return false;
  NextChar();
  return true;
}

void SkipBlanks() {
  while (!AtEolBlank() && (ScanState.CurChar == u' ' || ScanState.CurChar == u'\t')) NextChar();
}

QChar CharAfter() {
  tScanState& S = ScanState;
  const tSourcePos savedPos = S.CharPos;
  const QChar savedChar = S.CurChar;
  SkipBlanks();
  const bool inLine = !AtEot() && S.CharPos.sp + 1 < S.LineLen;
  const QChar c = inLine ? S.LineData[S.CharPos.sp + 1] : QChar(0);
  const bool lineLeft = S.CharPos.ze != savedPos.ze;
  S.CharPos = savedPos;
  S.CurChar = savedChar;
  if (!lineLeft) return c;
  SetCurrentLine(S.CharPos.ze < LineCount() ? LineStep.Window.Line(S.CharPos.ze) : QStringView());
  return c;
}

void StepBack() {
  tScanState& S = ScanState;
  if (S.CharPos.sp > 0 && S.CharPos.sp <= S.LineLen && !AtEot()) {
    --S.CharPos.sp;
    S.CurChar = S.LineData[S.CharPos.sp];
  } else {
    S.HoldNext = true;
  }
}

QChar PrevChar() {
  const tSourcePos P = Builder.ScanPos;
  // nearly always in the current line, read there
  const tScanState& S = ScanState;
  if (P.ze == S.CharPos.ze && P.sp >= 0 && P.sp < S.LineLen) return S.LineData[P.sp];
  if (P.ze < 0 || P.ze >= LineCount()) return QChar(0);
  return P.sp >= 0 && P.sp < SourceDoc.Lines.LineSize(P.ze) ? SourceDoc.Lines.At(P.ze, P.sp)
                                                            : QChar(0);
}

bool IsProcHeader(const QString& Line, qsizetype Limit) {
  static const QLatin1String all[] = {QLatin1String("procedure"), QLatin1String("function"),
                                      QLatin1String("constructor"), QLatin1String("destructor")};
  const int n = SourceDoc.Lang == lgPascal ? 4 : 2;
  for (int i = 0; i < n; ++i) {
    const qsizetype k = Line.indexOf(all[i]);
    if (k >= 0 && k < Limit) return true;
  }
  return false;
}

int32_t FindProcLine(const QString& Name) {
  const QString N = Name.toLower();
  for (int32_t i = LineCount() - 1; i >= 0; --i) {
    const QString L = SourceDoc.Lines.String(i).toLower();
    const qsizetype p = L.indexOf(N);
    if (p > 8 && !L[p - 1].isLetterOrNumber() && L.size() > p + N.size() &&
        !L[p + N.size()].isLetterOrNumber() && IsProcHeader(L, p - 8)) {
      SourceDoc.Proc = Name;
      return i;
    }
  }
  throw EFatal(errProcNotFound, Name);
}

// The line of the procedure or the line number Name that a restricted parse starts at;
// sets SourceDoc.StartLine and SourceDoc.Proc.
static int32_t RestrictedStart(const QString& Name) {
  if (!Name[0].isDigit()) {
    const int32_t line = FindProcLine(Name);
    SourceDoc.StartLine = line - 1;
    return line;
  }
  bool ok = false;
  const int n = Name.toInt(&ok);
  if (!ok)
    throw EStructure(QStringLiteral("\"%1\" begins with a digit but is no line number").arg(Name));
  if (n < 0 || n >= LineCount() - 1) throw EFatal(errLineNoProc, Name);
  SourceDoc.Proc.clear();
  SourceDoc.StartLine = n;
  return n;
}

void InitScan(const QString& Name) {
  // A restricted start can fail before the scan is placed; its error names the start.
  ScanState = {};
  TextRunCount = 0;
  if (TextRuns.size() < 16) TextRuns.resize(16);
  TextRuns[0] = tTextRecord{};
  ScanState.Restricted = !Name.isEmpty() && IsPascalLike(SourceDoc.Lang);
  SourceDoc.StartLine = 0;
  SourceDoc.EndLine = LineCount() - 1;
  if (SourceDoc.LineInfo.size() < size_t(LineCount()))
    SourceDoc.LineInfo.resize(size_t(LineCount()));
  int32_t line = -1;
  if (ScanState.Restricted) {
    line = RestrictedStart(Name);
    while (line >= 0 && !SourceDoc.Lines.IsBlankLine(line)) --line;
  }
  SourceDoc.Lines.Bind(LineStep.Window);
  LineStep.Count = LineCount();
  LineStep.BlankLinesBreak = IsPascalLike(SourceDoc.Lang);
  LineStep.Directives = SourceDoc.Lang == lgPascal86;
  ScanState.CharPos = {line, 0};
  NextLine();
}

void TextEndsInside(const char* What, const tSourcePos& Start) {
  throw EStructure(QStringLiteral("the text ends inside the %1 that begins at %2")
                       .arg(QLatin1String(What), PosText(Start)));
}

static EFatal ParserErrorWith(const QString& Counts, const QString& Reason) {
  const pBlockInfo Last = Builder.LastBlock;
  const QString S =
      QStringLiteral("%1 / %2 / ").arg(ScanState.CharPos.ze).arg(ScanState.CharPos.sp) + Counts +
      (Last ? TBlock::TypName(Last->Typ) : QStringLiteral("btNil"));
  return EFatal(errParser, S, ExitParseError, Reason);
}

EFatal ParserError(int32_t ClassNesting, const QString& Reason) {
  return ParserErrorWith(QString::number(ClassNesting) + QStringLiteral(" / "), Reason);
}

EFatal ParserError(const QString& Reason) { return ParserErrorWith(QString(), Reason); }
