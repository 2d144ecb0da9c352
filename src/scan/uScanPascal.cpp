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
bool Stopped;  // the restricted parse reached the end of its procedure

constexpr pBlockInfo None = nullptr;

void RequireNotEot() {
  if (AtEot()) throw EStructure("text ends inside a comment, string or look-ahead");
}

void Found(tBlockTyp Typ) { FoundTyp(Typ, CharPos.ze, SavedCol); }

// Reports Typ and gives the new block flag F; a placeholder that took the kind instead is
// no block of this report, and flagging it is a structure failure.
void FoundWith(tBlockTyp Typ, tBlockFlags F) {
  const uint32_t before = TBlock::Count();
  Found(Typ);
  if (TBlock::Count() == before) throw EStructure("flag on a block that was not created");
  CurBlock->Flags.include(F);
}

// Changes the kind of the open run without switching CurArt.
void OpenRunIsStatement() { TextRuns[size_t(TextRunCount)].Art = artStatement; }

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

void ProcedureRule() {
  const QChar prev = PrevChar();
  if (ImplPart && prev != u':' && prev != u'=') {
    if (ClassNesting == 0) HeadingRule();
  } else {
    SavedLast = None;
  }
}

// class-type -> "=" class ( ";" | of ... | "(" ancestors ")" [body] | body )
void ClassRule() {
  SavedLast = None;
  if (PrevChar() == u'=' && ScanPos.ze == CharPos.ze) {
    NextChar();
    SkipBlanks();
    if (CurChar == u';' || CurChar.toLower() == u'o') {
      // forward declaration or metaclass: no body
    } else if (CurChar == u'(') {
      do {
        NextChar();
        RequireNotEot();
      } while (CurChar != u')' && !AtEolBlank());
      if (CurChar == u')') {
        const int32_t line = ScanPos.ze;
        do NextChar();
        while (CharPos.ze == line && !AtEolBlank() && CurChar != u';' && !AtEot());
        if (CurChar != u';') ++ClassNesting;
      }
    } else {
      ++ClassNesting;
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
  if (CurChar != u';') ++ClassNesting;
  StepBack();
  return true;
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
        if (PrevChar() == u';' && CurBlock->Typ == btProc) DeclOnly();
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
        if (PrevChar().toLower() != u'f') ++ClassNesting;
        SavedLast = None;
        return true;
      }
      if (Kw("operator")) {
        if (ClassNesting == 0)
          HeadingRule();
        else
          SavedLast = None;
        return true;
      }
      return false;
    case 'p':
      if (Kw("program")) { Found(btUnit); ImplPart = true; return true; }
      if (Kw("procedure")) { ProcedureRule(); return true; }
      return false;
    case 'r':
      if (Kw("record")) { ++ClassNesting; return true; }
      if (Kw("reference")) { if (ImplPart) ReferenceRule(); return true; }
      return false;
    case 't':
      return Kw("type");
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

void BraceComment() {
  InComment = true;
  SetArt(artComment, CharPos);
  do {
    NextChar();
    RequireNotEot();
  } while (CurChar != u'}');
  MarkCommentLines();
  InComment = false;
}

void ParenStarComment() {
  InComment = true;
  SetArt(artComment, CharPos);
  NextChar();
  do {
    NextChar();
    RequireNotEot();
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

void CharToken() {
  const QChar ch = CurChar;
  if (ch.isDigit() || ch == u'_') {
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
    case u'"':
      do {
        NextChar();
        RequireNotEot();
      } while (CurChar != u'"');
      break;
    case u'&':
      MarkCode();
      InIdent = true;
      break;
    case u'\'':
      MarkCode();
      for (;;) {
        do {
          NextChar();
          RequireNotEot();
        } while (CurChar != u'\'');
        if (!SkipIfNext(u'\'')) break;
      }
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
    MainLoop();
    EndOfText();
  } catch (const EFatal&) {
    throw;
  } catch (...) {
    throw ParserError(ClassNesting);
  }
}

