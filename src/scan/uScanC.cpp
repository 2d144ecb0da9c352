// The C-family parser. Unlike the Pascal parser it is recursive: GetToken turns characters
// into found kinds, and one procedure per statement form reports the blocks to the
// builder. Only function bodies are parsed as statements; at file level, declarations,
// type definitions and preprocessor lines become plain blocks grouped by blank lines, and
// a function is recognised by a parenthesis that a brace follows before any ';'.
#include "scan/uScan.h"

#include <cstring>

tSourcePos TokPos;
tBlockTyp TokKind = btNil;

namespace {

// One parse's state.
int32_t BraceDepth;
int32_t ParenDepth;
pBlockInfo FuncCandidate;  // the file-level block that becomes a function's sub view
int32_t CandidateLine;     // line of the parenthesis that names the function
int32_t CandidateDepth;    // ParenDepth outside the candidate's parentheses
bool InInitializerList;    // a constructor's ": m(x), n(y)" after its parameters
bool InFunc;
bool CodeToken;            // the current token is statement text
int32_t StatementNesting;

// Every nested statement nests a block, so the builder's bound on the depth is met first;
// this one keeps the recursion bounded whatever the builder allows.
constexpr int32_t MaxStatementNesting = MaxLevel;

void Found(tBlockTyp Typ) { FoundTyp(Typ, TokPos.ze, TokPos.sp); }

bool IsCaseLabel(const pBlockInfo B) { return B->Typ == btCaseSel || B->Typ == btCaseElse; }

// ---- Token reader --------------------------------------------------------------------

bool MatchKeywordC(const char* Kw) {
  InIdent = true;
  const int32_t len = int32_t(std::strlen(Kw));
  if (!KeywordMatchesAsWritten(Kw, len)) return false;
  SetArt(artKeyword, TokPos);
  SetColumn(CharPos.sp + len - 1);
  CodeToken = false;
  InIdent = false;
  return true;
}

void MarkCodeC() {
  StmFound = true;
  SetContent(CharPos.ze, 1);  // the end of the text lies past the last line
  if (CurArt != artStatement) SetArt(artStatement, TokPos);
}

// ident -> (letter | digit | "_") { letter | digit | "_" }
// An identifier ends at its line's end at the latest, so the walk stays in the line.
void SkipIdent() {
  int32_t sp = CharPos.sp;
  while (sp + 1 < ScanDetail::LineLen && IsIdentChar(ScanDetail::LineData[sp + 1])) ++sp;
  SetColumn(sp);
  InIdent = false;
}

// From the "{" at the current character to the "}" that closes it; braces are counted,
// nothing is parsed. What began at Start (a copy: callers may pass CharPos, which moves).
void SkipBraceGroup(const char* What, tSourcePos Start) {
  for (int32_t depth = 1; depth > 0;) {
    NextChar();
    RequireNotEot(What, Start);
    if (CurChar == u'{') ++depth;
    else if (CurChar == u'}') --depth;
  }
}

// type-body -> "{" members "}", read as one token.
void SkipToEndOfBody() {
  while (CurChar != u'{') {
    NextChar();
    RequireNotEot("type declaration", TokPos);
  }
  SkipBraceGroup("type declaration", TokPos);
}

void SkipBalanced(char16_t Open, char16_t Close) {
  for (int32_t depth = 1; depth > 0;) {
    NextChar();
    RequireNotEot("type declaration", TokPos);
    if (CurChar == Open) ++depth;
    else if (CurChar == Close) --depth;
  }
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
    while (CurChar == u' ' || CurChar == u'\t') NextChar();
    const QChar c = CurChar;
    if (c == u'{' || (c == u':' && !NextIs(u':'))) {
      SkipToEndOfBody();
      return;
    }
    if (c == u':') {  // a scoped name: a::b
      NextChar();
      NextChar();
    } else if (IsIdentChar(c) && !c.isDigit()) {
      const int32_t ze = CharPos.ze, from = CharPos.sp;
      SkipIdent();
      const QStringView word = QStringView(SourceDoc.Lines[ze]).mid(from, CharPos.sp - from + 1);
      NextChar();
      while (CurChar == u' ' || CurChar == u'\t') NextChar();
      if (IsAttributeWord(word) && CurChar == u'(') SkipBalanced(u'(', u')');
    } else if (c == u'[' && NextIs(u'[')) {
      SkipBalanced(u'[', u']');
    } else {
      StepBack();  // the use ends before this character, which is read as usual
      return;
    }
  }
}

// The first '{' or ';' found ahead, which answers for every position before it: looks
// ahead that start before it find it again, so that the text is read once however many
// look-aheads there are.
tSourcePos LookAheadEnd;
bool LookAheadBrace;

// Whether the text after the current character reaches a '{' before a ';', comments left
// out. Only then does "namespace" open a namespace; "using namespace n;" and
// "namespace a = b;" are declarations. A text that ends first counts as a brace: the
// namespace's reader reports the missing body.
bool BraceBeforeSemicolon() {
  if (CharPos < LookAheadEnd) return LookAheadBrace;
  const int32_t lines = int32_t(SourceDoc.Lines.size());
  bool inComment = false;
  int32_t sp = CharPos.sp + 1;
  for (int32_t ze = CharPos.ze; ze < lines; ++ze, sp = 0) {
    const QString& line = SourceDoc.Lines[ze];
    for (; sp < line.size(); ++sp) {
      const QChar c = line[sp];
      const QChar next = sp + 1 < line.size() ? line[sp + 1] : QChar();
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
        LookAheadEnd = {ze, sp};
        LookAheadBrace = c != u';';
        return LookAheadBrace;
      }
    }
  }
  LookAheadEnd = {lines, 0};
  LookAheadBrace = true;
  return true;
}

bool TypeKeyword(const char* Kw) {
  if (!KeywordMatchesAsWritten(Kw, int32_t(std::strlen(Kw)))) return false;
  SkipTypeBody();
  return true;
}

// A letter starts a keyword or an identifier.
tBlockTyp Word() {
  switch (CurChar.unicode()) {
    case u'c':
      if (MatchKeywordC("case")) return btCaseSel;
      if (TypeKeyword("class")) return btDummyAbs;
      if (MatchKeywordC("catch")) return btExcept;
      break;
    case u'd':
      if (MatchKeywordC("do")) return btRepeat;
      if (MatchKeywordC("default")) return btCaseElse;
      break;
    case u'e':
      if (MatchKeywordC("else")) return btElse;
      if (TypeKeyword("enum")) return btDummyAbs;
      break;
    case u'f':
      if (MatchKeywordC("for")) return btFor;
      break;
    case u'i':
      if (MatchKeywordC("if")) return btIf;
      break;
    case u'n':
      if (MatchKeywordC("namespace")) return BraceBeforeSemicolon() ? btUnit : btDummy;
      break;
    case u's':
      if (MatchKeywordC("switch")) return btCase;
      if (TypeKeyword("struct")) return btDummyAbs;
      break;
    case u't':
      if (MatchKeywordC("try")) return btTry;
      break;
    case u'u':
      if (TypeKeyword("union")) return btDummyAbs;
      break;
    case u'w':
      if (MatchKeywordC("while")) return btWhile;
      break;
  }
  SkipIdent();
  return btDummy;
}

// Moves onto the last character of the line; a backslash there continues a preprocessor
// line onto the next line that has text.
void SkipToLineEnd(bool FollowContinuation) {
  SetColumn(ScanDetail::LineLen - 1);
  while (FollowContinuation && !AtEot() && CurChar == u'\\') {
    NextLine();
    SetColumn(ScanDetail::LineLen - 1);
  }
}

bool StartsItsLine() {
  return SourceDoc.LineInfo[size_t(CharPos.ze)].NonBlank1 == CharPos.sp;
}

// char-literal -> "'" { char | "\" char } "'"
// string       -> """ { char | "\" char } """
// The escaped character is passed over alone, so that a backslash right after it starts
// an escape of its own: "\n\"" ends at its last quote. A doubled quote continues the
// literal.
void SkipLiteral(char16_t Quote) {
  const char* what = Quote == u'"' ? "string" : "character literal";
  for (;;) {
    NextChar();
    RequireNotEot(what, TokPos);
    if (CurChar == u'\\') {
      NextChar();
      RequireNotEot(what, TokPos);
    } else if (CurChar == Quote && !SkipIfNext(Quote)) {
      return;
    }
  }
}

// block-comment -> "/*" { char } "*/"
void SkipBlockComment() {
  InComment = true;
  NextChar();  // onto the opening star, which cannot also close the comment
  do {
    NextChar();
    RequireNotEot("comment", TokPos);
  } while (!(CurChar == u'*' && SkipIfNext(u'/')));
  InComment = false;
}

// A comment that started its line inside a function was carried to the next token; before
// a closing brace, an opening brace or default it becomes a statement block of its own.
void CarriedCommentBlock(const tSourcePos& Start, const tSourcePos& Prev) {
  FoundTyp(btStm, Start.ze, Start.sp);
  ScanPos = Prev;
}

// A "(" of a file-level block that may become a function. The view's header is the line
// that names the function: that of the last "(" outside other parentheses (not one inside
// the parameter list) before a constructor's member-initializer list (whose parentheses
// name members), so "A::A(" heads the view rather than "    , m_buffer(new QBuffer)".
void NoteCandidateParen() {
  if (FuncCandidate != LastBlock) {
    FuncCandidate = LastBlock;
    CandidateDepth = ParenDepth;
    InInitializerList = false;
    CandidateLine = CharPos.ze;
  } else if (ParenDepth == CandidateDepth && !InInitializerList) {
    CandidateLine = CharPos.ze;
  }
}

// Field by field: the scan has just stored the column alone, and reading the position back
// as a whole would wait for that store to land.
inline tSourcePos ScanPosition() { return tSourcePos{CharPos.ze, CharPos.sp}; }

// Reads the next token: sets TokPos and TokKind and returns the kind. Inside a function,
// comments and preprocessor lines are no tokens: a comment that starts its line moves the
// next token's start to itself.
tBlockTyp GetToken() {
  bool carry = false;
  tSourcePos prev, start;
  tBlockTyp result;
  for (;;) {
    if (!carry) ScanPos = ScanPosition();
    prev = ScanPosition();
    StmFound = true;
    do NextChar();
    while (CurChar == u' ' || CurChar == u'\t');
    result = btDummy;
    CodeToken = true;
    if (!carry) start = ScanPosition();
    TokPos = ScanPosition();
    const char16_t c = CurChar.unicode();
    if (IsAsciiLetter(CurChar)) {
      result = Word();
      if (result == btCaseElse && carry) {
        CarriedCommentBlock(start, prev);
        start = TokPos;
      }
      break;
    }
    if (c == u'/' && (NextIs(u'/') || NextIs(u'*'))) {
      CodeToken = false;
      SetArt(artComment, TokPos);
      if (NextIs(u'/')) {
        carry = StartsItsLine();
        SkipToLineEnd(false);
      } else {
        SkipBlockComment();
        carry = true;
      }
      if (InFunc) continue;
      result = btComment;
      break;
    }
    if (c == u'#') {
      CodeToken = false;
      SetArt(artComment, TokPos);
      carry = StartsItsLine();
      SkipToLineEnd(true);
      if (InFunc) continue;
      result = btComment;
      break;
    }
    switch (c) {
      case u'\'': case u'"':
        SkipLiteral(c);
        break;
      case EotMark:
        TokKind = btNil;
        if (CurArt == artComment) {
          TokPos = start;
          CharPos = prev;  // the end of the comment; CurChar stays the end-of-text mark
        }
        return btNil;
      case u'(': {
        const pBlockInfo grand = CurBlock->Prev ? CurBlock->Prev->Prev : nullptr;
        // Only a file-level statement block can become a function's sub view.
        if (!InFunc && LastBlock->Typ == btDummy &&
            (BraceDepth == 0 || (BraceDepth == 1 && grand && grand->Typ == btUnit)))
          NoteCandidateParen();
        ++ParenDepth;
        break;
      }
      case u')':
        --ParenDepth;
        break;
      case u':':
        if (NextIs(u':') || PrevChar() == u':')
          break;  // a scope, as in case Mode::Fast:
        if (IsCaseLabel(CurBlock))
          result = btDblPoint;
        else if (FuncCandidate && !InFunc && ParenDepth == CandidateDepth)
          InInitializerList = true;
        break;
      case u';':
        if (InFunc)
          result = btSemi;
        else
          FuncCandidate = nullptr;
        break;
      case u'\\':
        if (!SkipIfNext(u'"')) SkipIfNext(u'\'');
        break;
      case u'_':
        if (MatchKeywordC("__finally") || MatchKeywordC("__try") || MatchKeywordC("__except"))
          result = btTry;
        else
          SkipIdent();
        break;
      case u'{':
        ++BraceDepth;
        result = btBegin;
        if (carry && InFunc) {
          CarriedCommentBlock(start, prev);
          start = CharPos;
        }
        break;
      case u'}':
        --BraceDepth;
        result = btEnd;
        if (carry && InFunc) {
          CarriedCommentBlock(start, prev);
          start = CharPos;
        }
        break;
      default:
        if (c >= 128 && IsIdentChar(CurChar)) SkipIdent();
        break;
    }
    break;
  }
  if (CodeToken) MarkCodeC();
  TokPos = start;
  TokKind = result;
  return result;
}

// GetToken until the kind is K ("{" or a label's ":") of the construct What that begins at
// At; the text must not end before.
void SkipUntil(tBlockTyp K, const char* What, const tSourcePos& At) {
  do {
    GetToken();
    if (TokKind == btNil)
      throw EStructure(QStringLiteral("the text ends before the \"%1\" of the %2 at %3")
                           .arg(QLatin1String(K == btBegin ? "{" : ":"), QLatin1String(What),
                                PosText(At)));
  } while (TokKind != K);
}

// GetToken until the parentheses opened so far are closed: those of the construct What that
// begins at At.
void SkipParens(const char* What, const tSourcePos& At) {
  do {
    GetToken();
    if (ParenDepth != 0 && TokKind == btNil)
      throw EStructure(QStringLiteral("the text ends inside the parentheses of the %1 at %2")
                           .arg(QLatin1String(What), PosText(At)));
  } while (ParenDepth != 0);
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
  if (LastBlock->Prev && LastBlock->Prev->Typ == btProc) InFunc = false;
  GetToken();
}

bool ListGoesOn() { return TokKind != btElse && TokKind != btEnd; }

// if-stmt -> "if" "(" cond ")" (";" | stmt ["else" stmt])
bool ParseIf() {
  const tSourcePos at = TokPos;
  Found(btIf);
  const pBlockInfo saved = CurBlock;
  GetToken();
  SkipParens("if", at);
  GetToken();
  if (TokKind == btSemi) {
    CurBlock->Typ = btStm;
    GetToken();
    return true;
  }
  Found(btThen);
  const bool r = ParseStatement();
  CurBlock = saved;
  if (TokKind == btElse) {
    StmFound = true;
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
  const tSourcePos at = TokPos;
  Found(Typ);
  GetToken();
  SkipParens(What, at);
  GetToken();
  if (TokKind == btSemi) {
    CurBlock->Typ = btStm;  // an empty body: the loop is drawn as a plain statement
    GetToken();
    return true;
  }
  return ParseStatement();
}

// for-stmt -> "for" "(" init ";" cond ";" step ")" (";" | stmt)
bool ParseFor() { return ParseLoop(btFor, "for"); }

// while-stmt -> ("while" | "catch") "(" cond ")" (";" | stmt)
bool ParseWhile() { return ParseLoop(btWhile, TokKind == btExcept ? "catch" : "while"); }

// do-stmt -> "do" stmt "while" "(" cond ")" [";"]
bool ParseDo() {
  Found(btRepeat);
  GetToken();
  ParseStatement();
  const tSourcePos at = TokPos;
  Found(btUntil);
  GetToken();
  SkipParens("while", at);
  GetToken();
  return TokKind == btSemi;  // the caller reads the ';' as an empty statement
}

// try-block -> ("try" | "__try" | "__finally" | "__except" ...) compound
// Drawn as a loop-like block with its header and body; the handler or statement after it
// is read by the caller as part of the same statement.
void ParseTry() {
  const tSourcePos at = TokPos;
  Found(btWhile);
  SkipUntil(btBegin, "try", at);
  ParseCompound();
}

// switch-stmt -> "switch" "(" expr ")" "{" { label stmt-list } "}"
void ParseSwitch() {
  const tSourcePos at = TokPos;
  Found(btCase);
  SkipUntil(btBegin, "switch", at);
  ParseCompound();
  LastBlock->Typ = btCaseEnd;
}

// Counts the nesting of statements for as long as one is being read.
struct tNestingGuard {
  tNestingGuard() {
    if (++StatementNesting > MaxStatementNesting)
      throw EStructure(QStringLiteral("statements at %1 nest deeper than %2")
                           .arg(PosText(TokPos))
                           .arg(MaxStatementNesting));
  }
  ~tNestingGuard() { --StatementNesting; }
};

// stmt -> ";" | compound | if-stmt | switch-stmt | ("case" expr | "default") ":" stmt
//       | for-stmt | while-stmt | do-stmt | try-block stmt | catch-clause | tokens ";"
// Returns whether the statement list around goes on.
bool ParseStatement() {
  const tNestingGuard guard;
  bool first = true;
  for (;;) {
    switch (TokKind) {
      case btSemi:
        if (ParenDepth != 0) {  // as in a for header
          GetToken();
          first = false;
          continue;
        }
        FoundTyp(btSemi, CharPos.ze, CharPos.sp);
        GetToken();
        return ListGoesOn();
      case btBegin:
        if (PrevChar() == u'=') {  // an initializer list is part of the statement
          SkipBraceGroup("initializer list", CharPos);
          --BraceDepth;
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
      case btCaseSel: case btCaseElse: {
        const tSourcePos at = TokPos;
        Found(TokKind);
        SkipUntil(btDblPoint, "case label", at);
        GetToken();
        continue;  // the statement after the label starts a placeholder
      }
      case btFor:
        return ParseFor();
      case btWhile:
        if (first) return ParseWhile();
        TokKind = btUntil;  // a while inside a statement ends it as the condition of a do
        return false;
      case btRepeat:
        return ParseDo();
      case btTry:
        ParseTry();
        first = true;
        continue;
      case btExcept:
        return ParseWhile();
      case btNil: case btElse: case btUntil: case btEnd:
        return false;
      default:
        if (first) Found(btDummy);
        GetToken();
        first = false;
        continue;
    }
  }
}

bool BlankLineBefore() { return ScanPos.ze + 1 < TokPos.ze; }

// A file-level block starts at the current token. Nothing of its text has been read yet, so
// a second start at the same token, or a namespace, takes this placeholder instead of
// leaving an empty statement block behind.
void StartFileBlock() {
  Found(btDummy);
  StmFound = false;
}

// A namespace token that was just placed as a statement start takes the kind itself, as
// the builder lets every waiting placeholder do; the namespace's flag then goes onto it.
void FoundNamespace() {
  if (LastBlock->Typ == btDummy && !StmFound) {
    CurBlock->Typ = btUnit;
    CurBlock->Flags.include(flCompound);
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
  const pBlockInfo view = FuncCandidate;
  view->Typ = btSubViewFix;
  view->Flags.include(fl_AutoSubFix);
  CurBlock = view;  // blocks placed between the parenthesis and the brace stay outside
  Found(btProc);
  CurBlock->TxtStart = view->TxtStart;
  CurBlock->TxtEnde = view->TxtEnde;
  view->SubInfo.Header = SourceDoc.Lines[CandidateLine];
  FuncCandidate = nullptr;
  InFunc = true;
  ParseCompound();
  while (CurBlock->Prev && CurBlock->Typ != btBegin) CloseBlock();
  // What follows starts a new file-level block, unless it closes the namespace around.
  const bool atRoot = !CurBlock->Prev;
  if ((atRoot || (IsNamespaceBegin(CurBlock) && TokKind != btEnd)) && LastBlock->Typ == btEnd &&
      TokKind != btNil)
    StartFileBlock();
  InFunc = false;
}

// file -> { declaration | function-definition | namespace | comment | preprocessor-line }
// namespace -> "namespace" [name] "{" file "}"
void ParseTopLevel() {
  GetToken();
  if (TokKind == btComment)
    ScanPos.ze = -2;  // so that the first comment starts a block
  else
    StartFileBlock();
  for (;;) {
    switch (TokKind) {
      case btNil:
        return;
      case btUnit: {
        const tSourcePos at = TokPos;
        FoundNamespace();
        SkipUntil(btBegin, "namespace", at);
        FuncCandidate = nullptr;  // the namespace's brace opens no function
        Found(btBegin);
        GetToken();
        StartFileBlock();
        break;
      }
      case btBegin:
        if (FuncCandidate)
          ParseFunction();
        else
          GetToken();  // a brace at file level that opens no function
        break;
      case btDummy:
        if (BlankLineBefore()) StartFileBlock();
        GetToken();
        break;
      case btComment:
        if (BlankLineBefore())
          StartFileBlock();
        else
          LastBlock->TxtEnde = CharPos;
        GetToken();
        break;
      case btEnd:
        if (CurBlock->Prev && CurBlock->Prev->Typ == btUnit) {
          // The first namespace that closes ends the analysis.
          Found(btEnd);
          CurBlock = CurBlock->Prev;
          GetToken();
          if (LastBlock->Typ == btEnd && TokKind != btNil) Found(btStm);
          ScanPos = CharPos;
          return;
        }
        GetToken();
        break;
      default:
        GetToken();
        break;
    }
  }
}

}  // namespace

void ParseCOrThrow() {
  BeginParse();
  try {
    InitScan(SourceDoc.Proc.toLower());
    StepBack();  // the first NextChar of GetToken lands on the first character
    BraceDepth = 0;
    ParenDepth = 0;
    FuncCandidate = nullptr;
    InFunc = false;
    StatementNesting = 0;
    LookAheadEnd = {-1, 0};
    ParseTopLevel();
    FoundTyp(btClose, 0, 0);
    CharPos.ze = MaxInt;
    TokPos = CharPos;
    SetArt(artUnknown, TokPos);
  } catch (const EFatal&) {
    throw;
  } catch (const std::exception& e) {
    throw ParserError(QString::fromStdString(e.what()));
  } catch (...) {
    throw ParserError(QString());
  }
}

