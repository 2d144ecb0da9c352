// The tree builder: found kinds in, blocks out.
#include "model/uBlock.h"
#include "model/uViewHeader.h"

pBlockInfo CurBlock = nullptr;
pBlockInfo LastBlock = nullptr;
tSourcePos ScanPos;
bool StmFound = false;

static bool IsContainer(tBlockTyp t) {
  switch (t) {
    case btSubViewFix: case btClass: case btMain: case btUnit: case btProc: case btInitial:
    case btFinal: case btBegin: case btAsm: case btTry: case btExcept: case btFinally:
    case btOn: case btExceptElse: case btIf: case btThen: case btElse: case btFor:
    case btWhile: case btWith: case btRepeat: case btCase: case btCaseSel: case btCaseElse:
      return true;
    default:
      return false;
  }
}

// The child chain of the block being appended to usually ends at the block that the last
// close left; remembering it keeps appending constant-time for parents with many children.
static pBlockInfo LastClosed = nullptr;

// For the reason of a structure failure: the found kind being placed, where it starts and
// the block that was current before it; the last block below the root that a close ended
// (one that holds others), with the position of the kind that did.
static tBlockTyp FoundKind;
static tSourcePos FoundAt;
static pBlockInfo OpenBefore;
static pBlockInfo TopClosed = nullptr;
static tSourcePos TopClosedAt;
// The first end read as the final end of a unit, and that unit: one that comes early (the
// end of a type body the parser did not see open) ends the unit's structure there.
static pBlockInfo UnitEnded = nullptr;
static tSourcePos UnitEndAt;

void StartBuilder(pBlockInfo Root) {
  CurBlock = Root;
  LastBlock = Root;
  LastClosed = nullptr;  // the records of the last tree are being handed out again
  OpenBefore = nullptr;
  TopClosed = nullptr;
  UnitEnded = nullptr;
}

// The word or the one character of the source at P, as a reason quotes what it found.
static QString TokenAt(const tSourcePos& P) {
  if (P.ze < 0 || P.ze >= SourceDoc.Lines.size()) return QString();
  const QString& line = SourceDoc.Lines[P.ze];
  if (P.sp < 0 || P.sp >= line.size()) return QString();
  qsizetype end = P.sp;
  while (end < line.size() && (line[end].isLetterOrNumber() || line[end] == u'_')) ++end;
  return line.mid(P.sp, std::max<qsizetype>(end - P.sp, 1));
}

static QString Found(const tSourcePos& P) {
  return u'"' + TokenAt(P) + QStringLiteral("\" at ") + PosText(P);
}

static pBlockInfo LastChildOf(pBlockInfo Parent) {
  if (LastClosed && LastClosed->Prev == Parent && !LastClosed->Next) return LastClosed;
  return TBlock::LastSub(Parent);
}

void FinishLast() {
  pBlockInfo L = LastBlock;
  L->TxtEnde = ScanPos;
  const tBlockTyp t = L->Typ;
  const bool outerBeginEnd = L->Prev && (L->Prev->Typ == btUnit || L->Prev->Typ == btProc);
  if (t == btSubViewFix || t == btCaseEnd || t == btThen || t == btElse ||
      ((t == btBegin || t == btEnd) && !outerBeginEnd)) {
    L->TxtZeilen = 0;
  } else if (L->TxtStart.ze == L->TxtEnde.ze) {
    L->TxtZeilen = L->TxtStart.sp <= L->TxtEnde.sp ? 1 : 0;
  } else {
    L->TxtZeilen = L->TxtEnde.ze - L->TxtStart.ze + 1;
  }
}

pBlockInfo AddBlock(tBlockTyp Typ, int32_t ze, int32_t sp) {
  if (LastBlock->Typ == btDummy) {
    // Only a placeholder that is still current can take the new kind in place. Once a
    // close has moved past it (a line comment or a directive line cleared StmFound after
    // its text), retyping CurBlock would turn an enclosing block into that kind; the
    // placeholder keeps its text as a statement instead.
    if (StmFound || CurBlock != LastBlock) {
      LastBlock->Typ = btStm;
    } else {
      CurBlock->Typ = Typ;
      return nullptr;
    }
  }
  FinishLast();
  pBlockInfo Old = CurBlock;
  const bool asChild = IsContainer(Old->Typ) && !(Old->Typ == btThen && Typ == btElse) &&
                       !((Old->Typ == btBegin || Old->Typ == btAsm || Old->Typ == btTry) &&
                         Typ == btEnd);
  if (asChild && Old->Level >= MaxLevel)
    throw EStructure(Found({ze, sp}) +
                     QStringLiteral(" would nest deeper than %1 levels").arg(MaxLevel));
  pBlockInfo New = TBlock::NewBlock();
  New->Typ = Typ;
  New->TxtStart = {ze, sp};
  CurBlock = New;
  if (asChild) {
    if (Old->Sub)
      LastChildOf(Old)->Next = New;
    else
      Old->Sub = New;
    New->Prev = Old;
    New->Level = uint16_t(Old->Level + 1);
  } else {
    Old->Next = New;
    New->Prev = Old->Prev;
    New->Level = Old->Level;
  }
  LastBlock = New;
  return New;
}

EStructure PlaceholderTookKind(int32_t ze, int32_t sp) {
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
    case btUntil: return "repeat";
    case btExcept: case btFinally: return "try";
    case btElse: return "if";
    case btCaseSel: case btCaseElse: case btCaseEnd: return "case";
    default: return "block";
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
  QString reason = Found(FoundAt) + QStringLiteral(" has no open %1 to close")
                                        .arg(QLatin1String(OpenKindSought(FoundKind)));
  QStringList open;
  constexpr int Shown = 4;
  int count = 0;
  for (pBlockInfo P = OpenBefore; P && P->Prev; P = P->Prev)
    if (IsContainer(P->Typ) && ++count <= Shown) open.prepend(named(P));
  if (count > Shown) open.prepend(QStringLiteral("..."));
  if (!open.isEmpty())
    reason += QStringLiteral("; open were ") + open.join(QStringLiteral(", "));
  else if (UnitEnded)
    reason += QStringLiteral("; nothing was open since %1 was taken for the end of the %2")
                  .arg(Found(UnitEndAt), named(UnitEnded));
  else if (TopClosed)
    reason += QStringLiteral("; nothing was open since %1 was closed by %2")
                  .arg(named(TopClosed), Found(TopClosedAt));
  return reason;
}

void CloseBlock() {
  if (IsPascalLike(SourceDoc.Lang) && CurBlock->Typ == btIf) {
    bool hasElse = false;
    if (!CurBlock->Sub)
      throw EStructure(
          QStringLiteral("the if at %1 has no then part").arg(PosText(CurBlock->TxtStart)));
    for (pBlockInfo P = CurBlock->Sub->Next; P; P = P->Next)
      if (P->Typ == btElse) {
        hasElse = true;
        break;
      }
    if (!hasElse) {
      CurBlock->Flags.include(flEmptyElse);
      AddBlock(btElse, ScanPos.ze, ScanPos.sp);
    }
  }
  if (CurBlock->Typ == btMain || !CurBlock->Prev) throw EStructure(NothingOpenReason());
  if (CurBlock->Prev->Typ == btMain && IsContainer(CurBlock->Typ)) {
    TopClosed = CurBlock;
    TopClosedAt = FoundAt;
  }
  LastClosed = CurBlock;
  CurBlock = CurBlock->Prev;
}

static void CloseUntil(tBlockTyp K) {
  while (CurBlock->Typ != K) CloseBlock();
}

static bool HasOpenAncestor(tBlockTyp K) {
  for (pBlockInfo P = CurBlock; P; P = P->Prev)
    if (P->Typ == K) return true;
  return false;
}

// Statements that follow each other directly inside one compound share a block.
static void GroupOrStartStatement(int32_t ze, int32_t sp) {
  if (CurBlock->Flags.has(flCompound) && LastBlock->Typ == btDummy &&
      LastBlock->Level == CurBlock->Level + 1 && ze - 1 <= ScanPos.ze)
    return;
  AddBlock(btDummy, ze, sp);
  StmFound = false;
}

static void StatementStart(int32_t ze, int32_t sp) {
  // A Pascal case label holds one statement; a C label is compound and groups its
  // statements as any compound does.
  if (CurBlock->Typ == btMain || (CurBlock->Typ == btCaseSel && !CurBlock->Flags.has(flCompound)))
    AddBlock(btDummy, ze, sp);
  else if (CurBlock->Typ == btCase)
    AddBlock(btCaseSel, ze, sp);
  else
    GroupOrStartStatement(ze, sp);
}

static void ElseRules(int32_t ze, int32_t sp) {
  if (SourceDoc.Lang == lgC) {
    CloseUntil(btIf);
    AddBlock(btElse, ze, sp);
    if (CurBlock->Prev && CurBlock->Prev->Flags.has(flEmptyElse))
      while (!CurBlock->Flags.has(flCompound)) CloseBlock();
    return;
  }
  if (CurBlock->Typ == btThen) CurBlock->Flags.include(flEmptyThen);
  if (CurBlock->Typ == btCaseEnd) {
    CloseBlock();
    CloseBlock();
  } else if (CurBlock->Typ != btExcept && CurBlock->Typ != btCase) {
    do {
      if (CurBlock->Typ == btElse)
        CurBlock->Prev->Flags.include(flEmptyElse);
      else
        CloseBlock();
      if (CurBlock->Typ == btElse) {
        CloseBlock();
        CloseBlock();
      }
    } while (CurBlock->Typ != btExcept && CurBlock->Typ != btIf && CurBlock->Typ != btCase);
  }
  if (CurBlock->Typ == btExcept)
    AddBlockWith(btExceptElse, ze, sp, flCompound);
  else if (CurBlock->Typ == btCase)
    AddBlockWith(btCaseElse, ze, sp, flCompound);
  else
    AddBlock(btElse, ze, sp);
}

static bool IsOneOf(tBlockTyp t, std::initializer_list<tBlockTyp> set) {
  for (tBlockTyp k : set)
    if (t == k) return true;
  return false;
}

static void EndRules(int32_t ze, int32_t sp) {
  if (SourceDoc.Lang == lgC) {
    while (!CurBlock->Flags.has(flCompound)) CloseBlock();
    if (CurBlock->Typ == btCaseSel || CurBlock->Typ == btCaseElse) CloseBlock();
    AddBlock(btEnd, ze, sp);
    do CloseBlock();
    while (!CurBlock->Flags.has(flCompound));
    return;
  }
  if (!IsOneOf(CurBlock->Typ, {btUnit, btBegin, btAsm, btCase, btCaseSel, btCaseElse})) {
    do CloseBlock();
    while (!IsOneOf(CurBlock->Typ, {btUnit, btBegin, btAsm, btTry, btCase, btCaseSel, btCaseElse}));
  }
  switch (CurBlock->Typ) {
    case btUnit:
      if (!UnitEnded) {
        UnitEnded = CurBlock;
        UnitEndAt = {ze, sp};
      }
      AddBlock(btStm, ze, sp);
      break;
    case btBegin: case btAsm: case btTry: {
      AddBlock(btEnd, ze, sp);  // a waiting placeholder may become the end itself
      if (CurBlock->Prev && CurBlock->Prev->Typ == btProc) {
        CloseBlock();
        CloseBlock();
        if (CurBlock->Typ == btSubViewFix) CloseBlock();
      }
      break;
    }
    default:  // btCase, btCaseSel, btCaseElse
      if (CurBlock->Typ != btCase) CloseBlock();
      AddBlock(btCaseEnd, ze, sp);
      CloseBlock();
      CloseBlock();
      break;
  }
}

static void EndOfParse() {
  AddBlock(btClose, 0, 0);
  CloseBlock();
  pBlockInfo root = TBlock::BlockByNr(0);
  root->TxtZeilen = 0;
  CurBlock->SubZeilen =
      (CurBlock->Sub ? TBlock::CalcSubZeilen(CurBlock->Sub) : 0) + CurBlock->TxtZeilen;
}

void FoundTyp(tBlockTyp Typ, int32_t ze, int32_t sp) {
  FoundKind = Typ;
  FoundAt = {ze, sp};
  OpenBefore = CurBlock;
  switch (Typ) {
    case btSubViewFix: {
      AddBlockWith(btSubViewFix, ze, sp, fl_AutoSubFix);
      AddBlock(btDummy, ze, sp);
      StmFound = false;
      SetViewHeader(CurBlock->Prev);
      break;
    }
    case btSubViewTmp:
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
      if (SourceDoc.Lang == lgC) {
        AddBlockWith(btProc, ze, sp, flCompound);
      } else {
        if (LastBlock->Nr > 2) AddBlockWith(btSubViewFix, ze, sp, fl_AutoSubFix);
        AddBlockWith(btProc, ze, sp, flCompound);
        if (CurBlock->Prev && CurBlock->Prev->Flags.has(fl_AutoSubFix))
          SetViewHeader(CurBlock->Prev);
      }
      break;
    case btInitial:
      AddBlockWith(btSubViewFix, ze, sp, fl_AutoSubFix);
      AddBlockWith(btInitial, ze, sp, flCompound);
      SetViewHeader(CurBlock->Prev);
      break;
    case btFinal:
      // A unit may have a finalization part without an initialization part; then there
      // is no view to leave, and closing on would run into the root.
      if (HasOpenAncestor(btSubViewFix)) {
        CloseUntil(btSubViewFix);
        CloseBlock();
      }
      AddBlockWith(btSubViewFix, ze, sp, fl_AutoSubFix);
      AddBlockWith(btFinal, ze, sp, flCompound);
      SetViewHeader(CurBlock->Prev);
      break;
    case btBegin:
      if (LastBlock->Typ == btBegin) LastBlock->Flags.include(flDoubleBegin);
      AddBlockWith(btBegin, ze, sp, flCompound);
      break;
    case btAsm: case btTry:
      AddBlockWith(Typ, ze, sp, flCompound);
      break;
    case btExcept: case btFinally:
      CloseUntil(btTry);
      AddBlockWith(Typ, ze, sp, flCompound);
      break;
    case btOn: case btStm: case btIf: case btThen: case btFor: case btWhile: case btWith:
    case btRepeat: case btCase: case btCaseStm:
      AddBlock(Typ, ze, sp);
      break;
    case btDummy:
      StatementStart(ze, sp);
      break;
    case btDummyAbs:
      if (CurBlock->Typ == btCaseSel) {
        CloseBlock();
        AddBlock(btDummy, ze, sp);
      } else {
        GroupOrStartStatement(ze, sp);
      }
      break;
    case btComment:
      if (LastBlock->Typ != btComment) AddBlock(btComment, ze, sp);
      break;
    case btElse:
      ElseRules(ze, sp);
      break;
    case btUntil:
      if (SourceDoc.Lang == lgC) {
        if (CurBlock->Typ != btBegin) {
          CloseUntil(btRepeat);
          CloseBlock();
        }
      } else {
        CloseUntil(btRepeat);
        CloseBlock();
      }
      AddBlock(btUntil, ze, sp);
      break;
    case btCaseSel: case btCaseElse:
      CloseUntil(btCase);
      AddBlockWith(Typ, ze, sp, flCompound);
      break;
    case btCaseEnd:
      CloseUntil(btCase);
      AddBlock(btCaseEnd, ze, sp);
      CloseBlock();
      CloseBlock();
      break;
    case btEnd:
      EndRules(ze, sp);
      break;
    case btSemi:
      while (!CurBlock->Flags.has(flCompound) && CurBlock->Typ != btCase) CloseBlock();
      break;
    case btClose:
      EndOfParse();
      break;
    default:
      ShowMessage(QStringLiteral("Error in Found-Type "));
      break;
  }
}
