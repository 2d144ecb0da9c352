// The C-family parser. Unlike the Pascal parser it is recursive: GetToken turns characters
// into found kinds, and one procedure per statement form reports the blocks to the
// builder. Only function bodies are parsed as statements; at file level, declarations,
// type definitions and preprocessor lines become plain blocks grouped by blank lines, and
// a function is recognised by a parenthesis that a brace follows before any ';'.
#include "scan/uScan.h"

#include <algorithm>
#include <cstring>

namespace {

// The parser's state, valid during one parse; each parse starts with a fresh one.
struct tCState {
  // The current token: its start (or that of a comment on the lines directly above it) and
  // its found kind.
  tSourcePos TokPos;
  tBlockTyp TokKind = btNil;
  int32_t BraceDepth = 0;
  int32_t ParenDepth = 0;
  pBlockInfo FuncCandidate = nullptr;  // the file-level block that becomes a function's view
  int32_t CandidateLine = 0;           // line of the parenthesis that names the function
  int32_t CandidateDepth = 0;          // ParenDepth outside the candidate's parentheses
  bool InInitializerList = false;      // a constructor's ": m(x), n(y)" after its parameters
  bool InFunc = false;
  bool CodeToken = false;  // the current token is statement text
  int32_t StatementNesting = 0;
  char16_t TokChar = 0;  // the current token's first character
  // The first '{' or ';' found ahead, which answers for every position before it: looks
  // ahead that start before it find it again, so that the text is read once however many
  // look-aheads there are.
  tSourcePos LookAheadEnd = {-1, 0};
  bool LookAheadBrace = false;
};
tCState CState;

// Every nested statement nests a block, so the builder's bound on the depth is met first;
// this one keeps the recursion bounded whatever the builder allows.
constexpr int32_t MaxStatementNesting = MaxLevel;

void Found(tBlockTyp Typ) { FoundTyp(Typ, CState.TokPos.ze, CState.TokPos.sp); }

bool IsCaseLabel(const pBlockInfo B) { return B->Typ == btCaseSel || B->Typ == btCaseElse; }

// ---- Token reader --------------------------------------------------------------------

[[gnu::always_inline]] inline void MarkCodeC() {
  Builder.StmFound = true;
  // SetContent passes over the end of the text, which lies past the last line.
  SetContent(ScanState.CharPos.ze, ContentStatement);
  if (ScanState.CurArt != artStatement) SetArt(artStatement, CState.TokPos);
}

// Stores the scan position whole: a load of the whole position (as GetToken makes) that
// follows a store of the column alone waits for that store to land.
inline void StorePosition(const tSourcePos& Pos) {
  std::memcpy(&ScanState.CharPos, &Pos, sizeof Pos);
}

// ident -> (letter | digit | "_") { letter | digit | "_" }
// An identifier ends at its line's end at the latest, so the walk stays in the line.
// Moves onto the last character of the identifier of Len characters at the current one.
void SkipWord(int32_t Len) {
  tScanState& S = ScanState;
  const int32_t sp = S.CharPos.sp + Len - 1;
  StorePosition({S.CharPos.ze, sp});
  S.CurChar = S.LineData[sp];
  S.InIdent = false;
}
// The same for the identifier that starts at the current character.
void SkipIdent() { SkipWord(WordLength()); }

// From the Open at the current character to the Close that closes it; the pairs are
// counted, nothing is parsed. What began at Start (a copy: callers may pass CharPos, which
// moves).
void SkipGroup(char16_t Open, char16_t Close, const char* What, tSourcePos Start) {
  for (int32_t depth = 1; depth > 0;) {
    NextCharUntil(tStopChars{Open, Close}, What, Start);
    depth += ScanState.CurChar == Open ? 1 : -1;
  }
}

// type-body -> "{" members "}", read as one token.
void SkipToEndOfBody() {
  if (ScanState.CurChar != u'{')
    NextCharUntil(tStopChars{u'{', u'{'}, "type declaration", CState.TokPos);
  SkipGroup(u'{', u'}', "type declaration", CState.TokPos);
}

// An attribute's group inside a type declaration, and the character after it.
void SkipBalanced(char16_t Open, char16_t Close) {
  SkipGroup(Open, Close, "type declaration", CState.TokPos);
  NextChar();
}

bool IsAttributeWord(QStringView Word) {
  return Word == u"__attribute__" || Word == u"__declspec" || Word == u"alignas";
}

// type-decl -> ("class" | "struct" | "union" | "enum") {name | attribute} [":" bases] type-body
// type-use  -> ("class" | "struct" | "union" | "enum") {name | attribute}
// A definition is one token up to its closing brace. A use of the type (a parameter,
// a variable, a cast, a template parameter, a forward declaration) has no body: its token
// ends after the names, and what follows is read as usual, so a parameter of type
// "struct s *" leaves the function body that follows alone.
void SkipTypeBody() {
  NextChar();
  for (;;) {
    NextCharWhile(IsBlank);
    const QChar c = ScanState.CurChar;
    if (c == u'{' || (c == u':' && !NextIs(u':'))) {
      SkipToEndOfBody();
      return;
    }
    if (c == u':') {  // a scoped name: a::b
      NextChar();
      NextChar();
    } else if (IsIdentChar(c) && !c.isDigit()) {
      // Told while the word's line is the current one: the scan moves on, maybe to the next.
      const int32_t len = WordLength();
      const bool attribute =
          IsAttributeWord(QStringView(ScanState.LineData + ScanState.CharPos.sp, len));
      SkipWord(len);
      NextChar();
      NextCharWhile(IsBlank);
      if (attribute && ScanState.CurChar == u'(') SkipBalanced(u'(', u')');
    } else if (c == u'[' && NextIs(u'[')) {
      SkipBalanced(u'[', u']');
    } else {
      StepBack();  // the use ends before this character, which is read as usual
      return;
    }
  }
}

// Whether the text after the current character reaches a '{' before a ';', comments left
// out. Only then does "namespace" open a namespace; "using namespace n;" and
// "namespace a = b;" are declarations. A text that ends first counts as a brace: the
// namespace's reader reports the missing body.
bool BraceBeforeSemicolon() {
  if (ScanState.CharPos < CState.LookAheadEnd) return CState.LookAheadBrace;
  const tSourceLines& text = SourceDoc.Lines;
  const int32_t lines = int32_t(text.size());
  bool inComment = false;
  int32_t sp = ScanState.CharPos.sp + 1;
  for (int32_t ze = ScanState.CharPos.ze; ze < lines; ++ze, sp = 0) {
    const qsizetype size = text.LineSize(ze);
    for (; sp < size; ++sp) {
      const QChar c = text.At(ze, sp);
      const QChar next = sp + 1 < size ? text.At(ze, sp + 1) : QChar();
      if (inComment) {
        if (c == u'*' && next == u'/') {
          inComment = false;
          ++sp;
        }
      } else if (c == u'/' && next == u'*') {
        inComment = true;
        ++sp;
      } else if (c == u'/' && next == u'/') {
        break;
      } else if (c == u'{' || c == u';' || c == EotMark) {
        CState.LookAheadEnd = {ze, sp};
        CState.LookAheadBrace = c != u';';
        return CState.LookAheadBrace;
      }
    }
  }
  CState.LookAheadEnd = {lines, 0};
  CState.LookAheadBrace = true;
  return true;
}

// What a keyword starts: a statement form, a type's declaration or use, or a namespace.
enum class tKeywordUse : uint8_t { Statement, Type, Namespace };

struct tCKeyword {
  const char* Text;
  int32_t Len;
  tBlockTyp Typ;  // the found kind of a statement keyword
  tKeywordUse Use;
};

constexpr tCKeyword CKeywords[] = {
    {"case", 4, btCaseSel, tKeywordUse::Statement},
    {"catch", 5, btExcept, tKeywordUse::Statement},
    {"class", 5, btDummyAbs, tKeywordUse::Type},
    {"default", 7, btCaseElse, tKeywordUse::Statement},
    {"do", 2, btRepeat, tKeywordUse::Statement},
    {"else", 4, btElse, tKeywordUse::Statement},
    {"enum", 4, btDummyAbs, tKeywordUse::Type},
    {"for", 3, btFor, tKeywordUse::Statement},
    {"if", 2, btIf, tKeywordUse::Statement},
    {"namespace", 9, btUnit, tKeywordUse::Namespace},
    {"struct", 6, btDummyAbs, tKeywordUse::Type},
    {"switch", 6, btCase, tKeywordUse::Statement},
    {"try", 3, btTry, tKeywordUse::Statement},
    {"union", 5, btDummyAbs, tKeywordUse::Type},
    {"while", 5, btWhile, tKeywordUse::Statement},
    {"__except", 8, btTry, tKeywordUse::Statement},
    {"__finally", 9, btTry, tKeywordUse::Statement},
    {"__try", 5, btTry, tKeywordUse::Statement},
};
constexpr int32_t MaxKeywordLen = 9;

// The keywords by a hash of a word's length and its first and last characters, which no two
// keywords share: a word meets one candidate, and a name is turned away by one compare of its
// shape, whatever letter it starts with.
constexpr uint32_t KeywordSlots = 32;
constexpr uint32_t KeywordSlot(uint32_t First, uint32_t Last, uint32_t Len) {
  return (First * 2 + Last * 3 + Len * 3) % KeywordSlots;
}
constexpr uint32_t KeywordShape(uint32_t First, uint32_t Last) { return First | Last << 16; }

struct tKeywordSlot {
  int32_t Len = 0;  // 0 for an empty slot: no word is that short
  uint32_t Shape = 0;
  std::array<char16_t, MaxKeywordLen> Text{};
  const tCKeyword* Kw = nullptr;
};
using tKeywordTable = std::array<tKeywordSlot, KeywordSlots>;

constexpr tKeywordTable MakeKeywordTable() {
  tKeywordTable table;
  for (const tCKeyword& kw : CKeywords) {
    const auto first = uint32_t(kw.Text[0]), last = uint32_t(kw.Text[kw.Len - 1]);
    tKeywordSlot& slot = table[KeywordSlot(first, last, uint32_t(kw.Len))];
    if (slot.Kw || kw.Len < 2 || kw.Len > MaxKeywordLen)
      throw "keywords share a slot, or one is outside the lengths the compare covers";
    slot = {kw.Len, KeywordShape(first, last), {}, &kw};
    for (int32_t i = 0; i < kw.Len; ++i) slot.Text[size_t(i)] = char16_t(kw.Text[i]);
  }
  return table;
}
constexpr tKeywordTable KeywordTable = MakeKeywordTable();

// For each length, the low five bits of the keywords' first characters, as bits: most names
// meet no keyword of their length and first letter (either case counts, a filter may pass
// too many) and are turned away by one test, before the hash.
constexpr std::array<uint32_t, MaxKeywordLen + 1> MakeKeywordStarts() {
  std::array<uint32_t, MaxKeywordLen + 1> starts{};
  for (const tCKeyword& kw : CKeywords) starts[size_t(kw.Len)] |= 1u << (kw.Text[0] & 31);
  return starts;
}
constexpr std::array<uint32_t, MaxKeywordLen + 1> KeywordStarts = MakeKeywordStarts();

// Whether the four units at A and at B are the same, compared as one integer.
inline unsigned SameFourUnits(const void* A, const void* B) {
  uint64_t a, b;
  std::memcpy(&a, A, sizeof a);
  std::memcpy(&b, B, sizeof b);
  return a == b;
}

// The keyword that the word of Len characters (at least one) at Word is, as written; nullptr
// for none. The candidate's whole text is compared in overlapping windows of its own length.
inline const tCKeyword* FindKeyword(const QChar* Word, int32_t Len) {
  const uint32_t first = Word[0].unicode();
  if (uint32_t(Len) > uint32_t(MaxKeywordLen) || !(KeywordStarts[size_t(Len)] >> (first & 31) & 1))
    return nullptr;
  const uint32_t last = Word[Len - 1].unicode();
  const tKeywordSlot& slot = KeywordTable[KeywordSlot(first, last, uint32_t(Len))];
  if (((slot.Len ^ Len) | int32_t(slot.Shape ^ KeywordShape(first, last))) != 0) return nullptr;
  const char16_t* const text = slot.Text.data();
  if (Len < 4) return Word[1].unicode() == text[1] ? slot.Kw : nullptr;
  // Four units from the start, from the middle and up to the end cover up to twelve.
  const int32_t middle = (Len - 4) / 2, end = Len - 4;
  // And-ed as bits, not with &&: no branch a window.
  const unsigned same = SameFourUnits(Word, text) & SameFourUnits(Word + middle, text + middle) &
                        SameFourUnits(Word + end, text + end);
  return same != 0 ? slot.Kw : nullptr;
}

// The keyword Kw that the word of Len characters at the current character is, read as Word
// reads it. FindKeyword has compared the whole word, so it is taken without a second look.
tBlockTyp KeywordWord(const tCKeyword& Kw, int32_t Len) {
  if (Kw.Use == tKeywordUse::Type) {
    SkipTypeBody();
    return btDummyAbs;
  }
  SetArt(artKeyword, ScanPosition());
  SkipWord(Len);
  CState.CodeToken = false;
  if (Kw.Use == tKeywordUse::Namespace) return BraceBeforeSemicolon() ? btUnit : btDummy;
  return Kw.Typ;
}

// A letter or '_' starts a keyword or an identifier. A statement keyword is no statement
// text. Most words are names, which are read here.
inline tBlockTyp Word() {
  tScanState& S = ScanState;
  const int32_t len = WordLength();
  const tCKeyword* const kw = FindKeyword(S.LineData + S.CharPos.sp, len);
  if (!kw) {
    SkipWord(len);
    return btDummy;
  }
  return KeywordWord(*kw, len);
}

// Moves onto the last character of the line; a backslash there continues a preprocessor
// line onto the next line that has text.
void SkipToLineEnd(bool FollowContinuation) {
  SetColumn(ScanState.LineLen - 1);
  while (FollowContinuation && !AtEot() && ScanState.CurChar == u'\\') {
    NextLine();
    SetColumn(ScanState.LineLen - 1);
  }
}

bool StartsItsLine() {
  return SourceDoc.LineInfo[size_t(ScanState.CharPos.ze)].NonBlank1 == ScanState.CharPos.sp;
}

// char-literal -> "'" { char | "\" char } "'"
// string       -> """ { char | "\" char } """
// The escaped character is passed over alone, so that a backslash right after it starts
// an escape of its own: "\n\"" ends at its last quote. A doubled quote continues the
// literal.
//
// The last column of the literal that starts at column At of Line (whose last column is
// Last) with its quote, when it closes on that line; -1 where it goes on past the line's end
// or meets the end-of-text mark, which the walk across lines reads.
int32_t LiteralEndInLine(const QChar* Line, int32_t At, int32_t Last) {
  const char16_t quote = Line[At].unicode();
  for (int32_t i = At + 1; (i = FindStop(tStopChars{u'\\', quote}, Line, i, Last + 1)) <= Last;
       ++i) {
    const QChar c = Line[i];
    if (c == EotMark) return -1;
    if (c == u'\\') {
      if (i == Last || Line[i + 1] == EotMark) return -1;
      ++i;
    } else if (c == quote) {
      if (i == Last || Line[i + 1] != quote) return i;
      ++i;
    }
  }
  return -1;
}

void SkipLiteral(char16_t Quote) {
  tScanState& S = ScanState;
  if (const int32_t end = LiteralEndInLine(S.LineData, S.CharPos.sp, S.LineLen - 1); end >= 0) {
    StorePosition({S.CharPos.ze, end});
    S.CurChar = S.LineData[end];
    return;
  }
  const char* what = Quote == u'"' ? "string" : "character literal";
  for (;;) {
    NextCharUntil(tStopChars{u'\\', Quote}, what, CState.TokPos);
    if (ScanState.CurChar == u'\\')
      NextCharInside(what, CState.TokPos);
    else if (!SkipIfNext(Quote))
      return;
  }
}

// block-comment -> "/*" { char } "*/"
// The walk across lines, for a comment that does not close on its line: a call, so that the
// search in the line stays small where the token readers inline it.
[[gnu::noinline]] void SkipBlockCommentAcrossLines() {
  ScanState.InComment = true;
  NextChar();  // onto the opening star, which cannot also close the comment
  do NextCharUntil(tStopChars{u'*', u'*'}, "comment", CState.TokPos);
  while (!SkipIfNext(u'/'));
  ScanState.InComment = false;
}
// One that closes on its line is found there at once; the walk across lines reads the others.
inline void SkipBlockComment() {
  tScanState& S = ScanState;
  if (!S.HoldNext) {
    const QChar* const line = S.LineData;
    const int32_t last = S.LineLen - 1;
    // From after the opening star, which cannot also close the comment.
    for (int32_t j = S.CharPos.sp + 2;
         (j = FindStop(tStopChars{u'*', u'*'}, line, j, last + 1)) <= last; ++j) {
      if (line[j] == EotMark) break;
      if (j < last && line[j + 1] == u'/') {
        StorePosition({S.CharPos.ze, j + 1});
        S.CurChar = line[j + 1];
        return;
      }
    }
  }
  SkipBlockCommentAcrossLines();
}

// A comment that started its line inside a function was carried to the next token; before
// a closing brace, an opening brace or default it becomes a statement block of its own.
void CarriedCommentBlock(const tSourcePos& Start, const tSourcePos& Prev) {
  FoundTyp(btStm, Start.ze, Start.sp);
  Builder.ScanPos = Prev;
}

// comment           -> "//" { char } | "/*" { char } "*/"
// preprocessor-line -> "#" { char } ["\" line-end preprocessor-line]
// Skips the one that starts at the current character, c, and tells whether it carries the
// next token's start to itself: a block comment does, a line comment or a preprocessor line
// when it starts its line. Returns false when none starts here.
[[gnu::always_inline]] inline bool SkipCommentOrDirective(char16_t c, bool& Carry) {
  if (c != u'/' && c != u'#') return false;
  const tScanState& S = ScanState;
  const char16_t next = S.CharPos.sp + 1 < S.LineLen ? S.LineData[S.CharPos.sp + 1].unicode() : 0;
  const bool lineComment = c == u'/' && next == u'/';
  const bool blockComment = c == u'/' && next == u'*';
  if (!lineComment && !blockComment && c != u'#') return false;
  CState.CodeToken = false;
  SetArt(artComment, CState.TokPos);
  if (blockComment) {
    SkipBlockComment();
    Carry = true;
  } else {
    Carry = StartsItsLine();
    SkipToLineEnd(c == u'#');
  }
  return true;
}

// The ':' at the current character is half of a scope "::".
bool IsScopeColon() { return NextIs(u':') || PrevChar() == u':'; }

// The kind of the token that starts with the character c, which is no letter and starts no
// comment, read to its end.
[[gnu::always_inline]] inline tBlockTyp Punctuation(char16_t c) {
  switch (c) {
    case u'\'':
    case u'"':
      SkipLiteral(c);
      return btDummy;
    case u'(':
      ++CState.ParenDepth;
      return btDummy;
    case u')':
      --CState.ParenDepth;
      return btDummy;
    case u':':
      // a scope, as in case Mode::Fast:, ends no case label
      if (IsScopeColon()) return btDummy;
      return IsCaseLabel(Builder.CurBlock) ? btDblPoint : btDummy;
    case u';':
      return CState.InFunc ? btSemi : btDummy;
    case u'\\':
      if (!SkipIfNext(u'"')) SkipIfNext(u'\'');
      return btDummy;
    case u'_':
      return Word();
    case u'{':
      ++CState.BraceDepth;
      return btBegin;
    case u'}':
      --CState.BraceDepth;
      return btEnd;
    default:
      if (c >= 128 && IsIdentChar(ScanState.CurChar)) SkipIdent();
      return btDummy;
  }
}

// NextChar, then NextCharWhile(IsBlank): onto the first character of the next token, inside
// the line on a local pointer. Past the line's end that is the next line's first character,
// which is no blank. A held step, the end of an identifier and the text's end take the
// general walk.
inline void StepToToken() {
  tScanState& S = ScanState;
  if (!S.HoldNext && S.CurChar != EotMark) {
    const QChar* const line = S.LineData;
    const int32_t last = S.LineLen - 1;
    const int32_t ze = S.CharPos.ze;
    int32_t sp = S.CharPos.sp;
    while (sp < last) {
      const QChar c = line[++sp];
      if (!IsBlank(c)) {
        StorePosition({ze, sp});
        S.CurChar = c;
        return;
      }
    }
    if (sp != S.CharPos.sp) {  // onto the blank at the line's end
      S.CharPos.sp = sp;
      S.CurChar = line[sp];
    }
    if (!S.InIdent) {
      NextLine();
      return;
    }
  }
  NextChar();
  NextCharWhile(IsBlank);
}

// token -> word | literal | punctuation | end of text
// One step of GetToken: reads the token from the character after the last one read and
// returns true, having set TokPos and TokKind; returns false after a comment or preprocessor
// line inside a function, which Carry tells whether it carries the next token's start (Start)
// to itself; the step after it reads on. Prev is the last character before the step. Carried
// tells whether a comment may have been passed already: the first step of a token knows it
// has none and tests none of that state. The comment and punctuation readers are inlined into
// both steps: as calls of their own they cost more than the steps save.
template <bool Carried>
[[gnu::always_inline]] inline bool ReadToken(bool& Carry, tSourcePos& Prev, tSourcePos& Start) {
  const bool carry = Carried && Carry;
  if (!carry) Builder.ScanPos = ScanPosition();
  Prev = ScanPosition();
  Builder.StmFound = true;
  StepToToken();
  CState.CodeToken = true;
  if (!carry) Start = ScanPosition();
  CState.TokPos = ScanPosition();
  const char16_t c = ScanState.CurChar.unicode();
  CState.TokChar = c;
  tBlockTyp result;
  if (IsAsciiLetter(ScanState.CurChar)) {
    result = Word();
    if (result == btCaseElse && carry) {
      CarriedCommentBlock(Start, Prev);
      Start = CState.TokPos;
    }
  } else if (SkipCommentOrDirective(c, Carry)) {
    if (CState.InFunc) return false;
    result = btComment;
  } else if (c == EotMark) {
    CState.TokKind = btNil;
    if (ScanState.CurArt == artComment) {
      CState.TokPos = Start;
      ScanState.CharPos = Prev;  // the end of the comment; CurChar stays the end-of-text mark
    }
    return true;
  } else {
    result = Punctuation(c);
    if ((result == btBegin || result == btEnd) && carry && CState.InFunc) {
      CarriedCommentBlock(Start, Prev);
      Start = ScanPosition();
    }
  }
  if (CState.CodeToken) MarkCodeC();
  CState.TokPos = Start;
  CState.TokKind = result;
  return true;
}

// GetToken after a comment or preprocessor line inside a function.
[[gnu::noinline]] tBlockTyp GetTokenAfterComment(bool Carry, tSourcePos Start) {
  tSourcePos prev;
  while (!ReadToken<true>(Carry, prev, Start)) {
  }
  return CState.TokKind;
}

// Reads the next token: sets TokPos and TokKind and returns the kind. Comments and
// preprocessor lines are tokens at file level only; inside a function, one that starts its
// line moves the next token's start to itself, and before a brace or default it becomes a
// statement block of its own.
tBlockTyp GetToken() {
  bool carry = false;
  tSourcePos prev, start;
  if (ReadToken<false>(carry, prev, start)) return CState.TokKind;
  return GetTokenAfterComment(carry, start);
}

// How a character starts a token of plain text, which the readers of a statement, of
// parentheses and of file-level text read on past without a look: a name that is no
// keyword, a digit, an operator, a parenthesis, a literal. What starts any other token (a
// comment, a brace, ';', ':', a directive, the text's end) is left to GetToken.
enum tPlainStart : uint8_t { psNone, psChar, psWord, psOpen, psClose, psSlash, psQuote };

constexpr std::array<uint8_t, 128> MakePlainStarts() {
  std::array<uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    t[size_t(c)] = letter || c == '_'      ? psWord
                   : c == '('              ? psOpen
                   : c == ')'              ? psClose
                   : c == '/'              ? psSlash
                   : c == '\'' || c == '"' ? psQuote
                                           : psChar;
  }
  for (const char c : {' ', '\t', '#', ':', ';', '\\', '{', '}'}) t[size_t(c)] = psNone;
  t[EotMark] = psNone;
  return t;
}
constexpr std::array<uint8_t, 128> PlainStarts = MakePlainStarts();

// The last column of the plain token that starts at column At of Line, whose last column is
// Last; -1 where no plain token starts. Counts the parentheses into Depth.
inline int32_t PlainTokenEnd(const QChar* Line, int32_t At, int32_t Last, int32_t& Depth) {
  const char16_t c = Line[At].unicode();
  if (c >= 128) return -1;
  switch (PlainStarts[c]) {
    case psChar:
      return At;
    case psWord: {
      const int32_t end = IdentifierEnd(Line, At + 1, Last + 1);
      return FindKeyword(Line + At, end - At) ? -1 : end - 1;
    }
    case psOpen:
      ++Depth;
      return At;
    case psClose:
      --Depth;
      return At;
    case psSlash:  // a division, unless a comment starts here
      return At < Last && (Line[At + 1] == u'/' || Line[At + 1] == u'*') ? -1 : At;
    case psQuote:
      return LiteralEndInLine(Line, At, Last);
    default:
      return -1;
  }
}

// Where a walk over plain text stops, besides before the first token that is not plain: in
// a statement nowhere else; in parentheses after the token that closes them, a ';' inside
// them (as in a for header) being plain there; at file level before a '(', which may name a
// function.
enum class tPlainWalk : uint8_t { Statement, Parens, File };

// Where a walk over plain text stands: the last column of the last token read, that of the
// token before it, the parentheses open and whether the last token closed them.
struct tPlainRead {
  int32_t Sp, Before, Depth;
  bool Closed = false;
};

// Reads the plain tokens from the one after R.Sp on, one by one, up to the first that is
// not plain or the line's end.
template <tPlainWalk Walk>
void ReadPlainTokens(const QChar* Line, int32_t Last, tPlainRead& R) {
  for (;;) {
    int32_t at = R.Sp + 1;
    while (at <= Last && IsBlank(Line[at])) ++at;
    if (at > Last || (Walk == tPlainWalk::File && Line[at] == u'(')) return;
    const bool semiInParens = Walk == tPlainWalk::Parens && R.Depth > 0 && Line[at] == u';';
    const int32_t end = semiInParens ? at : PlainTokenEnd(Line, at, Last, R.Depth);
    if (end < 0) return;
    R.Before = R.Sp;
    R.Sp = end;
    if (Walk == tPlainWalk::Parens && R.Depth == 0) {
      R.Closed = true;
      return;
    }
  }
}

#if defined(__SSE2__)
// The classes of the 16 characters at Line, one bit each; Beyond tells whether any is at or
// above 127 (DEL, which the walk token by token reads as well, saves a test), and the others
// hold only where none is.
struct tPlainMasks {
  bool Beyond;
  uint32_t Ident;    // an ASCII letter, digit or '_'
  uint32_t Alpha;    // an ASCII letter or '_'
  uint32_t Special;  // one that PlainTokenEnd looks at by itself or that starts no plain token
};

inline tPlainMasks ClassifyPlain(const QChar* Line) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Line));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Line + 8));
  // One byte a character, saturated as signed: 127 and above become 0x7F or 0x80, the only
  // bytes whose sign one more sets.
  const __m128i v = _mm_packs_epi16(lo, hi);
  tPlainMasks m{};
  m.Beyond = _mm_movemask_epi8(_mm_add_epi8(v, _mm_set1_epi8(1))) != 0;
  if (m.Beyond) return m;
  // All below 127: compared as signed bytes.
  const auto eq = [&](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  // x + 128 - Low wraps the range onto the lowest signed bytes, all below it onto the highest.
  const auto in = [](__m128i x, char Low, char High) {
    return _mm_cmpgt_epi8(_mm_set1_epi8(char(-128 + High - Low + 1)),
                          _mm_add_epi8(x, _mm_set1_epi8(char(128 - Low))));
  };
  const auto mask = [](__m128i x) { return uint32_t(_mm_movemask_epi8(x)); };
  const __m128i alpha =
      _mm_or_si128(in(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z'), eq(v, '_'));
  m.Alpha = mask(alpha);
  m.Ident = mask(_mm_or_si128(alpha, in(v, '0', '9')));
  // Pairs that differ in the lowest bit: "#, ( ), : ;.
  const __m128i v1 = _mm_or_si128(v, _mm_set1_epi8(1));
  const __m128i pairs = _mm_or_si128(_mm_or_si128(eq(v1, '#'), eq(v1, ')')), eq(v1, ';'));
  const __m128i single =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(v, '\''), eq(v, '/')), eq(v, '\\')),
                   _mm_or_si128(_mm_or_si128(eq(v, '{'), eq(v, '}')), eq(v, char(EotMark))));
  m.Special = mask(_mm_or_si128(pairs, single));
  return m;
}

// ReadPlainTokens sixteen characters a step: each step classifies them at once and looks
// only at the starts of words and at the special characters; the others are
// plain tokens of one character. Returns whether it stopped at a token that is not plain,
// after the one that closes the parentheses or at the line's end; false where it leaves the
// rest of the line (a line shorter than a step, or a character at or above 127 ahead) to
// ReadPlainTokens.
template <tPlainWalk Walk>
bool ReadPlainTokensWide(const QChar* Line, int32_t Last, tPlainRead& R) {
  const int32_t size = Last + 1;
  // In parentheses, any token closes those that are open at none.
  if (size < 16 || (Walk == tPlainWalk::Parens && R.Depth == 0)) return false;
  // Every character after the start that is no blank belongs to a token read, so the last
  // token before column At ends at the last of them before it, found where the walk stops:
  // few blanks stand before a stop.
  const int32_t from = R.Sp;
  const auto lastBefore = [Line, from](int32_t At) {
    while (--At > from && IsBlank(Line[At])) {
    }
    return At;
  };
  // From pos, the first character not read yet, where a token starts: each step classifies
  // the 16 characters from there, or the line's last 16 with those before pos left out.
  for (int32_t pos = from + 1; pos < size;) {
    const int32_t base = std::min(pos, size - 16), stepEnd = base + 16;
    tPlainMasks m = ClassifyPlain(Line + base);
    if (m.Beyond) {
      R.Sp = lastBefore(pos);
      return false;
    }
    const uint32_t ahead = (0xFFFFu << (pos - base)) & 0xFFFF;
    m.Ident &= ahead;
    m.Special &= ahead;
    // The special characters and where words start: a letter or '_' after no identifier
    // character, or right after a digit (digits before a word are tokens of one character;
    // a word's own letters after its digits are passed over with the word).
    const uint32_t wordStarts = m.Alpha & (~(m.Ident << 1) | (m.Ident & ~m.Alpha) << 1);
    uint32_t events = (wordStarts & ahead) | m.Special;
    int32_t next = stepEnd;  // where the next step starts
    while (events) {
      const int32_t k = std::countr_zero(events);
      events &= events - 1;
      const int32_t at = base + k;
      if (m.Special >> k & 1) {
        switch (Line[at].unicode()) {
          case u'(':
          case u')':
            if (Walk == tPlainWalk::File && Line[at] == u'(') break;
            R.Depth += Line[at] == u'(' ? 1 : -1;
            if (Walk == tPlainWalk::Parens && R.Depth == 0) {
              R.Before = lastBefore(at);
              R.Sp = at;
              R.Closed = true;
              return true;
            }
            continue;
          case u';':
            if (Walk == tPlainWalk::Parens && R.Depth > 0) continue;
            break;
          case u'/':  // a division, unless a comment starts here
            if (at < Last && (Line[at + 1] == u'/' || Line[at + 1] == u'*')) break;
            continue;
          case u'\'':
          case u'"':
            if (const int32_t end = LiteralEndInLine(Line, at, Last); end >= 0) {
              next = end + 1;
              events = 0;
              continue;
            }
            break;
          default:
            break;
        }
        R.Sp = lastBefore(at);
        return true;
      }
      // A word: the identifier characters from here.
      const int32_t run = std::countr_zero(~(m.Ident >> k));
      events &= ~0u << (k + run);
      const int32_t start = base + k;
      int32_t end = start + run;
      if (end == stepEnd) end = IdentifierEnd(Line, end, size);
      if (FindKeyword(Line + start, end - start)) {
        R.Sp = lastBefore(start);
        return true;
      }
      if (end > stepEnd) next = end;  // the word runs on past this step
    }
    pos = next;
  }
  R.Sp = lastBefore(size);
  return true;  // at the line's end
}
#endif

// Reads the plain tokens ahead on line Ze (Line, whose last column is Last) from after column
// From, the current character, as GetToken reads them one by one (their run, their line's
// mark, the parentheses), walked on local pointers. Returns the last column read, From where
// none is; Closed tells whether it stopped after the token that closes the parentheses, which
// is then the current token.
template <tPlainWalk Walk>
[[gnu::always_inline]] inline int32_t TakePlainText(const QChar* Line, int32_t Last, int32_t Ze,
                                                    int32_t From, bool& Closed) {
  tScanState& S = ScanState;
  tPlainRead r{From, From, CState.ParenDepth};
#if defined(__SSE2__)
  if (!ReadPlainTokensWide<Walk>(Line, Last, r))
#endif
    ReadPlainTokens<Walk>(Line, Last, r);
  const int32_t sp = r.Sp;
  Closed = r.Closed;
  if (sp == From) return sp;
  if (S.CurArt != artStatement) {  // the run starts with the first token read
    int32_t first = From + 1;
    while (IsBlank(Line[first])) ++first;
    SetArt(artStatement, {Ze, first});
  }
  SetContent(Ze, ContentStatement);
  CState.ParenDepth = r.Depth;
  StorePosition({Ze, sp});
  S.CurChar = Line[sp];
  if (r.Closed) {  // the closing token is the current one, as GetToken leaves it
    Builder.ScanPos = {Ze, r.Before};
    Builder.StmFound = true;
    CState.TokPos = {Ze, sp};
    CState.TokKind = btDummy;
    CState.TokChar = Line[sp].unicode();
    CState.CodeToken = true;
  }
  return sp;
}

// TakePlainText at the current character, where no held step or text end stands in the way.
// Returns Closed.
template <tPlainWalk Walk>
bool SkipPlainText() {
  const tScanState& S = ScanState;
  if (S.HoldNext || AtEot()) return false;
  bool closed;
  TakePlainText<Walk>(S.LineData, S.LineLen - 1, S.CharPos.ze, S.CharPos.sp, closed);
  return closed;
}

// GetToken after the plain tokens ahead, which a statement reads on past without a look. A
// ';' right after them, the common end of a statement, is taken here as GetToken takes it.
tBlockTyp GetTokenPastPlainText() {
  tScanState& S = ScanState;
  if (S.HoldNext || AtEot()) return GetToken();
  const QChar* const line = S.LineData;
  const int32_t last = S.LineLen - 1, ze = S.CharPos.ze, from = S.CharPos.sp;
  bool closed;
  const int32_t sp = TakePlainText<tPlainWalk::Statement>(line, last, ze, from, closed);
  const int32_t semi = sp + 1;
  if (semi > last || line[semi] != u';') return GetToken();
  const tSourcePos at{ze, semi};
  Builder.ScanPos = {ze, sp};
  Builder.StmFound = true;
  StorePosition(at);
  S.CurChar = line[semi];
  CState.TokPos = at;
  CState.TokChar = u';';
  CState.CodeToken = true;
  const tBlockTyp kind = CState.InFunc ? btSemi : btDummy;
  CState.TokKind = kind;
  if (sp == from) SetContent(ze, ContentStatement);  // else the walk has marked the line
  if (S.CurArt != artStatement) SetArt(artStatement, at);
  return kind;
}

// GetToken until the kind is K ("{" or a label's ":") of the construct What that begins at
// At; the text must not end before.
void SkipUntil(tBlockTyp K, const char* What, const tSourcePos& At) {
  do {
    GetToken();
    if (CState.TokKind == btNil)
      throw EStructure(
          QStringLiteral("the text ends before the \"%1\" of the %2 at %3")
              .arg(QLatin1String(K == btBegin ? "{" : ":"), QLatin1String(What), PosText(At)));
  } while (CState.TokKind != K);
}

// SkipUntil(btDblPoint) for a label whose value, a number or a name, and its ':' follow its
// keyword (the current token) in the keyword's line, the common "case 2:" and "default:":
// the tokens are taken as GetToken takes them, in one look at the line. False, having taken
// nothing, for any other label, which SkipUntil reads. What GetToken sets for a token, this
// sets too: a change to the one is a change to the other.
bool TakeLabelInLine() {
  tScanState& S = ScanState;
  if (S.HoldNext || AtEot() || !IsCaseLabel(Builder.CurBlock)) return false;
  const QChar* const line = S.LineData;
  const int32_t size = S.LineLen, ze = S.CharPos.ze;
  const auto blanksFrom = [&](int32_t At) {
    while (At < size && IsBlank(line[At])) ++At;
    return At;
  };
  int32_t before = S.CharPos.sp;  // the last column of the token before the ':'
  int32_t colon = blanksFrom(before + 1);
  const int32_t first = colon;  // that of the label's first token
  if (colon < size && line[colon] != u':') {
    int32_t end = colon + 1;
    if (IsDecimalDigit(line[colon])) {  // a digit is a token of its own, and so is each after it
      while (end < size && IsDecimalDigit(line[end])) ++end;
      if (end < size && (IsIdentChar(line[end]) || line[end].unicode() >= 128)) return false;
    } else if (IsAsciiLetter(line[colon]) || line[colon] == u'_') {
      end = IdentifierEnd(line, end, size);
      if (FindKeyword(line + colon, end - colon)) return false;
    } else {
      return false;
    }
    before = end - 1;
    colon = blanksFrom(end);
  }
  // A ':' that is half of a scope "::" ends no label.
  if (colon >= size || line[colon] != u':' || (colon + 1 < size && line[colon + 1] == u':'))
    return false;
  CState.TokPos = {ze, first};  // where the label's run starts
  MarkCodeC();
  Builder.ScanPos = {ze, before};
  const tSourcePos at{ze, colon};
  StorePosition(at);
  S.CurChar = line[colon];
  CState.TokPos = at;
  CState.TokChar = u':';
  CState.CodeToken = true;
  CState.TokKind = btDblPoint;
  return true;
}

// GetToken until the parentheses opened so far are closed: those of the construct What that
// begins at At.
void SkipParens(const char* What, const tSourcePos& At) {
  do {
    if (SkipPlainText<tPlainWalk::Parens>()) continue;
    GetToken();
    if (CState.ParenDepth != 0 && CState.TokKind == btNil)
      throw EStructure(QStringLiteral("the text ends inside the parentheses of the %1 at %2")
                           .arg(QLatin1String(What), PosText(At)));
  } while (CState.ParenDepth != 0);
}

// ---- Grammar -------------------------------------------------------------------------

bool ParseStatement();

// stmt-list -> { stmt }
void ParseStatements() {
  while (ParseStatement()) {
  }
}

// compound -> "{" stmt-list "}"
void ParseCompound() {
  Found(btBegin);
  GetToken();
  ParseStatements();
  Found(btEnd);
  if (Builder.LastBlock->Prev && Builder.LastBlock->Prev->Typ == btProc) CState.InFunc = false;
  GetToken();
}

bool ListGoesOn() { return CState.TokKind != btElse && CState.TokKind != btEnd; }

// if-stmt -> "if" "(" cond ")" (";" | stmt ["else" stmt])
bool ParseIf() {
  const tSourcePos at = CState.TokPos;
  Found(btIf);
  const pBlockInfo saved = Builder.CurBlock;
  GetToken();
  SkipParens("if", at);
  GetToken();
  if (CState.TokKind == btSemi) {
    Builder.CurBlock->Typ = btStm;
    GetToken();
    return true;
  }
  Found(btThen);
  const bool r = ParseStatement();
  Builder.CurBlock = saved;
  if (CState.TokKind == btElse) {
    Builder.StmFound = true;
    Found(btElse);
    GetToken();
    return ParseStatement();
  }
  saved->Flags.include(flEmptyElse);
  Found(btElse);  // the empty else, which the builder leaves at once
  return r;
}

// loop-head -> ("for" | "while" | "catch") "(" header ")" (";" | stmt)
bool ParseLoop(tBlockTyp Typ, const char* What) {
  const tSourcePos at = CState.TokPos;
  Found(Typ);
  GetToken();
  SkipParens(What, at);
  GetToken();
  if (CState.TokKind == btSemi) {
    Builder.CurBlock->Typ = btStm;  // an empty body: the loop is drawn as a plain statement
    GetToken();
    return true;
  }
  return ParseStatement();
}

// for-stmt -> "for" "(" init ";" cond ";" step ")" (";" | stmt)
bool ParseFor() { return ParseLoop(btFor, "for"); }

// while-stmt -> ("while" | "catch") "(" cond ")" (";" | stmt)
bool ParseWhile() { return ParseLoop(btWhile, CState.TokKind == btExcept ? "catch" : "while"); }

// do-stmt -> "do" stmt "while" "(" cond ")" [";"]
bool ParseDo() {
  Found(btRepeat);
  GetToken();
  ParseStatement();
  const tSourcePos at = CState.TokPos;
  Found(btUntil);
  GetToken();
  SkipParens("while", at);
  GetToken();
  return CState.TokKind == btSemi;  // the caller reads the ';' as an empty statement
}

// try-block -> ("try" | "__try" | "__finally" | "__except" ...) compound
// Drawn as a loop-like block with its header and body; the handler or statement after it
// is read by the caller as part of the same statement.
void ParseTry() {
  const tSourcePos at = CState.TokPos;
  Found(btWhile);
  SkipUntil(btBegin, "try", at);
  ParseCompound();
}

// switch-stmt -> "switch" "(" expr ")" "{" { label stmt-list } "}"
void ParseSwitch() {
  const tSourcePos at = CState.TokPos;
  Found(btCase);
  SkipUntil(btBegin, "switch", at);
  ParseCompound();
  Builder.LastBlock->Typ = btCaseEnd;
}

// Counts the nesting of statements for as long as one is being read.
struct tNestingGuard {
  tNestingGuard() {
    if (++CState.StatementNesting > MaxStatementNesting)
      throw EStructure(QStringLiteral("statements at %1 nest deeper than %2")
                           .arg(PosText(CState.TokPos))
                           .arg(MaxStatementNesting));
  }
  ~tNestingGuard() { --CState.StatementNesting; }
};

// The statement's text up to its next token that is not plain; the first token of a
// statement places its block.
inline void ReadStatementText(bool& First) {
  if (First) Found(btDummy);
  GetTokenPastPlainText();
  First = false;
}

bool AtStatementEnd() { return CState.TokKind == btSemi && CState.ParenDepth == 0; }

// The ';' at a statement's end: the statement's end, then the next token. Returns whether the
// statement list around goes on.
bool EndStatement() {
  FoundTyp(btSemi, ScanState.CharPos.ze, ScanState.CharPos.sp);
  GetToken();
  return ListGoesOn();
}

// ParseStatement from its current token, past its first where First is not set.
bool ParseStatementFrom(bool First) {
  const tNestingGuard guard;
  bool first = First;
  for (;;) {
    // Statement text and the ';' that ends it, most of what a statement reads, are told
    // from the other kinds by two tests before the dispatch on those.
    if (CState.TokKind == btDummy) {
      ReadStatementText(first);
      continue;
    }
    if (AtStatementEnd()) return EndStatement();
    switch (CState.TokKind) {
      case btSemi:  // inside parentheses, as in a for header
        GetTokenPastPlainText();
        first = false;
        continue;
      case btBegin:
        if (PrevChar() == u'=') {  // an initializer list is part of the statement
          SkipGroup(u'{', u'}', "initializer list", ScanState.CharPos);
          --CState.BraceDepth;
          GetToken();
          first = false;
          continue;
        }
        ParseCompound();
        return ListGoesOn();
      case btIf:
        return ParseIf();
      case btCase:
        ParseSwitch();
        return ListGoesOn();
      case btCaseSel:
      case btCaseElse: {
        const tSourcePos at = CState.TokPos;
        Found(CState.TokKind);
        if (!TakeLabelInLine()) SkipUntil(btDblPoint, "case label", at);
        GetToken();
        continue;  // the statement after the label starts a placeholder
      }
      case btFor:
        return ParseFor();
      case btWhile:
        if (first) return ParseWhile();
        CState.TokKind = btUntil;  // a while inside a statement ends it as the condition of a do
        return false;
      case btRepeat:
        return ParseDo();
      case btTry:
        ParseTry();
        first = true;
        continue;
      case btExcept:
        return ParseWhile();
      case btNil:
      case btElse:
      case btUntil:
      case btEnd:
        return false;
      default:
        ReadStatementText(first);
        continue;
    }
  }
}

// stmt -> ";" | compound | if-stmt | switch-stmt | ("case" expr | "default") ":" stmt
//       | for-stmt | while-stmt | do-stmt | try-block stmt | catch-clause | tokens ";"
// Returns whether the statement list around goes on. Text up to the ';' that ends it, most
// statements, nests nothing, so it is read without the frame of the other forms (a statement
// already too deep goes there at once and fails); their reader takes over from the first
// token that is no text.
bool ParseStatement() {
  if (CState.TokKind != btDummy || CState.StatementNesting >= MaxStatementNesting)
    return ParseStatementFrom(true);
  bool first = true;
  do ReadStatementText(first);
  while (CState.TokKind == btDummy);
  if (AtStatementEnd()) return EndStatement();
  return ParseStatementFrom(false);
}

bool BlankLineBefore() { return Builder.ScanPos.ze + 1 < CState.TokPos.ze; }

// A file-level block starts at the current token. Nothing of its text has been read yet, so
// a second start at the same token, or a namespace, takes this placeholder instead of
// leaving an empty statement block behind.
void StartFileBlock() {
  Found(btDummy);
  Builder.StmFound = false;
}

// A namespace token that was just placed as a statement start takes the kind itself, as
// the builder lets every waiting placeholder do; the namespace's flag then goes onto it.
void FoundNamespace() {
  if (Builder.LastBlock->Typ == btDummy && !Builder.StmFound) {
    Builder.CurBlock->Typ = btUnit;
    Builder.CurBlock->Flags.include(flCompound);
  } else {
    Found(btUnit);
  }
}

bool IsNamespaceBegin(const pBlockInfo B) {
  return B->Typ == btBegin && B->Prev && B->Prev->Typ == btUnit;
}

// function-definition -> header compound
// The file-level block current at the header's parenthesis becomes the fixed sub view.
void ParseFunction() {
  const pBlockInfo view = CState.FuncCandidate;
  view->Typ = btSubViewFix;
  view->Flags.include(fl_AutoSubFix);
  Builder.CurBlock = view;  // blocks placed between the parenthesis and the brace stay outside
  Found(btProc);
  Builder.CurBlock->TxtStart = view->TxtStart;
  Builder.CurBlock->TxtEnde = view->TxtEnde;
  SubInfo(view).Header = SourceDoc.Lines.String(CState.CandidateLine);
  CState.FuncCandidate = nullptr;
  CState.InFunc = true;
  ParseCompound();
  while (Builder.CurBlock->Prev && Builder.CurBlock->Typ != btBegin) CloseBlock();
  // What follows starts a new file-level block, unless it closes the namespace around.
  const bool atRoot = !Builder.CurBlock->Prev;
  const bool inNamespace = IsNamespaceBegin(Builder.CurBlock) && CState.TokKind != btEnd;
  if ((atRoot || inNamespace) && Builder.LastBlock->Typ == btEnd && CState.TokKind != btNil)
    StartFileBlock();
  CState.InFunc = false;
}

// A "(" of a file-level block that may become a function. The view's header is the line
// that names the function: that of the last "(" outside other parentheses (not one inside
// the parameter list) before a constructor's member-initializer list (whose parentheses
// name members), so "A::A(" heads the view rather than "    , m_buffer(new QBuffer)".
// Outside is the parenthesis depth around it.
void NoteCandidateParen(int32_t Outside) {
  if (CState.FuncCandidate != Builder.LastBlock) {
    CState.FuncCandidate = Builder.LastBlock;
    CState.CandidateDepth = Outside;
    CState.InInitializerList = false;
    CState.CandidateLine = ScanState.CharPos.ze;
  } else if (Outside == CState.CandidateDepth && !CState.InInitializerList) {
    CState.CandidateLine = ScanState.CharPos.ze;
  }
}

// function-candidate -> statement-block "(" ... ")" [":" initializers] "{"
// For the token just read at file level: the "(" of a statement block at file level (or
// directly in a namespace) makes that block the candidate, which a ";" drops; a ":" after
// its parameters begins a constructor's initializer list.
void FunctionCandidateRule() {
  switch (CState.TokChar) {
    case u'(': {
      const pBlockInfo parent = Builder.CurBlock->Prev;
      const pBlockInfo grand = parent ? parent->Prev : nullptr;
      const bool inNamespace = CState.BraceDepth == 1 && grand && grand->Typ == btUnit;
      if (Builder.LastBlock->Typ == btDummy && (CState.BraceDepth == 0 || inNamespace))
        NoteCandidateParen(CState.ParenDepth - 1);
      break;
    }
    case u':':
      if (CState.TokKind == btDummy && !IsScopeColon() && CState.FuncCandidate &&
          CState.ParenDepth == CState.CandidateDepth)
        CState.InInitializerList = true;
      break;
    case u';':
      CState.FuncCandidate = nullptr;
      break;
  }
}

// The next token at file level, with the function-candidate rule applied to it.
void NextFileToken() {
  GetToken();
  FunctionCandidateRule();
}

// file -> { declaration | function-definition | namespace | comment | preprocessor-line }
// namespace -> "namespace" [name] "{" file "}"
void ParseTopLevel() {
  NextFileToken();
  if (CState.TokKind == btComment)
    Builder.ScanPos.ze = -2;  // so that the first comment starts a block
  else
    StartFileBlock();
  for (;;) {
    switch (CState.TokKind) {
      case btNil:
        return;
      case btUnit: {
        const tSourcePos at = CState.TokPos;
        FoundNamespace();
        SkipUntil(btBegin, "namespace", at);
        CState.FuncCandidate = nullptr;  // the namespace's brace opens no function
        Found(btBegin);
        NextFileToken();
        StartFileBlock();
        break;
      }
      case btBegin:
        if (CState.FuncCandidate)
          ParseFunction();
        else
          NextFileToken();  // a brace at file level that opens no function
        break;
      case btDummy:
        if (BlankLineBefore()) StartFileBlock();
        SkipPlainText<tPlainWalk::File>();
        NextFileToken();
        break;
      case btComment:
        if (BlankLineBefore())
          StartFileBlock();
        else
          Builder.LastBlock->TxtEnde = ScanState.CharPos;
        NextFileToken();
        break;
      case btEnd:
        if (Builder.CurBlock->Prev && Builder.CurBlock->Prev->Typ == btUnit) {
          // The first namespace that closes ends the analysis.
          Found(btEnd);
          Builder.CurBlock = Builder.CurBlock->Prev;
          NextFileToken();
          if (Builder.LastBlock->Typ == btEnd && CState.TokKind != btNil) Found(btStm);
          Builder.ScanPos = ScanState.CharPos;
          return;
        }
        NextFileToken();
        break;
      default:
        NextFileToken();
        break;
    }
  }
}

// file -> the whole text, then its end.
void ParseFile() {
  CState = {};
  InitScan(SourceDoc.Proc.toLower());
  StepBack();  // the first NextChar of GetToken lands on the first character
  ParseTopLevel();
  FoundTyp(btClose, 0, 0);
  ScanState.CharPos.ze = MaxInt;
  CState.TokPos = ScanState.CharPos;
  SetArt(artUnknown, CState.TokPos);
}

EFatal ParseCError(const std::exception* Cause) {
  return ParserError(Cause ? QString::fromStdString(Cause->what()) : QString());
}

}  // namespace

void ParseCOrThrow() { GuardedParse(ParseFile, ParseCError); }
