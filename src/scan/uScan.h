// uScan: the character scanner shared by both parsers, the Pascal parser and the
// C-family parser.
//
// The scanner walks SourceDoc.Lines one character at a time: it skips blank lines and
// leading blanks, records the kind of every stretch of text in TextRuns and what it saw of
// each line in SourceDoc.LineInfo, and places a restricted parse just above one procedure.
// It builds no blocks: the parsers report what they recognise to the tree builder
// (FoundTyp in uBlock).
//
// ParsePascal and ParseC are the entry points of the program: a failure ends it through
// FatalError. Their ...OrThrow twins throw EFatal instead, for tools, tests and fuzzing.
#pragma once

#include "model/uBlock.h"
#include "model/uGlobalData.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- Scanner state, valid during one parse -------------------------------------------

constexpr char16_t EolBlank = u' ';  // the end of a line, reached from inside an identifier
constexpr char16_t EotMark = 12;     // form feed: the scan has passed the last line

// The scanner's state, valid during one parse; InitScan starts each parse with a fresh one.
struct tScanState {
  tSourcePos CharPos;               // the current character; sp is the line's length at EolBlank
  QChar CurChar;                    // moves with CharPos; EolBlank or EotMark where no character is
  const QChar* LineData = nullptr;  // the current line's characters
  int32_t LineLen = 0;
  bool HoldNext = false;         // a look-ahead stepped back over a line start
  tTextArt CurArt = artUnknown;  // the kind of the open text run
  bool InIdent = false;          // inside an identifier or number
  bool InComment = false;
  bool StmPending = false;  // a statement may begin at the next token (Pascal)
  bool Restricted = false;  // the parse covers one procedure
};
extern tScanState ScanState;

// ---- Character classes: one table look-up for ASCII, Unicode's classes beyond it -------

enum tCharClass : uint8_t { ccIdent = 1, ccDigit = 2, ccBlank = 4, ccLetter = 8, ccHexDigit = 16 };

namespace ScanDetail {
constexpr std::array<uint8_t, 128> MakeAsciiClasses() {
  std::array<uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    const bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    t[size_t(c)] = uint8_t((letter || digit || c == '_' ? ccIdent : 0) | (digit ? ccDigit : 0) |
                           (c == ' ' || c == '\t' ? ccBlank : 0) | (letter ? ccLetter : 0) |
                           (hex ? ccHexDigit : 0));
  }
  return t;
}
inline constexpr std::array<uint8_t, 128> AsciiClasses = MakeAsciiClasses();
}  // namespace ScanDetail

// The character is ASCII and of one of Classes.
inline bool IsAsciiOf(QChar c, uint8_t Classes) {
  const char16_t u = c.unicode();
  return u < 128 && (ScanDetail::AsciiClasses[u] & Classes);
}
// Identifier characters beyond ASCII follow Unicode's letter and digit classes.
inline bool IsIdentChar(QChar c) {
  const char16_t u = c.unicode();
  return u < 128 ? ScanDetail::AsciiClasses[u] & ccIdent : c.isLetterOrNumber();
}
inline bool IsAsciiLetter(QChar c) { return IsAsciiOf(c, ccLetter); }
inline bool IsBlank(QChar c) { return IsAsciiOf(c, ccBlank); }  // a blank or a tab
inline bool IsDecimalDigit(QChar c) { return IsAsciiOf(c, ccDigit); }
// The platform's lower case; ASCII, the common case, without the table look-up.
inline char16_t LowerChar(QChar c) {
  const char16_t u = c.unicode();
  if (u < 128) return IsAsciiLetter(c) ? char16_t(u | 0x20) : u;
  return c.toLower().unicode();
}

// ---- The character walk --------------------------------------------------------------

namespace ScanDetail {
void NextCharSlow();
}  // namespace ScanDetail

// True while CurChar stands for the end of the line (not for a blank of the text).
inline bool AtEolBlank() {
  return ScanState.CharPos.sp == ScanState.LineLen && ScanState.CurChar == EolBlank &&
         ScanState.CharPos.ze < SourceDoc.Lines.size();
}
inline bool AtEot() { return ScanState.CurChar == EotMark; }

// The position of the current character, copied field by field: the walk has just stored
// the column alone, and a load of the whole position would wait for that store to land.
inline tSourcePos ScanPosition() { return tSourcePos{ScanState.CharPos.ze, ScanState.CharPos.sp}; }

void InitScan(const QString& Name);
void NextLine();

inline void NextChar() {
  tScanState& S = ScanState;
  if (S.CharPos.sp < S.LineLen - 1 && !S.HoldNext && S.CurChar != EotMark) {
    ++S.CharPos.sp;
    S.CurChar = S.LineData[S.CharPos.sp];
    return;
  }
  ScanDetail::NextCharSlow();
}

// while (Skip(CurChar)) NextChar(), walking inside a line on local pointers. Skip must
// reject EotMark, where NextChar stands still.
template <typename Skip>
inline void NextCharWhile(Skip&& skip) {
  tScanState& S = ScanState;
  while (skip(S.CurChar)) {
    const int32_t last = S.LineLen - 1;
    if (S.HoldNext || S.CharPos.sp >= last) {
      ScanDetail::NextCharSlow();  // a held step, the line's end, EolBlank
      continue;
    }
    const QChar* const line = S.LineData;
    int32_t sp = S.CharPos.sp + 1;
    while (sp < last && skip(line[sp])) ++sp;
    S.CharPos.sp = sp;
    S.CurChar = line[sp];
  }
}

bool NextIs(QChar C);
bool SkipIfNext(QChar C);
void SkipBlanks();
QChar CharAfter();

// Moves the scan back one character within the line, so that the main loop reads the
// current character again; at a line start the next NextChar is skipped instead.
void StepBack();
// Moves the scan to column sp of the current line.
inline void SetColumn(int32_t sp) {
  tScanState& S = ScanState;
  if (AtEot() || S.LineLen == 0) return;
  S.CharPos.sp = sp < 0 ? 0 : sp < S.LineLen ? sp : S.LineLen - 1;
  S.CurChar = S.LineData[S.CharPos.sp];
}

namespace ScanDetail {
void GrowRuns();
// Records a run of kind Art from Pos. Two free records stay behind the open one for a
// search mark.
inline void OpenRun(tTextArt Art, const tSourcePos& Pos) {
  ScanState.CurArt = Art;
  const size_t n = size_t(TextRunCount);
  if (n + 3 >= TextRuns.size()) GrowRuns();
  tTextRecord* const runs = TextRuns.data();
  runs[n].Pos = Pos;
  runs[n + 1].Art = Art;
  TextRunCount = int32_t(n + 1);
}
}  // namespace ScanDetail

// Switches the kind of the open run at Pos; the same kind writes nothing.
inline void SetArt(tTextArt Art, const tSourcePos& Pos) {
  if (Art != ScanState.CurArt) ScanDetail::OpenRun(Art, Pos);
}
// Or-s Bits into the marks of line ze, one of the text's lines.
inline void SetTextLineContent(int32_t ze, uint8_t Bits) {
  SourceDoc.LineInfo[size_t(ze)].Content |= Bits;
}
// The same for any ze: a line outside the text (the end of the text lies past the last line)
// takes none.
inline void SetContent(int32_t ze, uint8_t Bits) {
  if (ze >= 0 && size_t(ze) < SourceDoc.LineInfo.size()) SetTextLineContent(ze, Bits);
}
inline void MarkCode() {
  Builder.StmFound = true;
  SetContent(ScanState.CharPos.ze, ContentStatement);
  SetArt(artStatement, ScanPosition());
}

int32_t FindProcLine(const QString& Name);
bool IsProcHeader(const QString& Line, qsizetype Limit);

#if defined(__SSE2__)
namespace ScanDetail {
// Two mask bits for each of the eight units at Units that is no ASCII identifier character.
inline uint32_t NonIdentifierLanes(const QChar* Units) {
  // x is outside [Low, Low + Count) where x - Low + 0x8000, as a signed unit, is above
  // Count - 1 - 0x8000: the shift turns the range into the lowest Count values.
  const auto outside = [](__m128i x, char16_t Low, char16_t Count) {
    __m128i top = _mm_set1_epi16(short(Count - 1 - 0x8000));
    // Hidden from GCC, which would compare with top + 1 as a minimum and an equality.
    asm("" : "+x"(top));
    return _mm_cmpgt_epi16(_mm_add_epi16(x, _mm_set1_epi16(short(0x8000 - Low))), top);
  };
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Units));
  const __m128i nonLetter = outside(_mm_or_si128(v, _mm_set1_epi16(0x20)), u'a', 26);
  // The letters' test is the longer chain: the others meet before it ends.
  const __m128i nonDigit =
      _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'_')), outside(v, u'0', 10));
  return uint32_t(_mm_movemask_epi8(_mm_and_si128(nonLetter, nonDigit)));
}
}  // namespace ScanDetail
#endif

// The column after the identifier characters of Line from column From on, at most Len.
// Eight ASCII characters a step while the line has them, and the last few of a line of at
// least eight in the eight that end it, with the lanes before From passed over. The first
// character that is no ASCII identifier character (a letter beyond ASCII may continue the
// word) and a line shorter than eight go through IsIdentChar.
inline int32_t IdentifierEnd(const QChar* Line, int32_t From, int32_t Len) {
#if defined(__SSE2__)
  const auto others = [Line](int32_t At) { return ScanDetail::NonIdentifierLanes(Line + At); };
  for (;;) {
    uint32_t other;
    if (From + 8 <= Len) {
      if (!(other = others(From))) {
        From += 8;
        continue;
      }
    } else if (From < Len && Len >= 8) {
      if (!(other = others(Len - 8) >> 2 * (From - (Len - 8)))) return Len;
    } else {
      break;
    }
    From += int32_t(std::countr_zero(other)) / 2;
    if (Line[From].unicode() < 128) return From;
    break;
  }
#endif
  while (From < Len && IsIdentChar(Line[From])) ++From;
  return From;
}

// The length of the identifier that starts at the current character, 0 where none does:
// its identifier characters up to the first other one or the line's end.
inline int32_t WordLength() {
  const tScanState& S = ScanState;
  return IdentifierEnd(S.LineData, S.CharPos.sp, S.LineLen) - S.CharPos.sp;
}

namespace ScanDetail {
// The N units at Word as one integer, and the N characters of Kw as the units they stand for.
template <typename T, int N>
inline T PackedUnits(const QChar* Word) {
  T units;
  std::memcpy(&units, Word, sizeof units);
  return units;
}
template <typename T, int N>
constexpr T PackedUnits(const char* Kw) {
  T units = 0;
  for (int i = 0; i < N; ++i) units |= T(uint8_t(Kw[i])) << 16 * i;
  return units;
}

// The Len units at Word are the lower-case ASCII letters of Kw, each in either case: a unit
// or-ed with 0x20 is such a letter only where it is the letter or its capital. Windows of
// four units that overlap where Len is no multiple of four cover up to sixteen; a keyword's
// length and text are constants where this is inlined. False for any other word, whose
// characters beyond ASCII may still lower to the letters.
inline bool SameAsciiLetters(const QChar* Word, const char* Kw, int32_t Len) {
  constexpr uint32_t Lower2 = 0x00200020;
  constexpr uint64_t Lower4 = 0x0020002000200020;
  // The windows' results are and-ed as bits, not with &&: no branch a window.
  const auto two = [&](int32_t i) -> unsigned {
    return (PackedUnits<uint32_t, 2>(Word + i) | Lower2) == PackedUnits<uint32_t, 2>(Kw + i);
  };
  const auto four = [&](int32_t i) -> unsigned {
    return (PackedUnits<uint64_t, 4>(Word + i) | Lower4) == PackedUnits<uint64_t, 4>(Kw + i);
  };
  if (Len < 4) return (two(0) & two(Len - 2)) != 0;
  unsigned same = four(0) & four(Len - 4);
  if (Len > 8) same &= four(4);
  if (Len > 12) same &= four(8);
  return same != 0;
}

// The word of WordLen characters at the current character, whose first letter the caller
// has checked, is Kw of Len characters in any letter case. One compare turns most words
// away: their length.
inline bool WordIs(const char* Kw, int32_t Len, int32_t WordLen) {
  if (WordLen != Len) return false;
  const QChar* const word = ScanState.LineData + ScanState.CharPos.sp;
  if (Len >= 2 && Len <= 16 && SameAsciiLetters(word, Kw, Len)) return true;
  for (int32_t i = 1; i < Len; ++i)
    if (LowerChar(word[i]) != char16_t(Kw[i])) return false;
  return true;
}
}  // namespace ScanDetail

// The word at the current character is the lower-case keyword Kw in any letter case (all
// characters after the first; the caller has checked that one). Moves nothing. A caller
// that has measured the word passes its length.
inline bool KeywordMatches(const char* Kw, int32_t Len, int32_t WordLen = WordLength()) {
  return ScanDetail::WordIs(Kw, Len, WordLen);
}

// Pascal's recogniser: takes the keyword Kw that the word of WordLen characters at the
// current character is, in any letter case, recording its run, moving onto its last
// character and clearing StmPending. On a failure InIdent stays set: the word is read as an
// identifier.
inline bool MatchKeyword(const char* Kw, int32_t Len, int32_t WordLen) {
  tScanState& S = ScanState;
  S.InIdent = true;
  if (!ScanDetail::WordIs(Kw, Len, WordLen)) return false;
  SetArt(artKeyword, ScanPosition());
  S.CharPos.sp += Len - 1;
  S.CurChar = S.LineData[S.CharPos.sp];
  S.InIdent = false;
  S.StmPending = false;
  return true;
}

// The source character at ScanPos (the last character of the previous token); NUL when
// ScanPos lies outside the text.
QChar PrevChar();

// NextChar inside a construct that must close before the text ends, as a loop that reads
// up to a closing character does; the failure names what was open (a "brace comment") and
// where it began.
[[noreturn]] void TextEndsInside(const char* What, const tSourcePos& Start);
inline void NextCharInside(const char* What, const tSourcePos& Start) {
  NextChar();
  if (AtEot()) TextEndsInside(What, Start);
}

// The characters that end a walk up to a closing character: A or B (the same one twice
// for one).
struct tStopChars {
  char16_t A, B;
  bool operator()(QChar c) const { return c == A || c == B; }
};

// The first column of Line from From on, before End, whose character Stop accepts or is
// EotMark; End where none is.
template <typename Stop>
inline int32_t FindStop(const Stop& stop, const QChar* Line, int32_t From, int32_t End) {
  while (From < End && Line[From] != EotMark && !stop(Line[From])) ++From;
  return From;
}
// The same for stop characters, eight a step while the line has them and the last few of
// at least eight in the eight that end before End (Line holds its columns up to End).
inline int32_t FindStop(const tStopChars& stop, const QChar* Line, int32_t From, int32_t End) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi16(short(stop.A)), b = _mm_set1_epi16(short(stop.B));
  const __m128i eot = _mm_set1_epi16(short(EotMark));
  // Two mask bits for each of the eight units from At that ends the search.
  const auto hits = [&](int32_t At) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Line + At));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b)),
                                     _mm_cmpeq_epi16(v, eot));
    return uint32_t(_mm_movemask_epi8(hit));
  };
  for (; From + 8 <= End; From += 8)
    if (const uint32_t mask = hits(From)) return From + int32_t(std::countr_zero(mask)) / 2;
  if (From < End && End >= 8) {
    const uint32_t mask = hits(End - 8) >> 2 * (From - (End - 8));
    return mask ? From + int32_t(std::countr_zero(mask)) / 2 : End;
  }
#endif
  return FindStop<tStopChars>(stop, Line, From, End);
}

// do NextCharInside(What, Start) while (!Stop(CurChar)): moves onto the next character
// that Stop accepts, across lines, walking inside a line on local pointers.
template <typename Stop>
inline void NextCharUntil(Stop&& stop, const char* What, const tSourcePos& Start) {
  tScanState& S = ScanState;
  for (;;) {
    const int32_t last = S.LineLen - 1;
    if (!S.HoldNext && S.CharPos.sp < last && S.CurChar != EotMark) {
      const QChar* const line = S.LineData;
      const int32_t sp = FindStop(stop, line, S.CharPos.sp + 1, last);
      S.CharPos.sp = sp;
      S.CurChar = line[sp];
    } else {
      NextChar();  // a held step, the line's end
    }
    if (AtEot()) TextEndsInside(What, Start);
    if (stop(S.CurChar)) return;
  }
}

// The scanner/parser error for the current scan position, with the Reason the parser knew;
// the Pascal parser also names its open type bodies.
EFatal ParserError(int32_t ClassNesting, const QString& Reason);
EFatal ParserError(const QString& Reason);

// ---- Parsers -------------------------------------------------------------------------

// The view option: the interface part of a unit becomes a fixed sub view.
extern bool SubInterface;

void ParsePascalOrThrow();
void ParsePascal();
void ParseCOrThrow();
void ParseC();
// The parser of SourceDoc.Lang; "not supported" for a language without one.
void ParseSourceOrThrow();

// The frame of both parsers: clears the store of the last parse, makes the root of a new
// tree and runs Body. A failure that is not already the program's error becomes the
// scanner/parser error that Error makes of its cause (nil for a cause unknown).
void GuardedParse(void (*Body)(), EFatal (*Error)(const std::exception* Cause));
