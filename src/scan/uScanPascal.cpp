// The Pascal block parser: one pass over the characters, no tree of its own. Each token
// is classified with the scanner; every construct that opens, continues or closes a block
// is reported to the builder. The parser keeps only what tells declarations from
// statements: the mode (InBody), open type bodies (ClassNesting), whether headings open
// procedures (ImplPart), and whether a statement may start at the next token.
#include "scan/uScan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

bool SubInterface = true;

namespace {

struct tClassPrefix {
  int32_t ze = -1;  // -1: none pending
  int32_t sp = 0;
  tSourcePos SavedScanPos;
};

// The parser's state, valid during one parse; each parse starts with a fresh one.
struct tPascalState {
  bool InBody = false;       // statement mode
  bool ImplPart = true;      // procedure headings open procedure blocks
  int32_t ClassNesting = 0;  // open type bodies
  tClassPrefix ClassPrefix;
  bool StmFollows = false;  // this token lets a statement begin after it
  // LastBlock, StmPending and the column at the start of a word; a rule sets SavedLast to
  // none to skip their restore in the word tail.
  pBlockInfo SavedLast = nullptr;
  bool SavedPending = false;
  int32_t SavedCol = 0;
  tSourcePos TokStart;          // the first character of a token that is no word
  tSourcePos WordStart;         // the first character of the current word
  int32_t WordLen = 0;          // the current word's length
  tSourcePos TypeBodyFrom;      // the word that opened the outermost open type body
  bool Stopped = false;         // the restricted parse reached the end of its procedure
  bool NestedComments = false;  // a {$mode} directive asked for brace comments that nest
};
tPascalState PascalState;

constexpr pBlockInfo None = nullptr;

// A keyword's kind, at its first character.
void Found(tBlockTyp Typ) { FoundTyp(Typ, ScanState.CharPos.ze, PascalState.SavedCol); }
void FoundWith(tBlockTyp Typ, tBlockFlags F) {
  FoundTypWith(Typ, ScanState.CharPos.ze, PascalState.SavedCol, F);
}

void OpenTypeBody() {
  if (PascalState.ClassNesting++ == 0) PascalState.TypeBodyFrom = PascalState.WordStart;
}

// Changes the kind of the open run without switching CurArt.
void OpenRunIsStatement() { TextRuns[size_t(TextRunCount)].Art = artStatement; }

// Reads ahead in a line from column From without moving the scan; in the current line
// unless another is given.
class tLookAhead {
 public:
  explicit tLookAhead(int32_t From)
      : tLookAhead(QStringView(ScanState.LineData, ScanState.LineLen), From) {}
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
  tLineBuffer buffer;
  for (int32_t ze = ScanState.CharPos.ze + 1; ze < SourceDoc.Lines.size(); ++ze) {
    const QStringView line = SourceDoc.Lines.Line(ze, buffer);
    qsizetype i = 0;
    while (i < line.size() && line[i].unicode() < 33) ++i;
    if (i < line.size()) return tLookAhead(line, i).Word(W);
  }
  return false;
}

// The token before the current one is the lower-case word W.
bool PrevWordIs(QLatin1StringView W) {
  if (Builder.ScanPos.ze < 0 || Builder.ScanPos.ze >= SourceDoc.Lines.size()) return false;
  const tSourceLines& lines = SourceDoc.Lines;
  const int32_t ze = Builder.ScanPos.ze;
  const qsizetype end = qsizetype(Builder.ScanPos.sp) + 1, start = end - W.size();
  if (start < 0 || end > lines.LineSize(ze)) return false;
  for (qsizetype i = 0; i < W.size(); ++i)
    if (LowerChar(lines.At(ze, start + i)) != char16_t(W[i].unicode())) return false;
  return start == 0 || !IsIdentChar(lines.At(ze, start - 1));
}

// heading -> [class] (procedure | function | constructor | destructor | operator) ...
void HeadingRule() {
  if (PascalState.ClassPrefix.ze >= 0) {
    Builder.ScanPos = PascalState.ClassPrefix.SavedScanPos;
    FoundTyp(btProc, PascalState.ClassPrefix.ze, PascalState.ClassPrefix.sp);
    PascalState.ClassPrefix.ze = -1;
  } else {
    Found(btProc);
  }
}

// A procedural type follows ":", "=" or "of" (array of procedure); it opens no procedure.
void ProcedureRule() {
  const QChar prev = PrevChar();
  const bool procedural = prev == u':' || prev == u'=' || PrevWordIs(QLatin1StringView("of"));
  if (PascalState.ImplPart && !procedural) {
    if (PascalState.ClassNesting == 0) HeadingRule();
  } else {
    PascalState.SavedLast = None;
  }
}

// class-type -> "=" ["packed" | "bitpacked"] class
//               ( ";" | of ... | ["abstract" | "sealed"] "(" ancestors ")" [body] | body )
void ClassRule() {
  PascalState.SavedLast = None;
  const bool declared = PrevChar() == u'=' || PrevWordIs(QLatin1StringView("packed")) ||
                        PrevWordIs(QLatin1StringView("bitpacked"));
  if (declared && Builder.ScanPos.ze == ScanState.CharPos.ze) {
    const int32_t line = ScanState.CharPos.ze;
    NextChar();
    SkipBlanks();
    // "of" as a whole word on the keyword's line: a field on the next line may begin with o.
    const bool metaclass = ScanState.CharPos.ze == line && LowerChar(ScanState.CurChar) == u'o' &&
                           KeywordMatches("of", 2);
    tLookAhead ahead(ScanState.CharPos.sp);
    if (ahead.Word(QLatin1StringView("abstract")) || ahead.Word(QLatin1StringView("sealed"))) {
      ahead.SkipBlanks();
      if (ahead.At(u'(')) SetColumn(ahead.Column());  // its ancestor list decides as "(" does
    }
    if (ScanState.CurChar == u';' || metaclass) {
      // forward declaration or metaclass: no body
    } else if (ScanState.CurChar == u'(') {
      const tSourcePos list = ScanState.CharPos;
      do NextCharInside("ancestor list", list);
      while (ScanState.CurChar != u')' && !AtEolBlank());
      if (ScanState.CurChar == u')') {
        do NextChar();
        while (ScanState.CharPos.ze == line && !AtEolBlank() && ScanState.CurChar != u';' &&
               !AtEot());
        if (ScanState.CurChar != u';') OpenTypeBody();
      }
    } else {
      OpenTypeBody();
    }
    StepBack();
  } else if (PascalState.ClassNesting == 0) {
    PascalState.ClassPrefix = {ScanState.CharPos.ze, ScanState.CharPos.sp - 4, Builder.ScanPos};
  }
}

// Returns false when the rule does not apply (not a type declaration).
bool InterfaceTypeRule() {
  if (PrevChar() != u'=') return false;
  NextChar();
  while (ScanState.CurChar == u' ' && !AtEolBlank()) NextChar();
  if (ScanState.CurChar != u';') OpenTypeBody();
  StepBack();
  return true;
}

// objc-type -> "=" ("objcclass" | "objcprotocol" | "objccategory")
//              ["external" ["name" string]] ["(" ancestors ")"] (";" | body)
// A ";" right after the word, the external name or the ancestor list ends a declaration
// without body; anything else on the line, or its end, begins the body.
void ObjcTypeRule() {
  PascalState.SavedLast = None;
  tLookAhead ahead(ScanState.CharPos.sp + 1);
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

// The Objective-Pascal type word that the current word is, or nil.
const char* ObjcTypeWord() {
  for (const char* word : {"objcclass", "objcprotocol", "objccategory"})
    if (KeywordMatches(word, int32_t(std::strlen(word)), PascalState.WordLen)) return word;
  return nullptr;
}

void SkipToNonBlank() {
  do NextChar();
  while (ScanState.CurChar == u' ' || ScanState.CurChar == u'\t');
}

// reference to (procedure | function): the procedural word is read as an identifier.
void ReferenceRule() {
  NextChar();
  SkipToNonBlank();
  NextChar();
  SkipToNonBlank();
  OpenRunIsStatement();
  ScanState.InIdent = true;
}

void DeclOnly() {
  Builder.CurBlock->Typ = btFree;
  if (Builder.CurBlock->Prev && Builder.CurBlock->Prev->Typ == btSubViewFix) {
    Builder.CurBlock = Builder.CurBlock->Prev;
    SubInfo(Builder.CurBlock).Header.clear();
  }
  Builder.LastBlock = Builder.CurBlock;
  Builder.CurBlock->Typ = btDummy;
  Builder.CurBlock->Sub = nullptr;
  OpenRunIsStatement();
}

// "external" stands among a heading's directives: after a ";" or a directive comment, or
// opening a bracketed list ([external name 'x']). A ":" or "," after it makes it a name
// being declared (a parameter or variable called External).
bool ExternalIsDirective() {
  const QChar prev = PrevChar();
  tLookAhead ahead(ScanState.CharPos.sp + 1);
  ahead.SkipBlanks();
  if (ahead.At(u':')) return false;
  if (prev == u'[') return true;
  return (prev == u';' || prev == u'}') && !ahead.At(u',');
}

void EndOfStatementBlock() {
  Found(btEnd);
  pBlockInfo parent = Builder.LastBlock->Prev;
  if (!parent || parent->Typ != btProc) return;
  if (parent->Flags.has(flAnonymProc)) {
    PascalState.StmFollows = true;
    return;
  }
  PascalState.InBody = false;
  if (ScanState.Restricted && Builder.CurBlock->Typ == btMain) {
    SetColumn(int32_t(SourceDoc.Lines.LineSize(ScanState.CharPos.ze)) - 1);
    Builder.ScanPos = ScanPosition();
    PascalState.Stopped = true;
  }
}

// The keyword's kind, after which a statement may begin: a matched keyword's action.
bool StatementsFollow(tBlockTyp Typ) {
  Found(Typ);
  PascalState.StmFollows = true;
  return true;
}
// The same for a keyword that opens a statement part.
bool StatementPartFollows(tBlockTyp Typ) {
  PascalState.InBody = true;
  return StatementsFollow(Typ);
}

// An anonymous method: the statement around it goes on after its body.
bool AnonymousMethod() {
  FoundWith(btProc, flAnonymProc);
  PascalState.InBody = false;
  return true;
}

// The words StatementKeyword and DeclarationKeyword try, in the order of their switches. A
// word whose first letter and length match none of them is a name, which most words are:
// the filter spares them the trip through the keyword chains.
constexpr std::string_view StatementWords =
    "asm begin case do else except end for finally finalization function if of on procedure "
    "repeat then try until with while";
constexpr std::string_view DeclarationWords =
    "asm begin const constructor class dispinterface destructor end external function "
    "finalization forward implementation initialization interface library object operator "
    "objcclass objcprotocol objccategory program procedure record reference type unit uses var";

// Calls Visit for each of the blank-separated Words until it returns true; true then.
template <typename Visit>
constexpr bool AnyWord(std::string_view Words, Visit&& visit) {
  while (!Words.empty()) {
    const size_t n = std::min(Words.find(' '), Words.size());
    if (visit(Words.substr(0, n))) return true;
    Words.remove_prefix(std::min(n + 1, Words.size()));
  }
  return false;
}

// Per ASCII character, a bit for each length that one of the blank-separated Words beginning
// with it in either case has: the raw character indexes it, without its lower case.
using tKeywordLengths = std::array<uint32_t, 128>;
constexpr tKeywordLengths KeywordLengths(std::string_view Words) {
  tKeywordLengths t{};
  AnyWord(Words, [&t](std::string_view W) {
    const uint32_t length = uint32_t(1) << W.size();
    t[size_t(W[0])] |= length;
    t[size_t(W[0] - 'a' + 'A')] |= length;
    return false;
  });
  return t;
}
constexpr tKeywordLengths StatementLengths = KeywordLengths(StatementWords);
constexpr tKeywordLengths DeclarationLengths = KeywordLengths(DeclarationWords);

const tKeywordLengths& ModeKeywordLengths() {
  return PascalState.InBody ? StatementLengths : DeclarationLengths;
}

// The word of Len characters whose first letter is the ASCII letter c may be one of the
// keywords with Lengths.
bool MayBeKeyword(const tKeywordLengths& Lengths, char16_t c, int32_t Len) {
  return Len < 32 && (Lengths[c] >> Len & 1);
}

constexpr bool IsListed(std::string_view Words, std::string_view W) {
  return AnyWord(Words, [W](std::string_view Listed) { return Listed == W; });
}

// A keyword that a mode's switch tries, checked while compiling against that mode's list:
// a word missing there would be turned away by the filter before its rule is reached.
template <const std::string_view& Words>
struct tModeKeyword {
  template <size_t N>
  consteval tModeKeyword(const char (&k)[N]) : Text(k), Len(int32_t(N - 1)) {
    if (!IsListed(Words, std::string_view(k, N - 1))) throw "a keyword missing from its list";
  }
  const char* Text;
  int32_t Len;
};

bool StmKw(tModeKeyword<StatementWords> K) {
  return MatchKeyword(K.Text, K.Len, PascalState.WordLen);
}
bool DeclKw(tModeKeyword<DeclarationWords> K) {
  return MatchKeyword(K.Text, K.Len, PascalState.WordLen);
}

// statement-word -> "asm" | "begin" | "case" | "do" | "else" | "except" | "end" | "for"
//                 | "finally" | "finalization" | "function" | "if" | "of" | "on" | "procedure"
//                 | "repeat" | "then" | "try" | "until" | "with" | "while"
// In statement mode, c is the word's first letter in lower case; returns true when a keyword
// matched.
bool StatementKeyword(char16_t c) {
  switch (c) {
    case 'a':
      return StmKw("asm") && StatementsFollow(btAsm);
    case 'b':
      return StmKw("begin") && StatementsFollow(btBegin);
    case 'c':
      if (StmKw("case")) {
        if (PascalState.ClassNesting == 0) Found(btCase);
        return true;
      }
      return false;
    case 'd':
      if (StmKw("do")) {
        PascalState.StmFollows = true;
        return true;
      }
      return false;
    case 'e':
      if (StmKw("else")) return StatementsFollow(btElse);
      if (StmKw("except")) return StatementsFollow(btExcept);
      if (StmKw("end")) {
        EndOfStatementBlock();
        return true;
      }
      return false;
    case 'f':
      if (StmKw("for")) {
        Found(btFor);
        return true;
      }
      if (StmKw("finally")) return StatementsFollow(btFinally);
      if (StmKw("finalization")) return StatementPartFollows(btFinal);
      return StmKw("function") && AnonymousMethod();
    case 'i':
      if (StmKw("if")) {
        Found(btIf);
        return true;
      }
      return false;
    case 'o':
      if (StmKw("of")) {
        PascalState.StmFollows = true;
        return true;
      }
      if (StmKw("on")) {
        Found(btOn);
        return true;
      }
      return false;
    case 'p':
      return StmKw("procedure") && AnonymousMethod();
    case 'r':
      if (StmKw("repeat")) {
        FoundWith(btRepeat, flCompound);
        PascalState.StmFollows = true;
        return true;
      }
      return false;
    case 't':
      if (StmKw("then")) return StatementsFollow(btThen);
      return StmKw("try") && StatementsFollow(btTry);
    case 'u':
      if (StmKw("until")) {
        Found(btUntil);
        return true;
      }
      return false;
    case 'w':
      if (StmKw("with")) {
        Found(btWith);
        return true;
      }
      if (StmKw("while")) {
        Found(btWhile);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// "object", "operator" and the Objective-Pascal type words.
bool ObjectWord() {
  if (DeclKw("object")) {
    if (PrevChar().toLower() != u'f') OpenTypeBody();
    PascalState.SavedLast = None;
    return true;
  }
  if (DeclKw("operator")) {
    // As procedure headings: in the interface part a declaration, not a block.
    if (PascalState.ImplPart && PascalState.ClassNesting == 0)
      HeadingRule();
    else
      PascalState.SavedLast = None;
    return true;
  }
  // Only a type declaration makes these words keywords; elsewhere they are names.
  const char* objc = ObjcTypeWord();
  if (!objc || PrevChar() != u'=') return false;
  MatchKeyword(objc, PascalState.WordLen, PascalState.WordLen);
  ObjcTypeRule();
  return true;
}

// "implementation": leaves the interface view, and procedure headings open blocks again.
void ImplementationPart() {
  if (SubInterface) Found(btSubViewTmp);
  PascalState.ImplPart = true;
  Found(btDummy);
  PascalState.SavedLast = None;
}

// "interface" and "dispinterface": a type with a body, or else the unit's interface part
// with Kind.
void InterfaceWord(tBlockTyp Kind) {
  if (!InterfaceTypeRule()) Found(Kind);
  PascalState.SavedLast = None;
}

// declaration-word -> "asm" | "begin" | "const" | "constructor" | "class" | "dispinterface"
//                   | "destructor" | "end" | "external" | "function" | "finalization"
//                   | "forward" | "implementation" | "initialization" | "interface"
//                   | "library" | "object" | "operator" | objc-type | "program" | "procedure"
//                   | "record" | "reference" "to" | "type" | "unit" | "uses" | "var"
// In declaration mode, c is the word's first letter in lower case; returns true when a
// keyword matched.
bool DeclarationKeyword(char16_t c) {
  switch (c) {
    case 'a':
      return DeclKw("asm") && StatementsFollow(btAsm);
    case 'b':
      return DeclKw("begin") && StatementPartFollows(btBegin);
    case 'c':
      if (DeclKw("const")) return true;
      if (DeclKw("constructor")) {
        if (PascalState.ClassNesting == 0 && PrevChar() != u',') HeadingRule();
        return true;
      }
      if (DeclKw("class")) {
        ClassRule();
        return true;
      }
      return false;
    case 'd':
      if (DeclKw("dispinterface")) {
        InterfaceWord(btDummy);
        return true;
      }
      if (DeclKw("destructor")) {
        if (PascalState.ClassNesting == 0) HeadingRule();
        return true;
      }
      return false;
    case 'e':
      if (DeclKw("end")) {
        if (PascalState.ClassNesting > 0)
          --PascalState.ClassNesting;
        else
          Found(btEnd);
        return true;
      }
      if (DeclKw("external")) {
        if (Builder.CurBlock->Typ == btProc && ExternalIsDirective()) DeclOnly();
        return true;
      }
      return false;
    case 'f':
      if (DeclKw("function")) {
        ProcedureRule();
        return true;
      }
      if (DeclKw("finalization")) return StatementsFollow(btFinal);
      if (DeclKw("forward")) {
        if (Builder.CurBlock->Typ == btProc && PrevChar() == u';' && CharAfter() == u';')
          DeclOnly();
        return true;
      }
      return false;
    case 'i':
      if (DeclKw("implementation")) {
        ImplementationPart();
        return true;
      }
      if (DeclKw("initialization")) return StatementPartFollows(btInitial);
      if (DeclKw("interface")) {
        InterfaceWord(SubInterface ? btSubViewFix : btDummy);
        return true;
      }
      return false;
    case 'l':
      if (DeclKw("library")) {
        Found(btUnit);
        PascalState.ImplPart = true;
        return true;
      }
      return false;
    case 'o':
      return ObjectWord();
    case 'p':
      if (DeclKw("program")) {
        Found(btUnit);
        PascalState.ImplPart = true;
        return true;
      }
      if (DeclKw("procedure")) {
        ProcedureRule();
        return true;
      }
      return false;
    case 'r':
      if (DeclKw("record")) {
        OpenTypeBody();
        return true;
      }
      // "reference to": a method-reference type; a lone Reference is a name.
      if (!KeywordMatches("reference", 9, PascalState.WordLen) ||
          !NextWordIs(ScanState.CharPos.sp + 9, QLatin1StringView("to")))
        return false;
      DeclKw("reference");
      if (PascalState.ImplPart) ReferenceRule();
      return true;
    case 't':
      if (!DeclKw("type")) return false;
      // "= type helper for T" has a body, as record and class helpers have.
      if (PrevChar() == u'=' && NextWordIs(ScanState.CharPos.sp + 1, QLatin1StringView("helper")))
        OpenTypeBody();
      return true;
    case 'u':
      if (DeclKw("unit")) {
        Found(btUnit);
        PascalState.ImplPart = false;
        return true;
      }
      return DeclKw("uses");
    case 'v':
      return DeclKw("var");
    default:
      return false;
  }
}

// The start of a waiting statement at the first token of code that follows it, at column
// sp of the current line; Builder.ScanPos still ends the token before.
void StartPendingStatement(int32_t sp) {
  ScanState.StmPending = false;
  FoundTyp(btDummy, ScanState.CharPos.ze, sp);
}

void WordTail() {
  if (ScanState.InIdent) MarkCode();
  const int32_t col = ScanState.CharPos.sp;
  const bool restore = Builder.LastBlock == PascalState.SavedLast;
  if (restore) {
    ScanState.StmPending = PascalState.SavedPending;
    ScanState.CharPos.sp = PascalState.SavedCol;
  }
  if (PascalState.StmFollows) {
    ScanState.StmPending = true;
  } else if (ScanState.StmPending) {
    StartPendingStatement(ScanState.CharPos.sp);
  }
  if (restore) ScanState.CharPos.sp = col;
  Builder.ScanPos = ScanPosition();
}

// Moves past the current word, which is read as an identifier, as the identifier loop would:
// ScanPos onto its last character, the scan onto the one after it (EolBlank at the line's
// end).
void PassWord() {
  tScanState& S = ScanState;
  const int32_t end = S.CharPos.sp + PascalState.WordLen;
  Builder.ScanPos = {S.CharPos.ze, end - 1};
  S.CharPos.sp = end;
  S.CurChar = end < S.LineLen ? S.LineData[end] : QChar(EolBlank);
  S.InIdent = false;
}

// The word at the current character, an ASCII letter, whose end a walk may have found (-1
// where none did). A walk stops at a word that ends before its line's end only where the
// word may be a keyword.
void Word(int32_t End) {
  const char16_t c = char16_t(ScanState.CurChar.unicode() | 0x20);
  const int32_t len = End >= 0 ? End - ScanState.CharPos.sp : WordLength();
  const bool mayBeKeyword =
      (End >= 0 && End < ScanState.LineLen) || MayBeKeyword(ModeKeywordLengths(), c, len);
  if (!ScanState.HoldNext && !mayBeKeyword) {
    // a name: the word tail and PassWord without a keyword rule between them
    MarkCode();
    if (ScanState.StmPending) StartPendingStatement(ScanState.CharPos.sp);
    PascalState.WordLen = len;
    PassWord();
    return;
  }
  PascalState.SavedLast = Builder.LastBlock;
  PascalState.SavedPending = ScanState.StmPending;
  PascalState.SavedCol = ScanState.CharPos.sp;
  PascalState.WordStart = ScanPosition();
  PascalState.WordLen = len;
  const bool matched = PascalState.InBody ? StatementKeyword(c) : DeclarationKeyword(c);
  if (!matched) ScanState.InIdent = true;
  if (PascalState.Stopped) return;
  WordTail();
  if (matched || ScanState.HoldNext)
    NextChar();
  else
    PassWord();
}

// The end of a token that is no word: a statement that waits starts at it, unless the token
// lets one begin after it; ScanPos onto its last character.
void TokenTail() {
  if (PascalState.StmFollows) {
    ScanState.StmPending = true;
  } else if (ScanState.StmPending) {
    ScanState.StmPending = false;
    FoundTyp(btDummy, PascalState.TokStart.ze, PascalState.TokStart.sp);
  }
  Builder.ScanPos = ScanPosition();
}

void CharTail() {
  TokenTail();
  NextChar();
}

// NextChar from a character of the current line, with no step held and no identifier open.
void StepInLine() {
  tScanState& S = ScanState;
  if (S.CharPos.sp + 1 == S.LineLen) {
    NextLine();
    return;
  }
  ++S.CharPos.sp;
  S.CurChar = S.LineData[S.CharPos.sp];
}

void MarkCommentLines() {
  for (int32_t ze = PascalState.TokStart.ze; ze <= ScanState.CharPos.ze; ++ze)
    SetContent(ze, ContentComment);
}

// {$mode objfpc} and {$mode fpc} let brace comments nest, as that compiler reads them; any
// other mode, and a source without the directive, ends a comment at its first "}".
void NoteModeDirective() {
  tLookAhead ahead(ScanState.CharPos.sp + 1);
  if (!ahead.At(u'$')) return;
  tLookAhead word(ahead.Column() + 1);
  if (!word.Word(QLatin1StringView("mode"))) return;
  word.SkipBlanks();
  PascalState.NestedComments =
      word.Word(QLatin1StringView("objfpc")) || word.Word(QLatin1StringView("fpc"));
}

// The column of the "}" that closes the brace comment opening at column At of the current
// line; -1 where the walk over it would go on beyond that line or need a closer look: a mode
// directive, a nested opening brace or a form feed before the close.
[[gnu::always_inline]] inline int32_t BraceCloseInLine(int32_t At) {
  const QChar* const line = ScanState.LineData;
  const int32_t len = ScanState.LineLen;
  if (At + 1 < len && line[At + 1] == u'$') return -1;
  const int32_t close =
      FindStop(tStopChars{u'}', PascalState.NestedComments ? u'{' : u'}'}, line, At + 1, len);
  return close < len && line[close] == u'}' ? close : -1;
}

// The same for the ")" of a "(*" comment: the first "*)" after its "(*"; -1 where a form
// feed comes first or the line ends.
int32_t ParenStarCloseInLine(int32_t At) {
  const QChar* const line = ScanState.LineData;
  const int32_t last = ScanState.LineLen - 1;
  for (int32_t star = At + 1;;) {
    star = FindStop(tStopChars{u'*', u'*'}, line, star + 1, last);
    if (star >= last || line[star] != u'*') return -1;
    if (line[star + 1] == u')') return star + 1;
  }
}

// A comment that closed at column Close of the line it opened on: the line's mark, the scan
// onto its last character.
void CommentClosesAt(int32_t Close) {
  SetContent(ScanState.CharPos.ze, ContentComment);
  ScanState.CharPos.sp = Close;
  ScanState.CurChar = ScanState.LineData[Close];
}

void BraceComment() {
  SetArt(artComment, ScanState.CharPos);
  if (const int32_t close = ScanState.HoldNext ? -1 : BraceCloseInLine(ScanState.CharPos.sp);
      close >= 0) {
    CommentClosesAt(close);
    return;
  }
  ScanState.InComment = true;
  NoteModeDirective();
  const bool nested = PascalState.NestedComments;
  int32_t depth = 1;
  do {
    NextCharUntil(tStopChars{u'}', nested ? u'{' : u'}'}, "brace comment", PascalState.TokStart);
    depth += ScanState.CurChar == u'}' ? -1 : 1;
  } while (depth > 0);
  MarkCommentLines();
  ScanState.InComment = false;
}

void ParenStarComment() {
  SetArt(artComment, ScanState.CharPos);
  if (const int32_t close = ScanState.HoldNext ? -1 : ParenStarCloseInLine(ScanState.CharPos.sp);
      close >= 0) {
    CommentClosesAt(close);
    return;
  }
  ScanState.InComment = true;
  NextChar();
  do NextCharUntil(tStopChars{u'*', u'*'}, "(* comment", PascalState.TokStart);
  while (!NextIs(u')'));
  MarkCommentLines();
  NextChar();
  ScanState.InComment = false;
}

// The rest of a line after a statement's ";": where blanks and a comment that closes on the
// line follow, the common end of a line of code (" { running sum }"), they are read with the
// effects the loop has reading them token by token, without its trips, and so is the line's
// end right after the ";". Anything else is left to the loop.
void LineAfterSemicolon() {
  tScanState& S = ScanState;
  if (S.HoldNext) {
    NextChar();  // stands still
    return;
  }
  if (S.CharPos.sp + 1 == S.LineLen) {
    NextLine();
    return;
  }
  const QChar* const line = S.LineData;
  const int32_t last = S.LineLen - 1;
  int32_t at = ++S.CharPos.sp;
  S.CurChar = line[at];
  while (at < last && IsBlank(line[at])) ++at;
  int32_t close = -1;
  if (line[at] == u'{')
    close = BraceCloseInLine(at);
  else if (line[at] == u'(' && at < last && line[at + 1] == u'*')
    close = ParenStarCloseInLine(at);
  if (close < 0) return;
  PascalState.StmFollows = false;
  Builder.StmFound = true;
  PascalState.TokStart = {S.CharPos.ze, at};
  SetArt(artComment, PascalState.TokStart);
  CommentClosesAt(close);
  TokenTail();
  StepInLine();
}

bool IsOpenerForComment(pBlockInfo B) {
  switch (B->Typ) {
    case btBegin:
    case btThen:
    case btElse:
    case btCaseEnd:
    case btEnd:
      return !B->Prev || (B->Prev->Typ != btUnit && B->Prev->Typ != btProc);
    default:
      return false;
  }
}

void LineComment() {
  const tSourcePos at = PascalState.TokStart;
  const bool firstOnLine = SourceDoc.LineInfo[size_t(at.ze)].NonBlank1 == at.sp;
  Builder.StmFound = firstOnLine;
  if (Builder.ScanPos.ze == ScanState.CharPos.ze || Builder.LastBlock->Typ == btIf) {
    if (IsOpenerForComment(Builder.LastBlock)) FoundTyp(btDummy, at.ze, at.sp);
  } else {
    FoundTyp(firstOnLine ? btComment : btDummyAbs, at.ze, at.sp);
  }
  SetArt(artComment, ScanState.CharPos);
  SetColumn(int32_t(SourceDoc.Lines.LineSize(ScanState.CharPos.ze)) - 1);
  SetContent(ScanState.CharPos.ze, ContentComment | ContentLineComment);
  Builder.ScanPos = ScanPosition();
  NextLine();
}

bool IsHexDigit(QChar c) { return IsAsciiOf(c, ccHexDigit); }
bool IsOctalDigit(QChar c) { return c >= u'0' && c <= u'7'; }
bool IsBinaryDigit(QChar c) { return c == u'0' || c == u'1'; }

// The digits of a number that starts with First: "$" hex, "&" octal, "%" binary, else decimal.
using tDigitTest = bool (*)(QChar);
tDigitTest DigitsAfter(QChar First) {
  switch (First.unicode()) {
    case u'$':
      return IsHexDigit;
    case u'&':
      return IsOctalDigit;
    case u'%':
      return IsBinaryDigit;
    default:
      return IsDecimalDigit;
  }
}

// number -> digits ["." digits] [("e" | "E") ["+" | "-"] digits]
//         | "$" hexdigits | "&" octdigits | "%" bindigits
// A number ends where its digits end, so a keyword written right after it (8then) is read
// as one. Returns the column of its last character; From is its first.
int32_t NumberEnd(int32_t From) {
  const QChar* const LineData = ScanState.LineData;
  const int32_t LineLen = ScanState.LineLen;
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
  return ScanState.CharPos.sp + 1 < ScanState.LineLen &&
         DigitsAfter(ScanState.CurChar)(ScanState.LineData[ScanState.CharPos.sp + 1]);
}

void ReadNumber() {
  MarkCode();
  SetColumn(NumberEnd(ScanState.CharPos.sp));
}

// A run of at least three apostrophes, an odd number, with nothing after it on its line
// opens a string of many lines (Delphi); its length, else 0.
int32_t MultiLineQuotes() {
  const QChar* const LineData = ScanState.LineData;
  const int32_t LineLen = ScanState.LineLen;
  int32_t i = ScanState.CharPos.sp;
  while (i < LineLen && LineData[i] == u'\'') ++i;
  const int32_t n = i - ScanState.CharPos.sp;
  while (i < LineLen && IsBlank(LineData[i])) ++i;
  return n >= 3 && n % 2 == 1 && i == LineLen ? n : 0;
}

// The string of many lines ends at the first line that begins with as many apostrophes.
void SkipMultiLineString(int32_t Quotes) {
  SetColumn(ScanState.CharPos.sp + Quotes - 1);
  for (;;) {
    NextCharInside("string of many lines", PascalState.TokStart);
    const tSourcePos at = ScanState.CharPos;
    if (at.sp != SourceDoc.LineInfo[size_t(at.ze)].NonBlank1) continue;
    tLineBuffer buffer;
    const QStringView rest = SourceDoc.Lines.Piece(at.ze, at.sp, Quotes, buffer);
    if (rest.size() >= Quotes && rest.first(Quotes).count(u'\'') == Quotes) {
      SetColumn(ScanState.CharPos.sp + Quotes - 1);
      return;
    }
  }
}

// string -> quote { char | quote quote } quote
// A string ends at the end of its line at the latest, so that one stray quote does not
// turn the rest of the text inside out.
void SkipQuoted(char16_t Quote) {
  const QChar* const LineData = ScanState.LineData;
  const int32_t LineLen = ScanState.LineLen;
  int32_t i = ScanState.CharPos.sp + 1;
  // an EotMark ends the text here, as it does everywhere
  while ((i = FindStop(tStopChars{Quote, Quote}, LineData, i, LineLen)) < LineLen &&
         LineData[i] == Quote && i + 1 < LineLen && LineData[i + 1] == Quote)
    i += 2;  // a doubled quote stands for one
  SetColumn(i);
}

// An identifier that starts with "_" or a digit beyond ASCII: the identifier loop reads on.
void IdentifierStart() {
  ScanState.InIdent = true;
  SetArt(artStatement, ScanState.CharPos);
  if (ScanState.StmPending) StartPendingStatement(ScanState.CharPos.sp);
  Builder.ScanPos = ScanPosition();
  NextChar();
}

// A number after "$", "%" or "&"; else the character alone is code. Returns false then.
bool PrefixedNumberOrCode() {
  if (StartsPrefixedNumber()) {
    ReadNumber();
    return true;
  }
  MarkCode();
  return false;
}

void StringLiteral() {
  MarkCode();
  if (const int32_t quotes = MultiLineQuotes())
    SkipMultiLineString(quotes);
  else
    SkipQuoted(u'\'');
}

void Semicolon() {
  MarkCode();
  Builder.ScanPos = ScanPosition();
  if (PascalState.InBody) {
    PascalState.StmFollows = true;
    FoundTyp(btSemi, ScanState.CharPos.ze, ScanState.CharPos.sp);
  }
}

// "@@label" inside an asm block is a name; returns true then, with the scan behind the "@"s.
bool AsmLabel() {
  MarkCode();
  if (!Builder.LastBlock->Prev || Builder.LastBlock->Prev->Typ != btAsm) return false;
  while (ScanState.CurChar == u'@') NextChar();
  ScanState.InIdent = true;
  return true;
}

// The ";" token, with what follows it on its line where that is the common end of a line.
void SemicolonToken() {
  PascalState.TokStart = ScanPosition();
  Semicolon();
  TokenTail();
  LineAfterSemicolon();
}

// char-token -> blanks | number | "$" | "%" | "&" [name] | string | "(*" comment "*)"
//             | "{" comment "}" | "//" comment | ":" | "@" | other character
// (";", where most walks stop, is told first by the main loop.) Every token but blanks, a
// line comment and an asm label ends in the tail, which starts a statement where one is
// pending.
void CharToken() {
  const QChar ch = ScanState.CurChar;
  if (ch == u'_' || (ch.unicode() >= 128 && ch.isDigit())) {
    IdentifierStart();
    return;
  }
  PascalState.TokStart = ScanPosition();
  switch (ch.unicode()) {
    case u' ':
    case u'\t':
      NextChar();
      NextCharWhile([](QChar c) { return c == u' '; });
      return;
    case u'0':
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9':
      ReadNumber();
      break;
    case u'$':
    case u'%':
      PrefixedNumberOrCode();
      break;
    case u'"':
      SkipQuoted(u'"');
      break;
    case u'&':
      // an escaped identifier such as &begin is no keyword
      if (!PrefixedNumberOrCode()) ScanState.InIdent = true;
      break;
    case u'\'':
      StringLiteral();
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
      if (PascalState.InBody && Builder.LastBlock->Typ == btCaseSel) PascalState.StmFollows = true;
      break;
    case u'@':
      if (AsmLabel()) return;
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

// The rest of an identifier or number from the current character: ScanPos onto its last
// character, the scan onto the one after it (EolBlank at the line's end).
void IdentifierRest() {
  if (!IsIdentChar(ScanState.CurChar)) return;
  NextCharWhile(IsIdentChar);
  Builder.ScanPos = {ScanState.CharPos.ze, ScanState.CharPos.sp - 1};
}

// The characters that are a token of code alone wherever they stand: CharToken marks them
// and starts a waiting statement, nothing more. "(", "/" and ":" are such characters
// unless they open a comment or end a case label.
constexpr std::array<bool, 128> MakePlainChars() {
  std::array<bool, 128> t{};
  for (int c = 33; c < 127; ++c) t[size_t(c)] = !(ScanDetail::AsciiClasses[size_t(c)] & ccIdent);
  for (const char c : std::string_view("$%\"&'(/:;@{")) t[size_t(c)] = false;
  return t;
}
constexpr std::array<bool, 128> PlainChars = MakePlainChars();

// What a character begins among the tokens CodeRun reads: a token of one character (a blank
// or a plain character), a name, a number, or "(", "/" and ":", which need a look; none.
enum tRunStart : uint8_t { rsNone, rsSingle, rsName, rsNumber, rsParen, rsSlash, rsColon };
constexpr std::array<uint8_t, 128> MakeRunStarts() {
  std::array<uint8_t, 128> t{};
  for (size_t c = 0; c < 128; ++c) {
    const uint8_t cls = ScanDetail::AsciiClasses[c];
    t[c] = PlainChars[c] || (cls & ccBlank) ? rsSingle
           : cls & ccLetter                 ? rsName
           : cls & ccDigit                  ? rsNumber
                                            : rsNone;
  }
  t[size_t('(')] = rsParen;
  t[size_t('/')] = rsSlash;
  t[size_t(':')] = rsColon;
  return t;
}
constexpr std::array<uint8_t, 128> RunStarts = MakeRunStarts();

// ":" is a token of code alone unless it ends a case label.
bool ColonIsCode() { return !PascalState.InBody || Builder.LastBlock->Typ != btCaseSel; }

// The column after the name whose first letter stands at column sp of Line, of Len units,
// where it ends within the eight units after that letter on an ASCII character or the line's
// end: most names. They are read in one load, of those eight or, where the line ends among
// them, of the eight that end it; on a line of fewer than eight, of the eight after the
// letter, which the units readable from a line's start hold, with the lanes past its end
// taken as a stop. -1 for any other name, which IdentifierEnd reads. Line is the current
// line.
[[gnu::always_inline]] inline qsizetype NameEndInEight(const QChar* Line, qsizetype sp,
                                                       qsizetype Len) {
  qsizetype next = sp + 1;
#if defined(__SSE2__)
  static_assert(tLineWindow::LineLead >= 16);
  if (sp + 9 <= Len) {
    const uint32_t other = ScanDetail::NonIdentifierLanes(Line + next);
    if (!other) return -1;
    next += unsigned(std::countr_zero(other)) / 2;
  } else if (Len >= 8) {
    const uint32_t other = ScanDetail::NonIdentifierLanes(Line + Len - 8) >> 2 * (next - (Len - 8));
    if (!other) return Len;
    next += unsigned(std::countr_zero(other)) / 2;
  } else {
    const uint32_t other = ScanDetail::NonIdentifierLanes(Line + next) | ~0u << 2 * (Len - next);
    next += unsigned(std::countr_zero(other)) / 2;
    if (next == Len) return Len;
  }
#else
  const qsizetype end = std::min(Len, sp + 9);
  while (next < end && IsAsciiOf(Line[next], ccIdent)) ++next;
  if (next == Len) return Len;
  if (next == end) return -1;  // it goes on past the eight
#endif
  return Line[next].unicode() < 128 ? next : -1;
}

// The column after the token at column sp of the current line that CodeRun reads (a blank, a
// name that can be none of Keywords, a decimal number or a plain character); -1 where the
// walk ends at it, and at a name that may be a keyword NameEnd is the column after it. A name
// or number that reaches the line's last character ends it too. Its columns are of the
// pointer's width, which index the line without a widening each token.
[[gnu::always_inline]] inline qsizetype RunTokenEnd(const QChar* Line, qsizetype Len, qsizetype sp,
                                                    const tKeywordLengths& Keywords,
                                                    int32_t& NameEnd) {
  const char16_t c = Line[sp].unicode();
  if (c >= 128) return -1;
  const uint8_t start = RunStarts[c];
  if (start == rsSingle) return sp + 1;
  if (start == rsName) {
    qsizetype next = NameEndInEight(Line, sp, Len);
    if (next >= 0) {
      if (next < Len && !(Keywords[c] >> (next - sp) & 1)) return next;
    } else {
      next = IdentifierEnd(Line, int32_t(sp + 1), int32_t(Len));
      if (next < Len && !MayBeKeyword(Keywords, c, int32_t(next - sp))) return next;
    }
    NameEnd = int32_t(next);
    return -1;
  }
  if (start == rsNumber) {
    // digits alone, the common case, without the walk over a fraction and an exponent (whose
    // "e" a letter beyond ASCII may stand for in lower case)
    qsizetype next = sp + 1;
    while (next < Len && IsDecimalDigit(Line[next])) ++next;
    const char16_t after = next < Len ? Line[next].unicode() : u' ';
    if (after == u'.' || (after | 0x20) == u'e' || after >= 128) next = NumberEnd(int32_t(sp)) + 1;
    return next == Len ? -1 : next;
  }
  const bool code = (start == rsParen && Line[sp + 1] != u'*') ||
                    (start == rsSlash && Line[sp + 1] != u'/') ||
                    (start == rsColon && ColonIsCode());
  return code ? sp + 1 : -1;
}

// Reads blanks, plain characters, names and decimal numbers inside the current line in one
// walk, with the effects the loop would have token by token: only the first token of code
// marks the line and the run and starts a waiting statement, ScanPos ends on the last, and
// StmFound is set by every token after that start. Returns false when it read nothing. A
// token that reaches the line's last character is left to the loop, whose step from it
// enters the next line. Where the walk ends at a name, NameEnd is the column after it, else -1.
[[gnu::always_inline]] inline bool CodeRun(int32_t& NameEnd) {
  tScanState& S = ScanState;
  // many calls start on a token for a rule (";", a comment, a string) or on nothing
  const char16_t at = S.CurChar.unicode();
  if (S.HoldNext || at >= 128 || RunStarts[at] == rsNone) return false;
  const QChar* const line = S.LineData;
  const int32_t len = S.LineLen, ze = S.CharPos.ze, from = S.CharPos.sp, last = len - 1;
  const tKeywordLengths& keywords = ModeKeywordLengths();  // no rule runs in the walk
  int32_t sp = from;
  while (sp < last && IsBlank(line[sp])) ++sp;
  const int32_t start = sp;  // the first token of code
  NameEnd = -1;
  const int32_t first = sp < last ? int32_t(RunTokenEnd(line, len, sp, keywords, NameEnd)) : -1;
  if (first < 0) {
    if (sp == from) return false;
    S.CharPos.sp = sp;
    S.CurChar = line[sp];
    Builder.StmFound = true;
    return true;
  }
  // The tokens after the first need only their end, as long as what ":" is stays the same.
  const auto rest = [&]() __attribute__((always_inline)) {
    qsizetype i = first, next;
    NameEnd = -1;
    while (i < last && (next = RunTokenEnd(line, len, i, keywords, NameEnd)) >= 0) i = next;
    return int32_t(i);
  };
  sp = rest();
  Builder.StmFound = true;
  SetTextLineContent(ze, ContentStatement);  // the walk read a token on it
  SetArt(artStatement, {ze, start});
  bool stmFound = true;
  if (S.StmPending) {
    // the scan stands where the loop's would: on a number's last digit
    const int32_t startAt = IsDecimalDigit(line[start]) ? first - 1 : start;
    S.CharPos.sp = startAt;
    S.CurChar = line[startAt];
    const bool colonCode = ColonIsCode();
    StartPendingStatement(start);
    stmFound = Builder.StmFound;
    // the statement may have opened or left a case label, where ":" ends a label
    if (ColonIsCode() != colonCode) sp = rest();
  }
  int32_t lastCode = sp - 1;
  while (IsBlank(line[lastCode])) --lastCode;  // the first token is none
  S.CharPos.sp = sp;
  S.CurChar = line[sp];
  Builder.ScanPos = {ze, lastCode};
  Builder.StmFound = stmFound || sp > first;
  return true;
}

void MainLoop() {
  while (!AtEot() && !PascalState.Stopped) {
    if (ScanState.InIdent) {
      SetContent(ScanState.CharPos.ze, ContentStatement);
      IdentifierRest();
      ScanState.InIdent = false;
      continue;
    }
    // A walk ends on a token for a rule, which a second walk would not read either; a form
    // feed it ends on reads as the end of the text.
    int32_t nameEnd = -1;
    if (CodeRun(nameEnd) && AtEot()) break;
    PascalState.StmFollows = false;
    Builder.StmFound = true;
    if (ScanState.CurChar == u';')
      SemicolonToken();
    else if (IsAsciiLetter(ScanState.CurChar))
      Word(nameEnd);
    else
      CharToken();
  }
}

void EndOfText() {
  FoundTyp(btClose, 0, 0);
  // A restricted parse that ran to the end of the text stands one past the last line.
  if (SourceDoc.StartLine != 0)
    SourceDoc.EndLine = std::min(ScanState.CharPos.ze, int32_t(SourceDoc.Lines.size()) - 1);
  ScanState.CharPos.ze = MaxInt;
  SetArt(artUnknown, ScanState.CharPos);
}

// What the parse knew of a failure: the builder's or the scanner's reason, and a type body
// still open, which keeps every "end" after it from closing anything but type bodies.
QString FailureReason(const std::exception& e) {
  QString reason = QString::fromStdString(e.what());
  if (PascalState.ClassNesting == 1)
    reason += QStringLiteral("; the type body from %1 is still open")
                  .arg(PosText(PascalState.TypeBodyFrom));
  else if (PascalState.ClassNesting > 1)
    reason += QStringLiteral("; %1 type bodies are still open, the outermost from %2")
                  .arg(PascalState.ClassNesting)
                  .arg(PosText(PascalState.TypeBodyFrom));
  return reason;
}

// unit -> the text of the unit, program or library, or of the one procedure asked for.
void ParseUnit() {
  PascalState = {};
  InitScan(SourceDoc.Proc.toLower());
  Builder.ScanPos = ScanState.CharPos;
  if (ScanState.CurChar == u'/') Builder.ScanPos.ze -= 1;
  ScanState.StmPending = true;
  MainLoop();
  EndOfText();
}

EFatal ParsePascalError(const std::exception* Cause) {
  return ParserError(PascalState.ClassNesting, Cause ? FailureReason(*Cause) : QString());
}

}  // namespace

void ParsePascalOrThrow() { GuardedParse(ParseUnit, ParsePascalError); }
