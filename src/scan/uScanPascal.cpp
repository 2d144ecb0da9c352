// The Pascal block parser: one pass over the characters, no tree of its own. Each token
// is classified with the scanner; every construct that opens, continues or closes a block
// is reported to the builder. The parser keeps only what tells declarations from
// statements: the mode (InBody), open type bodies (ClassNesting), whether headings open
// procedures (ImplPart), and whether a statement may start at the next token.
#include "scan/uScan.h"

#include <algorithm>
#include <new>

bool SubInterface = true;

namespace {

struct tClassPrefix {
  int32_t ze = -1;  // -1: none pending
  int32_t sp = 0;
  tSourcePos SavedScanPos;
};

// One parse's state.
bool InBody;
bool ImplPart;
int32_t ClassNesting;
tClassPrefix ClassPrefix;
bool StmFollows;
pBlockInfo SavedLast;
bool SavedPending;
int32_t SavedCol;
tSourcePos TokStart;
tSourcePos WordStart;     // the first character of the current word
tSourcePos TypeBodyFrom;  // the word that opened the outermost open type body
bool Stopped;  // the restricted parse reached the end of its procedure
bool NestedComments;  // a {$mode} directive asked for brace comments that nest

constexpr pBlockInfo None = nullptr;

void Found(tBlockTyp Typ) { FoundTyp(Typ, CharPos.ze, SavedCol); }

void OpenTypeBody() {
  if (ClassNesting++ == 0) TypeBodyFrom = WordStart;
}

// Reports Typ and gives the new block flag F; a placeholder that took the kind instead is
// no block of this report, and flagging it is a structure failure.
void FoundWith(tBlockTyp Typ, tBlockFlags F) {
  const uint32_t before = TBlock::Count();
  Found(Typ);
  if (TBlock::Count() == before) throw PlaceholderTookKind(CharPos.ze, SavedCol);
  CurBlock->Flags.include(F);
}

// Changes the kind of the open run without switching CurArt.
void OpenRunIsStatement() { TextRuns[size_t(TextRunCount)].Art = artStatement; }

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Reads ahead in a line from column From without moving the scan; in the current line
// unless another is given.
class tLookAhead {
 public:
  explicit tLookAhead(int32_t From)
      : tLookAhead(QStringView(ScanDetail::LineData, ScanDetail::LineLen), From) {}
  tLookAhead(QStringView Text, qsizetype From) : Line(Text), At_(From) {}
  bool AtEnd() const { return At_ >= Line.size(); }
  bool At(char16_t c) const { return !AtEnd() && Line[At_] == c; }
  int32_t Column() const { return int32_t(At_); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Line[At_])) ++At_;
  }
  // The lower-case word W stands here as a whole word; if so, moves behind it.
  bool Word(QLatin1StringView W) {
    if (At_ + W.size() > Line.size()) return false;
    for (qsizetype i = 0; i < W.size(); ++i)
      if (LowerChar(Line[At_ + i]) != char16_t(W[i].unicode())) return false;
    if (At_ + W.size() < Line.size() && IsIdentChar(Line[At_ + W.size()])) return false;
    At_ += W.size();
    return true;
  }
  // Moves behind the Close that ends the group opened here; false when the line ends first.
  bool SkipPast(char16_t Close) {
    for (qsizetype i = At_ + 1; i < Line.size(); ++i)
      if (Line[i] == Close) {
        At_ = i + 1;
        return true;
      }
    return false;
  }

 private:
  QStringView Line;
  qsizetype At_;
};

// The next word after column From of the current line, on this line or on the next that
// has text, is the lower-case word W.
bool NextWordIs(int32_t From, QLatin1StringView W) {
  tLookAhead ahead(From);
  ahead.SkipBlanks();
  if (!ahead.AtEnd()) return ahead.Word(W);
  for (int32_t ze = CharPos.ze + 1; ze < SourceDoc.Lines.size(); ++ze) {
    const QString& line = SourceDoc.Lines[ze];
    qsizetype i = 0;
    while (i < line.size() && line[i].unicode() < 33) ++i;
    if (i < line.size()) return tLookAhead(line, i).Word(W);
  }
  return false;
}

// The token before the current one is the lower-case word W.
bool PrevWordIs(QLatin1StringView W) {
  if (ScanPos.ze < 0 || ScanPos.ze >= SourceDoc.Lines.size()) return false;
  const QString& line = SourceDoc.Lines[ScanPos.ze];
  const qsizetype end = qsizetype(ScanPos.sp) + 1, start = end - W.size();
  if (start < 0 || end > line.size()) return false;
  for (qsizetype i = 0; i < W.size(); ++i)
    if (LowerChar(line[start + i]) != char16_t(W[i].unicode())) return false;
  return start == 0 || !IsIdentChar(line[start - 1]);
}

// heading -> [class] (procedure | function | constructor | destructor | operator) ...
void HeadingRule() {
  if (ClassPrefix.ze >= 0) {
    ScanPos = ClassPrefix.SavedScanPos;
    FoundTyp(btProc, ClassPrefix.ze, ClassPrefix.sp);
    ClassPrefix.ze = -1;
  } else {
    Found(btProc);
  }
}

// A procedural type follows ":", "=" or "of" (array of procedure); it opens no procedure.
void ProcedureRule() {
  const QChar prev = PrevChar();
  if (ImplPart && prev != u':' && prev != u'=' && !PrevWordIs(QLatin1StringView("of"))) {
    if (ClassNesting == 0) HeadingRule();
  } else {
    SavedLast = None;
  }
}

// class-type -> "=" ["packed" | "bitpacked"] class
//               ( ";" | of ... | ["abstract" | "sealed"] "(" ancestors ")" [body] | body )
void ClassRule() {
  SavedLast = None;
  const bool declared = PrevChar() == u'=' || PrevWordIs(QLatin1StringView("packed")) ||
                        PrevWordIs(QLatin1StringView("bitpacked"));
  if (declared && ScanPos.ze == CharPos.ze) {
    const int32_t line = CharPos.ze;
    NextChar();
    SkipBlanks();
    // "of" as a whole word on the keyword's line: a field on the next line may begin with o.
    const bool metaclass =
        CharPos.ze == line && LowerChar(CurChar) == u'o' && KeywordMatches("of", 2);
    tLookAhead ahead(CharPos.sp);
    if (ahead.Word(QLatin1StringView("abstract")) || ahead.Word(QLatin1StringView("sealed"))) {
      ahead.SkipBlanks();
      if (ahead.At(u'(')) SetColumn(ahead.Column());  // its ancestor list decides as "(" does
    }
    if (CurChar == u';' || metaclass) {
      // forward declaration or metaclass: no body
    } else if (CurChar == u'(') {
      const tSourcePos list = CharPos;
      do {
        NextChar();
        RequireNotEot("ancestor list", list);
      } while (CurChar != u')' && !AtEolBlank());
      if (CurChar == u')') {
        do NextChar();
        while (CharPos.ze == line && !AtEolBlank() && CurChar != u';' && !AtEot());
        if (CurChar != u';') OpenTypeBody();
      }
    } else {
      OpenTypeBody();
    }
    StepBack();
  } else if (ClassNesting == 0) {
    ClassPrefix = {CharPos.ze, CharPos.sp - 4, ScanPos};
  }
}

// Returns false when the rule does not apply (not a type declaration).
bool InterfaceTypeRule() {
  if (PrevChar() != u'=') return false;
  NextChar();
  while (CurChar == u' ' && !AtEolBlank()) NextChar();
  if (CurChar != u';') OpenTypeBody();
  StepBack();
  return true;
}

// objc-type -> "=" ("objcclass" | "objcprotocol" | "objccategory")
//              ["external" ["name" string]] ["(" ancestors ")"] (";" | body)
// A ";" right after the word, the external name or the ancestor list ends a declaration
// without body; anything else on the line, or its end, begins the body.
void ObjcTypeRule() {
  SavedLast = None;
  tLookAhead ahead(CharPos.sp + 1);
  ahead.SkipBlanks();
  if (ahead.Word(QLatin1StringView("external"))) {
    ahead.SkipBlanks();
    if (ahead.Word(QLatin1StringView("name"))) {
      ahead.SkipBlanks();
      if (ahead.At(u'\'')) ahead.SkipPast(u'\'');
      ahead.SkipBlanks();
    }
  }
  if (ahead.At(u'(')) {
    ahead.SkipPast(u')');
    ahead.SkipBlanks();
  }
  if (!ahead.At(u';')) OpenTypeBody();
}

// The Objective-Pascal type word at the current character, or nil.
const char* ObjcTypeWord() {
  for (const char* word : {"objcclass", "objcprotocol", "objccategory"})
    if (KeywordMatches(word, int32_t(std::char_traits<char>::length(word)))) return word;
  return nullptr;
}

void SkipToNonBlank() {
  do NextChar();
  while (CurChar == u' ' || CurChar == u'\t');
}

// reference to (procedure | function): the procedural word is read as an identifier.
void ReferenceRule() {
  NextChar();
  SkipToNonBlank();
  NextChar();
  SkipToNonBlank();
  OpenRunIsStatement();
  InIdent = true;
}

void DeclOnly() {
  CurBlock->Typ = btFree;
  if (CurBlock->Prev && CurBlock->Prev->Typ == btSubViewFix) {
    CurBlock = CurBlock->Prev;
    CurBlock->SubInfo.Header.clear();
  }
  LastBlock = CurBlock;
  CurBlock->Typ = btDummy;
  CurBlock->Sub = nullptr;
  OpenRunIsStatement();
}

// "external" stands among a heading's directives: after a ";" or a directive comment, or
// opening a bracketed list ([external name 'x']). A ":" or "," after it makes it a name
// being declared (a parameter or variable called External).
bool ExternalIsDirective() {
  const QChar prev = PrevChar();
  tLookAhead ahead(CharPos.sp + 1);
  ahead.SkipBlanks();
  if (ahead.At(u':')) return false;
  if (prev == u'[') return true;
  return (prev == u';' || prev == u'}') && !ahead.At(u',');
}

void EndOfStatementBlock() {
  Found(btEnd);
  pBlockInfo parent = LastBlock->Prev;
  if (!parent || parent->Typ != btProc) return;
  if (parent->Flags.has(flAnonymProc)) {
    StmFollows = true;
    return;
  }
  InBody = false;
  if (Restricted && CurBlock->Typ == btMain) {
    SetColumn(int32_t(SourceDoc.Lines[CharPos.ze].size()) - 1);
    ScanPos = CharPos;
    Stopped = true;
  }
}

bool Kw(const char* k) { return MatchKeyword(k); }

// Statement mode: returns true when a keyword matched.
bool StatementKeyword(char16_t c) {
  switch (c) {
    case 'a':
      if (Kw("asm")) { Found(btAsm); StmFollows = true; return true; }
      return false;
    case 'b':
      if (Kw("begin")) { Found(btBegin); StmFollows = true; return true; }
      return false;
    case 'c':
      if (Kw("case")) { if (ClassNesting == 0) Found(btCase); return true; }
      return false;
    case 'd':
      if (Kw("do")) { StmFollows = true; return true; }
      return false;
    case 'e':
      if (Kw("else")) { Found(btElse); StmFollows = true; return true; }
      if (Kw("except")) { Found(btExcept); StmFollows = true; return true; }
      if (Kw("end")) { EndOfStatementBlock(); return true; }
      return false;
    case 'f':
      if (Kw("for")) { Found(btFor); return true; }
      if (Kw("finally")) { Found(btFinally); StmFollows = true; return true; }
      if (Kw("finalization")) { Found(btFinal); InBody = true; StmFollows = true; return true; }
      if (Kw("function")) break;
      return false;
    case 'i':
      if (Kw("if")) { Found(btIf); return true; }
      return false;
    case 'o':
      if (Kw("of")) { StmFollows = true; return true; }
      if (Kw("on")) { Found(btOn); return true; }
      return false;
    case 'p':
      if (Kw("procedure")) break;
      return false;
    case 'r':
      if (Kw("repeat")) {
        FoundWith(btRepeat, flCompound);
        StmFollows = true;
        return true;
      }
      return false;
    case 't':
      if (Kw("then")) { Found(btThen); StmFollows = true; return true; }
      if (Kw("try")) { Found(btTry); StmFollows = true; return true; }
      return false;
    case 'u':
      if (Kw("until")) { Found(btUntil); return true; }
      return false;
    case 'w':
      if (Kw("with")) { Found(btWith); return true; }
      if (Kw("while")) { Found(btWhile); return true; }
      return false;
    default:
      return false;
  }
  // An anonymous method: the statement around it goes on after its body.
  FoundWith(btProc, flAnonymProc);
  InBody = false;
  return true;
}

// Declaration mode: returns true when a keyword matched.
bool DeclarationKeyword(char16_t c) {
  switch (c) {
    case 'a':
      if (Kw("asm")) { Found(btAsm); StmFollows = true; return true; }
      return false;
    case 'b':
      if (Kw("begin")) { Found(btBegin); InBody = true; StmFollows = true; return true; }
      return false;
    case 'c':
      if (Kw("const")) return true;
      if (Kw("constructor")) {
        if (ClassNesting == 0 && PrevChar() != u',') HeadingRule();
        return true;
      }
      if (Kw("class")) { ClassRule(); return true; }
      return false;
    case 'd':
      if (Kw("dispinterface")) {
        if (!InterfaceTypeRule()) Found(btDummy);
        SavedLast = None;
        return true;
      }
      if (Kw("destructor")) { if (ClassNesting == 0) HeadingRule(); return true; }
      return false;
    case 'e':
      if (Kw("end")) {
        if (ClassNesting > 0)
          --ClassNesting;
        else
          Found(btEnd);
        return true;
      }
      if (Kw("external")) {
        if (CurBlock->Typ == btProc && ExternalIsDirective()) DeclOnly();
        return true;
      }
      return false;
    case 'f':
      if (Kw("function")) { ProcedureRule(); return true; }
      if (Kw("finalization")) { Found(btFinal); StmFollows = true; return true; }
      if (Kw("forward")) {
        if (CurBlock->Typ == btProc && PrevChar() == u';' && CharAfter() == u';') DeclOnly();
        return true;
      }
      return false;
    case 'i':
      if (Kw("implementation")) {
        if (SubInterface) Found(btSubViewTmp);
        ImplPart = true;
        Found(btDummy);
        SavedLast = None;
        return true;
      }
      if (Kw("initialization")) { Found(btInitial); InBody = true; StmFollows = true; return true; }
      if (Kw("interface")) {
        if (!InterfaceTypeRule()) Found(SubInterface ? btSubViewFix : btDummy);
        SavedLast = None;
        return true;
      }
      return false;
    case 'l':
      if (Kw("library")) { Found(btUnit); ImplPart = true; return true; }
      return false;
    case 'o':
      if (Kw("object")) {
        if (PrevChar().toLower() != u'f') OpenTypeBody();
        SavedLast = None;
        return true;
      }
      if (Kw("operator")) {
        // As procedure headings: in the interface part a declaration, not a block.
        if (ImplPart && ClassNesting == 0)
          HeadingRule();
        else
          SavedLast = None;
        return true;
      }
      // Only a type declaration makes these words keywords; elsewhere they are names.
      if (const char* objc = ObjcTypeWord(); objc && PrevChar() == u'=') {
        Kw(objc);
        ObjcTypeRule();
        return true;
      }
      return false;
    case 'p':
      if (Kw("program")) { Found(btUnit); ImplPart = true; return true; }
      if (Kw("procedure")) { ProcedureRule(); return true; }
      return false;
    case 'r':
      if (Kw("record")) { OpenTypeBody(); return true; }
      // "reference to": a method-reference type; a lone Reference is a name.
      if (KeywordMatches("reference", 9) && NextWordIs(CharPos.sp + 9, QLatin1StringView("to"))) {
        Kw("reference");
        if (ImplPart) ReferenceRule();
        return true;
      }
      return false;
    case 't':
      if (Kw("type")) {
        // "= type helper for T" has a body, as record and class helpers have.
        if (PrevChar() == u'=' && NextWordIs(CharPos.sp + 1, QLatin1StringView("helper")))
          OpenTypeBody();
        return true;
      }
      return false;
    case 'u':
      if (Kw("unit")) { Found(btUnit); ImplPart = false; return true; }
      return Kw("uses");
    case 'v':
      return Kw("var");
    default:
      return false;
  }
}

void WordTail() {
  if (InIdent) MarkCode();
  const int32_t col = CharPos.sp;
  const bool restore = LastBlock == SavedLast;
  if (restore) {
    StmPending = SavedPending;
    CharPos.sp = SavedCol;
  }
  if (StmFollows) {
    StmPending = true;
  } else if (StmPending) {
    FoundTyp(btDummy, CharPos.ze, CharPos.sp);
    StmPending = false;
  }
  if (restore) CharPos.sp = col;
  ScanPos = CharPos;
  NextChar();
}

void Word() {
  SavedLast = LastBlock;
  SavedPending = StmPending;
  SavedCol = CharPos.sp;
  WordStart = CharPos;
  const char16_t c = LowerChar(CurChar);
  const bool matched = InBody ? StatementKeyword(c) : DeclarationKeyword(c);
  if (!matched) InIdent = true;
  if (!Stopped) WordTail();
}

void CharTail() {
  if (StmFollows) {
    StmPending = true;
  } else if (StmPending) {
    StmPending = false;
    FoundTyp(btDummy, TokStart.ze, TokStart.sp);
  }
  ScanPos = CharPos;
  NextChar();
}

void MarkCommentLines() {
  for (int32_t ze = TokStart.ze; ze <= CharPos.ze; ++ze) SetContent(ze, 2);
}

// {$mode objfpc} and {$mode fpc} let brace comments nest, as that compiler reads them; any
// other mode, and a source without the directive, ends a comment at its first "}".
void NoteModeDirective() {
  tLookAhead ahead(CharPos.sp + 1);
  if (!ahead.At(u'$')) return;
  tLookAhead word(ahead.Column() + 1);
  if (!word.Word(QLatin1StringView("mode"))) return;
  word.SkipBlanks();
  NestedComments = word.Word(QLatin1StringView("objfpc")) || word.Word(QLatin1StringView("fpc"));
}

void BraceComment() {
  InComment = true;
  SetArt(artComment, CharPos);
  NoteModeDirective();
  int32_t depth = 1;
  do {
    NextChar();
    RequireNotEot("brace comment", TokStart);
    if (CurChar == u'}')
      --depth;
    else if (CurChar == u'{' && NestedComments)
      ++depth;
  } while (depth > 0);
  MarkCommentLines();
  InComment = false;
}

void ParenStarComment() {
  InComment = true;
  SetArt(artComment, CharPos);
  NextChar();
  do {
    NextChar();
    RequireNotEot("(* comment", TokStart);
  } while (!(CurChar == u'*' && NextIs(u')')));
  MarkCommentLines();
  NextChar();
  InComment = false;
}

bool IsOpenerForComment(pBlockInfo B) {
  switch (B->Typ) {
    case btBegin: case btThen: case btElse: case btCaseEnd: case btEnd:
      return !B->Prev || (B->Prev->Typ != btUnit && B->Prev->Typ != btProc);
    default:
      return false;
  }
}

void LineComment() {
  const bool firstOnLine =
      SourceDoc.LineInfo[size_t(TokStart.ze)].NonBlank1 == TokStart.sp;
  StmFound = firstOnLine;
  if (ScanPos.ze == CharPos.ze || LastBlock->Typ == btIf) {
    if (IsOpenerForComment(LastBlock)) FoundTyp(btDummy, TokStart.ze, TokStart.sp);
  } else {
    FoundTyp(firstOnLine ? btComment : btDummyAbs, TokStart.ze, TokStart.sp);
  }
  SetArt(artComment, CharPos);
  SetColumn(int32_t(SourceDoc.Lines[CharPos.ze].size()) - 1);
  SetContent(CharPos.ze, 2 | 4);
  ScanPos = CharPos;
  NextLine();
}

bool IsDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) {
  const char16_t l = LowerChar(c);
  return IsDecimalDigit(c) || (l >= u'a' && l <= u'f');
}
bool IsOctalDigit(QChar c) { return c >= u'0' && c <= u'7'; }
bool IsBinaryDigit(QChar c) { return c == u'0' || c == u'1'; }

// The digits of a number that starts with First: "$" hex, "&" octal, "%" binary, else decimal.
using tDigitTest = bool (*)(QChar);
tDigitTest DigitsAfter(QChar First) {
  switch (First.unicode()) {
    case u'$': return IsHexDigit;
    case u'&': return IsOctalDigit;
    case u'%': return IsBinaryDigit;
    default: return IsDecimalDigit;
  }
}

// number -> digits ["." digits] [("e" | "E") ["+" | "-"] digits]
//         | "$" hexdigits | "&" octdigits | "%" bindigits
// A number ends where its digits end, so a keyword written right after it (8then) is read
// as one. Returns the column of its last character; From is its first.
int32_t NumberEnd(int32_t From) {
  using ScanDetail::LineData, ScanDetail::LineLen;
  int32_t i = From + 1;
  const auto skip = [&](auto isDigit) {
    while (i < LineLen && isDigit(LineData[i])) ++i;
  };
  if (!IsDecimalDigit(LineData[From])) {
    skip(DigitsAfter(LineData[From]));
    return i - 1;
  }
  skip(IsDecimalDigit);
  if (i + 1 < LineLen && LineData[i] == u'.' && IsDecimalDigit(LineData[i + 1])) {
    i += 2;
    skip(IsDecimalDigit);
  }
  if (i < LineLen && LowerChar(LineData[i]) == u'e') {
    int32_t k = i + 1;
    if (k < LineLen && (LineData[k] == u'+' || LineData[k] == u'-')) ++k;
    if (k < LineLen && IsDecimalDigit(LineData[k])) {
      i = k + 1;
      skip(IsDecimalDigit);
    }
  }
  return i - 1;
}

// The "$", "&" or "%" at the current character starts a number: a digit of its base follows.
bool StartsPrefixedNumber() {
  return CharPos.sp + 1 < ScanDetail::LineLen &&
         DigitsAfter(CurChar)(ScanDetail::LineData[CharPos.sp + 1]);
}

void ReadNumber() {
  MarkCode();
  SetColumn(NumberEnd(CharPos.sp));
}

// A run of at least three apostrophes, an odd number, with nothing after it on its line
// opens a string of many lines (Delphi); its length, else 0.
int32_t MultiLineQuotes() {
  using ScanDetail::LineData, ScanDetail::LineLen;
  int32_t i = CharPos.sp;
  while (i < LineLen && LineData[i] == u'\'') ++i;
  const int32_t n = i - CharPos.sp;
  while (i < LineLen && IsBlank(LineData[i])) ++i;
  return n >= 3 && n % 2 == 1 && i == LineLen ? n : 0;
}

// The string of many lines ends at the first line that begins with as many apostrophes.
void SkipMultiLineString(int32_t Quotes) {
  SetColumn(CharPos.sp + Quotes - 1);
  for (;;) {
    NextChar();
    RequireNotEot("string of many lines", TokStart);
    if (CharPos.sp != SourceDoc.LineInfo[size_t(CharPos.ze)].NonBlank1) continue;
    const QStringView rest = QStringView(SourceDoc.Lines[CharPos.ze]).mid(CharPos.sp);
    if (rest.size() >= Quotes && rest.first(Quotes).count(u'\'') == Quotes) {
      SetColumn(CharPos.sp + Quotes - 1);
      return;
    }
  }
}

// string -> quote { char | quote quote } quote
// A string ends at the end of its line at the latest, so that one stray quote does not
// turn the rest of the text inside out.
void SkipQuoted(char16_t Quote) {
  using ScanDetail::LineData, ScanDetail::LineLen;
  int32_t i = CharPos.sp + 1;
  for (; i < LineLen; ++i) {
    const char16_t c = LineData[i].unicode();
    if (c == EotMark) break;  // ends the text here, as it does everywhere
    if (c != Quote) continue;
    if (i + 1 < LineLen && LineData[i + 1] == Quote)
      ++i;  // a doubled quote stands for one
    else
      break;
  }
  SetColumn(i);
}

void CharToken() {
  const QChar ch = CurChar;
  if (ch == u'_' || (ch.unicode() >= 128 && ch.isDigit())) {
    InIdent = true;
    SetArt(artStatement, CharPos);
    if (StmPending) {
      FoundTyp(btDummy, CharPos.ze, CharPos.sp);
      StmPending = false;
    }
    ScanPos = CharPos;
    NextChar();
    return;
  }
  TokStart = CharPos;
  switch (ch.unicode()) {
    case u' ': case u'\t':
      NextChar();
      while (CurChar == u' ') NextChar();
      return;
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
      ReadNumber();
      break;
    case u'$': case u'%':
      if (StartsPrefixedNumber())
        ReadNumber();
      else
        MarkCode();
      break;
    case u'"':
      SkipQuoted(u'"');
      break;
    case u'&':
      if (StartsPrefixedNumber()) {
        ReadNumber();
      } else {
        MarkCode();
        InIdent = true;  // an escaped identifier such as &begin is no keyword
      }
      break;
    case u'\'':
      MarkCode();
      if (const int32_t quotes = MultiLineQuotes())
        SkipMultiLineString(quotes);
      else
        SkipQuoted(u'\'');
      break;
    case u'(':
      if (NextIs(u'*'))
        ParenStarComment();
      else
        MarkCode();
      break;
    case u'/':
      if (NextIs(u'/')) {
        LineComment();
        return;
      }
      MarkCode();
      break;
    case u':':
      MarkCode();
      if (InBody && LastBlock->Typ == btCaseSel) StmFollows = true;
      break;
    case u';':
      MarkCode();
      ScanPos = CharPos;
      if (InBody) {
        StmFollows = true;
        FoundTyp(btSemi, CharPos.ze, CharPos.sp);
      }
      break;
    case u'@':
      MarkCode();
      if (LastBlock->Prev && LastBlock->Prev->Typ == btAsm) {
        while (CurChar == u'@') NextChar();
        InIdent = true;
        return;
      }
      break;
    case u'{':
      BraceComment();
      break;
    default:
      MarkCode();
      break;
  }
  CharTail();
}

void MainLoop() {
  while (!AtEot() && !Stopped) {
    if (InIdent) {
      SetContent(CharPos.ze, 1);
      while (IsIdentChar(CurChar)) {
        ScanPos = CharPos;
        NextChar();
      }
      InIdent = false;
      continue;
    }
    StmFollows = false;
    StmFound = true;
    if (IsAsciiLetter(CurChar))
      Word();
    else
      CharToken();
  }
}

void EndOfText() {
  FoundTyp(btClose, 0, 0);
  // A restricted parse that ran to the end of the text stands one past the last line.
  if (SourceDoc.StartLine != 0)
    SourceDoc.EndLine = std::min(CharPos.ze, int32_t(SourceDoc.Lines.size()) - 1);
  CharPos.ze = MaxInt;
  SetArt(artUnknown, CharPos);
}

// What the parse knew of a failure: the builder's or the scanner's reason, and a type body
// still open, which keeps every "end" after it from closing anything but type bodies.
QString FailureReason(const std::exception& e) {
  QString reason = QString::fromStdString(e.what());
  if (ClassNesting == 1)
    reason += QStringLiteral("; the type body from %1 is still open").arg(PosText(TypeBodyFrom));
  else if (ClassNesting > 1)
    reason += QStringLiteral("; %1 type bodies are still open, the outermost from %2")
                  .arg(ClassNesting)
                  .arg(PosText(TypeBodyFrom));
  return reason;
}

}  // namespace

void ParsePascalOrThrow() {
  BeginParse();
  ClassNesting = 0;
  try {
    InitScan(SourceDoc.Proc.toLower());
    ScanPos = CharPos;
    if (CurChar == u'/') ScanPos.ze -= 1;
    ClassPrefix = {};
    StmPending = true;
    InBody = false;
    ImplPart = true;
    Stopped = false;
    NestedComments = false;
    MainLoop();
    EndOfText();
  } catch (const EFatal&) {
    throw;
  } catch (const std::exception& e) {
    throw ParserError(ClassNesting, FailureReason(e));
  } catch (...) {
    throw ParserError(ClassNesting, QString());
  }
}

