// The tree builder: found kinds in, blocks out.
#include "model/uBlock.h"
#include "model/uViewHeader.h"

#include <array>

tBuilder Builder;

// What the builder asks of a kind, each answered by one look-up: bits of KindTraits.
enum : uint8_t {
  kContainer = 1,     // the blocks found after it go below it
  kNoTextLines = 2,   // its text takes no lines of the drawing
  kInnerLines = 4,    // a begin or end: it takes none either, unless it is a unit's or
                      // procedure's own
  kEndFollows = 8,    // its end follows it as a sibling
  kOwnsBeginEnd = 16  // a unit or procedure, whose begin and end take their lines
};

static constexpr std::array<uint8_t, 256> KindTraits = [] {
  std::array<uint8_t, 256> traits{};
  for (tBlockTyp t :
       {btSubViewFix, btClass, btMain,   btUnit,    btProc,   btInitial,    btFinal,   btBegin,
        btAsm,        btTry,   btExcept, btFinally, btOn,     btExceptElse, btIf,      btThen,
        btElse,       btFor,   btWhile,  btWith,    btRepeat, btCase,       btCaseSel, btCaseElse})
    traits[t] |= kContainer;
  for (tBlockTyp t : {btSubViewFix, btCaseEnd, btThen, btElse}) traits[t] |= kNoTextLines;
  for (tBlockTyp t : {btBegin, btEnd}) traits[t] |= kInnerLines;
  for (tBlockTyp t : {btBegin, btAsm, btTry}) traits[t] |= kEndFollows;
  for (tBlockTyp t : {btUnit, btProc}) traits[t] |= kOwnsBeginEnd;
  return traits;
}();

static bool Has(tBlockTyp t, uint8_t Trait) { return KindTraits[t] & Trait; }

static bool IsContainer(tBlockTyp t) { return Has(t, kContainer); }

void StartBuilder(pBlockInfo Root) {
  Builder = {};
  Builder.CurBlock = Root;
  Builder.LastBlock = Root;
}

// The word or the one character of the source at P, as a reason quotes what it found.
static QString TokenAt(const tSourcePos& P) {
  if (P.ze < 0 || P.ze >= SourceDoc.Lines.size()) return QString();
  tLineBuffer buffer;
  const QStringView line = SourceDoc.Lines.Line(P.ze, buffer);
  if (P.sp < 0 || P.sp >= line.size()) return QString();
  qsizetype end = P.sp;
  while (end < line.size() && (line[end].isLetterOrNumber() || line[end] == u'_')) ++end;
  return line.mid(P.sp, std::max<qsizetype>(end - P.sp, 1)).toString();
}

static QString Found(const tSourcePos& P) {
  return u'"' + TokenAt(P) + QStringLiteral("\" at ") + PosText(P);
}

// New becomes Parent's last child where the last close did not leave its child chain's end.
[[gnu::noinline]] static pBlockInfo AppendAfterLastSub(pBlockInfo Parent, pBlockInfo New) {
  TBlock::LastSub(Parent)->Next = New;
  return TBlock::KeepRoom(New);
}

// The last block ends at End, the last character processed.
static void FinishLast(pBlockInfo L, tSourcePos End) {
  L->TxtEnde = End;
  const tBlockTyp t = L->Typ;
  if (Has(t, kNoTextLines) ||
      (Has(t, kInnerLines) && !(L->Prev && Has(L->Prev->Typ, kOwnsBeginEnd)))) {
    L->TxtZeilen = 0;
  } else if (L->TxtStart.ze == End.ze) {
    L->TxtZeilen = L->TxtStart.sp <= End.sp ? 1 : 0;
  } else {
    L->TxtZeilen = End.ze - L->TxtStart.ze + 1;
  }
}

// Out of line: the message's temporaries would otherwise take a frame on every block.
[[noreturn, gnu::noinline, gnu::cold]] static void ThrowTooDeep(int32_t ze, int32_t sp) {
  throw EStructure(Found({ze, sp}) +
                   QStringLiteral(" would nest deeper than %1 levels").arg(MaxLevel));
}

// The builder's fields are read into locals: the stores into records could otherwise be
// taken to change them. What is rare (a nest too deep, a child chain whose end the last
// close did not leave, a full chunk) is a call out of line or at the end, so that the
// common path saves no registers.
static pBlockInfo AddBlock(tBlockTyp Typ, int32_t ze, int32_t sp) {
  const pBlockInfo Last = Builder.LastBlock;
  const pBlockInfo Old = Builder.CurBlock;
  if (Last->Typ == btDummy) {
    // Only a placeholder that is still current can take the new kind in place. Once a
    // close has moved past it (a line comment or a directive line cleared StmFound after
    // its text), retyping CurBlock would turn an enclosing block into that kind; the
    // placeholder keeps its text as a statement instead.
    if (Builder.StmFound || Old != Last) {
      Last->Typ = btStm;
    } else {
      Old->Typ = Typ;
      return nullptr;
    }
  }
  FinishLast(Last, Builder.ScanPos);
  const tBlockTyp oldTyp = Old->Typ;
  const bool asChild = IsContainer(oldTyp) && !(oldTyp == btThen && Typ == btElse) &&
                       !(Has(oldTyp, kEndFollows) && Typ == btEnd);
  if (asChild && Old->Level >= MaxLevel) [[unlikely]]
    ThrowTooDeep(ze, sp);
  const pBlockInfo New = TBlock::TakeRecord();
  New->Typ = Typ;
  New->TxtStart = {ze, sp};
  Builder.CurBlock = New;
  Builder.LastBlock = New;
  if (asChild) {
    New->Prev = Old;
    New->Level = uint16_t(Old->Level + 1);
    if (!Old->Sub) {
      Old->Sub = New;
    } else {
      const pBlockInfo L = Builder.LastClosed;
      if (!L || L->Prev != Old || L->Next) [[unlikely]]
        return AppendAfterLastSub(Old, New);
      L->Next = New;
    }
  } else {
    Old->Next = New;
    New->Prev = Old->Prev;
    New->Level = Old->Level;
  }
  return TBlock::KeepRoom(New);
}

// The failure of a kind at (ze, sp) that a waiting statement start took in its place, where
// the kind needed a block of its own to flag.
static EStructure PlaceholderTookKind(int32_t ze, int32_t sp) {
  return EStructure(Found({ze, sp}) +
                    QStringLiteral(" was taken by the statement start waiting before it"));
}

// Flags go only onto a block that AddBlock really created.
static pBlockInfo AddBlockWith(tBlockTyp Typ, int32_t ze, int32_t sp, tBlockFlags F) {
  pBlockInfo B = AddBlock(Typ, ze, sp);
  if (!B) throw PlaceholderTookKind(ze, sp);
  B->Flags.include(F);
  return B;
}

// What a found kind that closes up to the root was looking for.
static const char* OpenKindSought(tBlockTyp Typ) {
  switch (Typ) {
    case btUntil:
      return "repeat";
    case btExcept:
    case btFinally:
      return "try";
    case btElse:
      return "if";
    case btCaseSel:
    case btCaseElse:
    case btCaseEnd:
      return "case";
    default:
      return "block";
  }
}

// The reason of a found kind that closed up to the root: the blocks that were open before
// it (the innermost few that hold others; a statement is always open), or, with none open,
// where the unit or the last block below the root was closed, which is often far above the
// failure and near its cause.
static QString NothingOpenReason() {
  const auto named = [](pBlockInfo B) {
    return TBlock::TypName(B->Typ) + QStringLiteral(" from ") + PosText(B->TxtStart);
  };
  QString reason =
      Found(Builder.FoundAt) + QStringLiteral(" has no open %1 to close")
                                   .arg(QLatin1String(OpenKindSought(Builder.FoundKind)));
  QStringList open;
  constexpr int Shown = 4;
  int count = 0;
  for (pBlockInfo P = Builder.OpenBefore; P && P->Prev; P = P->Prev)
    if (IsContainer(P->Typ) && ++count <= Shown) open.prepend(named(P));
  if (count > Shown) open.prepend(QStringLiteral("..."));
  if (!open.isEmpty())
    reason += QStringLiteral("; open were ") + open.join(QStringLiteral(", "));
  else if (Builder.UnitEnded)
    reason += QStringLiteral("; nothing was open since %1 was taken for the end of the %2")
                  .arg(Found(Builder.UnitEndAt), named(Builder.UnitEnded));
  else if (Builder.TopClosed)
    reason += QStringLiteral("; nothing was open since %1 was closed by %2")
                  .arg(named(Builder.TopClosed), Found(Builder.TopClosedAt));
  return reason;
}

// A Pascal if that closes without an else part gets an empty one: every if it closes has
// both parts, as the drawing needs.
static void AddMissingElse() {
  const pBlockInfo If = Builder.CurBlock;
  if (!If->Sub)
    throw EStructure(QStringLiteral("the if at %1 has no then part").arg(PosText(If->TxtStart)));
  for (pBlockInfo P = If->Sub->Next; P; P = P->Next)
    if (P->Typ == btElse) return;
  If->Flags.include(flEmptyElse);
  AddBlock(btElse, Builder.ScanPos.ze, Builder.ScanPos.sp);
}

[[noreturn, gnu::noinline, gnu::cold]] static void ThrowNothingOpen() {
  throw EStructure(NothingOpenReason());
}

// Inline where a statement's end closes its blocks, the most frequent close.
static inline void Close() {
  if (IsPascalLike(SourceDoc.Lang) && Builder.CurBlock->Typ == btIf) AddMissingElse();
  const pBlockInfo Closed = Builder.CurBlock;
  if (Closed->Typ == btMain || !Closed->Prev) [[unlikely]]
    ThrowNothingOpen();
  if (Closed->Prev->Typ == btMain && IsContainer(Closed->Typ)) {
    Builder.TopClosed = Closed;
    Builder.TopClosedAt = Builder.FoundAt;
  }
  Builder.LastClosed = Closed;
  Builder.CurBlock = Closed->Prev;
}

void CloseBlock() { Close(); }

static void CloseUntil(tBlockTyp K) {
  while (Builder.CurBlock->Typ != K) CloseBlock();
}

static bool HasOpenAncestor(tBlockTyp K) {
  for (pBlockInfo P = Builder.CurBlock; P; P = P->Prev)
    if (P->Typ == K) return true;
  return false;
}

// Statements that follow each other directly inside one compound share a block.
static void GroupOrStartStatement(int32_t ze, int32_t sp) {
  if (Builder.CurBlock->Flags.has(flCompound) && Builder.LastBlock->Typ == btDummy &&
      Builder.LastBlock->Level == Builder.CurBlock->Level + 1 && ze - 1 <= Builder.ScanPos.ze)
    return;
  AddBlock(btDummy, ze, sp);
  Builder.StmFound = false;
}

// statement-start -> a block of its own at the root and in a Pascal case label, a new label
// in a case, else a statement that may join the one before it. A Pascal case label holds one
// statement; a C label is compound and groups its statements as any compound does.
[[gnu::noinline]] static void StatementStart(int32_t ze, int32_t sp) {
  const pBlockInfo Cur = Builder.CurBlock;
  if (Cur->Typ == btMain || (Cur->Typ == btCaseSel && !Cur->Flags.has(flCompound)))
    AddBlock(btDummy, ze, sp);
  else if (Cur->Typ == btCase)
    AddBlock(btCaseSel, ze, sp);
  else
    GroupOrStartStatement(ze, sp);
}

// A statement start that a case label cannot hold (btDummyAbs, a comment line's): it ends
// the label's statement and starts one of its own; elsewhere it starts or joins a statement.
static void StatementStartAbs(int32_t ze, int32_t sp) {
  if (Builder.CurBlock->Typ == btCaseSel) {
    CloseBlock();
    AddBlock(btDummy, ze, sp);
  } else {
    GroupOrStartStatement(ze, sp);
  }
}

static bool IsOneOf(tBlockTyp t, std::initializer_list<tBlockTyp> set) {
  for (tBlockTyp k : set)
    if (t == k) return true;
  return false;
}

// The views the builder makes itself: the procedure, initialization or finalization part of
// kind Typ, wrapped into a fixed view that its own text heads.
static void AddInOwnView(tBlockTyp Typ, int32_t ze, int32_t sp) {
  AddBlockWith(btSubViewFix, ze, sp, fl_AutoSubFix);
  AddBlockWith(Typ, ze, sp, flCompound);
  SetViewHeader(Builder.CurBlock->Prev);
}

// interface -> a fixed view whose text starts as a statement: the interface part of a unit
// (where the view option asks for it).
static void InterfaceView(int32_t ze, int32_t sp) {
  AddBlockWith(btSubViewFix, ze, sp, fl_AutoSubFix);
  AddBlock(btDummy, ze, sp);
  Builder.StmFound = false;
  SetViewHeader(Builder.CurBlock->Prev);
}

// procedure -> a compound block. A C function's view is made by its parser; a Pascal
// procedure after the text's first blocks gets a view of its own.
static void ProcRules(int32_t ze, int32_t sp) {
  if (SourceDoc.Lang == lgC) {
    AddBlockWith(btProc, ze, sp, flCompound);
  } else if (Builder.LastBlock->Nr > 2) {
    AddInOwnView(btProc, ze, sp);
  } else {
    AddBlockWith(btProc, ze, sp, flCompound);
    if (Builder.CurBlock->Prev && Builder.CurBlock->Prev->Flags.has(fl_AutoSubFix))
      SetViewHeader(Builder.CurBlock->Prev);
  }
}

// finalization -> leaves the view of the initialization part and opens a view of its own.
// A unit may have a finalization part without an initialization part; then there is no
// view to leave, and closing on would run into the root.
static void FinalRules(int32_t ze, int32_t sp) {
  if (HasOpenAncestor(btSubViewFix)) {
    CloseUntil(btSubViewFix);
    CloseBlock();
  }
  AddInOwnView(btFinal, ze, sp);
}

// until -> closes the repeat, which the until follows. In C (the while after a do's body)
// the end of that body has closed the repeat already when the do stands in a brace block.
static void UntilRules(int32_t ze, int32_t sp) {
  if (SourceDoc.Lang != lgC || Builder.CurBlock->Typ != btBegin) {
    CloseUntil(btRepeat);
    CloseBlock();
  }
  AddBlock(btUntil, ze, sp);
}

// else -> C: the else of the if it closes up to; an else that stands for a missing else
// part is left at once.
// Pascal: an else directly after then leaves the then empty; one after a case's end or
// inside an except or case is that block's else part; otherwise the else closes up to its
// if, marking inner ifs met on the way whose else part is empty.
static void ElseRules(int32_t ze, int32_t sp) {
  if (SourceDoc.Lang == lgC) {
    CloseUntil(btIf);
    AddBlock(btElse, ze, sp);
    if (Builder.CurBlock->Prev && Builder.CurBlock->Prev->Flags.has(flEmptyElse))
      while (!Builder.CurBlock->Flags.has(flCompound)) CloseBlock();
    return;
  }
  if (Builder.CurBlock->Typ == btThen) Builder.CurBlock->Flags.include(flEmptyThen);
  if (Builder.CurBlock->Typ == btCaseEnd) {
    CloseBlock();
    CloseBlock();
  } else if (Builder.CurBlock->Typ != btExcept && Builder.CurBlock->Typ != btCase) {
    do {
      if (Builder.CurBlock->Typ == btElse)
        Builder.CurBlock->Prev->Flags.include(flEmptyElse);
      else
        CloseBlock();
      if (Builder.CurBlock->Typ == btElse) {
        CloseBlock();
        CloseBlock();
      }
    } while (!IsOneOf(Builder.CurBlock->Typ, {btExcept, btIf, btCase}));
  }
  if (Builder.CurBlock->Typ == btExcept)
    AddBlockWith(btExceptElse, ze, sp, flCompound);
  else if (Builder.CurBlock->Typ == btCase)
    AddBlockWith(btCaseElse, ze, sp, flCompound);
  else
    AddBlock(btElse, ze, sp);
}

// end -> C: closes the innermost compound (and the case label it ends in) with an end
// after its opener, then the statements that compound ended.
// Pascal: closes up to what an end ends. A unit's final end is drawn as a statement; the
// end of a begin, asm or try follows its opener, and that of a procedure's body also leaves
// the procedure and its view; a case's end is its last child.
static void EndRules(int32_t ze, int32_t sp) {
  if (SourceDoc.Lang == lgC) {
    while (!Builder.CurBlock->Flags.has(flCompound)) CloseBlock();
    if (Builder.CurBlock->Typ == btCaseSel || Builder.CurBlock->Typ == btCaseElse) CloseBlock();
    AddBlock(btEnd, ze, sp);
    do CloseBlock();
    while (!Builder.CurBlock->Flags.has(flCompound));
    return;
  }
  if (!IsOneOf(Builder.CurBlock->Typ, {btUnit, btBegin, btAsm, btCase, btCaseSel, btCaseElse})) {
    do CloseBlock();
    while (!IsOneOf(Builder.CurBlock->Typ,
                    {btUnit, btBegin, btAsm, btTry, btCase, btCaseSel, btCaseElse}));
  }
  switch (Builder.CurBlock->Typ) {
    case btUnit:
      if (!Builder.UnitEnded) {
        Builder.UnitEnded = Builder.CurBlock;
        Builder.UnitEndAt = {ze, sp};
      }
      AddBlock(btStm, ze, sp);
      break;
    case btBegin:
    case btAsm:
    case btTry: {
      AddBlock(btEnd, ze, sp);  // a waiting placeholder may become the end itself
      if (Builder.CurBlock->Prev && Builder.CurBlock->Prev->Typ == btProc) {
        CloseBlock();
        CloseBlock();
        if (Builder.CurBlock->Typ == btSubViewFix) CloseBlock();
      }
      break;
    }
    default:  // btCase, btCaseSel, btCaseElse
      if (Builder.CurBlock->Typ != btCase) CloseBlock();
      AddBlock(btCaseEnd, ze, sp);
      CloseBlock();
      CloseBlock();
      break;
  }
}

// A try's handler or a case label: a compound part of the Opener it closes up to.
static void AddPartOf(tBlockTyp Opener, tBlockTyp Typ, int32_t ze, int32_t sp) {
  CloseUntil(Opener);
  AddBlockWith(Typ, ze, sp, flCompound);
}

// case-end -> the case's last child, which leaves the case.
static void CaseEnd(int32_t ze, int32_t sp) {
  CloseUntil(btCase);
  AddBlock(btCaseEnd, ze, sp);
  CloseBlock();
  CloseBlock();
}

static void EndOfParse() {
  AddBlock(btClose, 0, 0);
  CloseBlock();
  pBlockInfo root = TBlock::BlockByNr(0);
  root->TxtZeilen = 0;
  const pBlockInfo Cur = Builder.CurBlock;
  Cur->SubZeilen = (Cur->Sub ? TBlock::CalcSubZeilen(Cur->Sub) : 0) + Cur->TxtZeilen;
}

// statement-end -> closes up to the compound or case the statement stands in.
[[gnu::noinline]] static void EndStatement() {
  while (!Builder.CurBlock->Flags.has(flCompound) && Builder.CurBlock->Typ != btCase) Close();
}

// The kinds other than a statement's start and end.
[[gnu::noinline]] static void FoundOtherKind(tBlockTyp Typ, int32_t ze, int32_t sp) {
  switch (Typ) {
    case btSubViewFix:
      InterfaceView(ze, sp);
      break;
    case btSubViewTmp:  // the interface view ends
      CloseBlock();
      CloseBlock();
      break;
    case btClass:
      AddBlock(btCase, ze, sp);
      break;
    case btUnit:
      AddBlockWith(btUnit, ze, sp, flCompound);
      break;
    case btProc:
      ProcRules(ze, sp);
      break;
    case btInitial:
      AddInOwnView(btInitial, ze, sp);
      break;
    case btFinal:
      FinalRules(ze, sp);
      break;
    case btBegin:
      if (Builder.LastBlock->Typ == btBegin) Builder.LastBlock->Flags.include(flDoubleBegin);
      AddBlockWith(btBegin, ze, sp, flCompound);
      break;
    case btAsm:
    case btTry:
      AddBlockWith(Typ, ze, sp, flCompound);
      break;
    case btExcept:
    case btFinally:
      AddPartOf(btTry, Typ, ze, sp);
      break;
    case btOn:
    case btStm:
    case btIf:
    case btThen:
    case btFor:
    case btWhile:
    case btWith:
    case btRepeat:
    case btCase:
    case btCaseStm:
      AddBlock(Typ, ze, sp);
      break;
    case btDummyAbs:
      StatementStartAbs(ze, sp);
      break;
    case btComment:
      if (Builder.LastBlock->Typ != btComment) AddBlock(btComment, ze, sp);
      break;
    case btElse:
      ElseRules(ze, sp);
      break;
    case btUntil:
      UntilRules(ze, sp);
      break;
    case btCaseSel:
    case btCaseElse:
      AddPartOf(btCase, Typ, ze, sp);
      break;
    case btCaseEnd:
      CaseEnd(ze, sp);
      break;
    case btEnd:
      EndRules(ze, sp);
      break;
    case btClose:
      EndOfParse();
      break;
    default:
      ShowMessage(QStringLiteral("Error in Found-Type "));
      break;
  }
}

// A statement's start and end are most of the reports: they are told apart before the
// jump through the kind table, whose target is hard to foresee. Each form is a call of its
// own, so that the common ones do not save the registers the others need.
void FoundTyp(tBlockTyp Typ, int32_t ze, int32_t sp) {
  Builder.FoundKind = Typ;
  Builder.FoundAt = {ze, sp};
  Builder.OpenBefore = Builder.CurBlock;
  if (Typ == btSemi) return EndStatement();
  if (Typ == btDummy) return StatementStart(ze, sp);
  FoundOtherKind(Typ, ze, sp);
}

void FoundTypWith(tBlockTyp Typ, int32_t ze, int32_t sp, tBlockFlags F) {
  const uint32_t before = TBlock::Count();
  FoundTyp(Typ, ze, sp);
  if (TBlock::Count() == before) throw PlaceholderTookKind(ze, sp);
  Builder.CurBlock->Flags.include(F);
}
