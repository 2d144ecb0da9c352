// The character walk, line advance, run recording and start-up shared by both parsers.
#include "scan/uScan.h"

#include <algorithm>
#include <cstring>

tSourcePos CharPos;
QChar CurChar;
tTextArt CurArt = artUnknown;
bool InIdent = false;
bool InComment = false;
bool StmPending = false;
bool Restricted = false;
bool FirstParse = true;

namespace ScanDetail {
const QChar* LineData = nullptr;
int32_t LineLen = 0;
bool HoldNext = false;
}  // namespace ScanDetail
using namespace ScanDetail;

static int32_t LineCount() { return int32_t(SourceDoc.Lines.size()); }

void SetContent(int32_t ze, uint8_t Bits) {
  if (ze >= 0 && size_t(ze) < SourceDoc.LineInfo.size()) SourceDoc.LineInfo[size_t(ze)].Content |= Bits;
}

static void EnterLine(int32_t ze) {
  const QString& line = SourceDoc.Lines[ze];
  LineData = line.constData();
  LineLen = int32_t(line.size());
}

static bool IsBlankLine(const QString& line) {
  for (QChar c : line)
    if (c.unicode() >= 33) return false;
  return true;
}

void SetArt(tTextArt Art, const tSourcePos& Pos) {
  if (Art == CurArt) return;
  CurArt = Art;
  const size_t len = TextRuns.size();
  if (size_t(TextRunCount) + 3 >= len) {
    // Grow by twice the lines still ahead, as a guess of the runs to come, but at least
    // geometrically: one long line of many tokens must not grow the list step by step.
    const int64_t ahead = std::max<int64_t>(0, int64_t(LineCount()) - ScanPos.ze);
    const size_t wanted = size_t(std::max<int64_t>(int64_t(len) - 1 + 2 * ahead, 0));
    TextRuns.resize(std::max({wanted, len + len / 2, size_t(16)}));
  }
  TextRuns[size_t(TextRunCount)].Pos = Pos;
  ++TextRunCount;
  TextRuns[size_t(TextRunCount)].Art = Art;
}

void NextLine() {
  int32_t prev = CharPos.ze;
  for (;;) {
    int32_t ze = CharPos.ze;
    do {
      ++ze;
      if (ze >= LineCount()) {
        CharPos.ze = LineCount();
        CurChar = EotMark;
        LineData = nullptr;
        LineLen = 0;
        return;
      }
    } while (IsBlankLine(SourceDoc.Lines[ze]));
    CharPos.ze = ze;
    if (IsPascalLike(SourceDoc.Lang) && ze > prev + 1 && CurBlock && CurBlock->Typ != btIf)
      StmPending = true;
    InIdent = false;
    EnterLine(ze);
    CharPos.sp = 0;
    CurChar = LineData[0];
    if (SourceDoc.Lang == lgPascal86 && !InComment && CurChar == u'$') {
      FoundTyp(btDummy, ze, 0);
      SetArt(artComment, {ze, 0});
      CharPos.sp = LineLen - 1;
      CurChar = LineData[CharPos.sp];
      ScanPos = CharPos;
      SourceDoc.LineInfo[size_t(ze)].Content = 6;
      prev = ze;
      continue;
    }
    while (CurChar == u' ' || CurChar == u'\t') {
      ++CharPos.sp;
      CurChar = LineData[CharPos.sp];  // a line that is not blank has a later character
    }
    SourceDoc.LineInfo[size_t(ze)].NonBlank1 = CharPos.sp;
    return;
  }
}

void ScanDetail::NextCharSlow() {
  if (HoldNext) {
    HoldNext = false;
    return;
  }
  if (CurChar == EotMark) return;
  if (CharPos.sp < LineLen - 1) {
    ++CharPos.sp;
    CurChar = LineData[CharPos.sp];
  } else if (InIdent && CharPos.sp == LineLen - 1) {
    CharPos.sp = LineLen;
    CurChar = EolBlank;
  } else {
    NextLine();
  }
}

bool NextIs(QChar C) { return !AtEot() && CharPos.sp + 1 < LineLen && LowerChar(LineData[CharPos.sp + 1]) == C.unicode(); }

bool SkipIfNext(QChar C) {
  if (!NextIs(C)) return false;
  NextChar();
  return true;
}

void SkipBlanks() {
  while (!AtEolBlank() && (CurChar == u' ' || CurChar == u'\t')) NextChar();
}

QChar CharAfter() {
  const tSourcePos savedPos = CharPos;
  const QChar savedChar = CurChar;
  SkipBlanks();
  const QChar c = (!AtEot() && CharPos.sp + 1 < LineLen) ? LineData[CharPos.sp + 1] : QChar(0);
  CharPos = savedPos;
  CurChar = savedChar;
  if (CharPos.ze < LineCount())
    EnterLine(CharPos.ze);
  else
    LineData = nullptr, LineLen = 0;
  return c;
}

void StepBack() {
  if (CharPos.sp > 0 && CharPos.sp <= LineLen && !AtEot()) {
    --CharPos.sp;
    CurChar = LineData[CharPos.sp];
  } else {
    HoldNext = true;
  }
}

bool MatchKeyword(const char* Kw, int32_t len) {
  InIdent = true;
  if (!KeywordMatches(Kw, len)) return false;
  SetArt(artKeyword, CharPos);
  CharPos.sp += len - 1;
  CurChar = LineData[CharPos.sp];
  StmPending = false;
  InIdent = false;
  return true;
}

void MarkCode() {
  StmFound = true;
  SetContent(CharPos.ze, 1);
  SetArt(artStatement, CharPos);
}

QChar PrevChar() {
  if (ScanPos.ze < 0 || ScanPos.ze >= LineCount()) return QChar(0);
  const QString& line = SourceDoc.Lines[ScanPos.ze];
  return ScanPos.sp >= 0 && ScanPos.sp < line.size() ? line[ScanPos.sp] : QChar(0);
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
    const QString L = SourceDoc.Lines[i].toLower();
    const qsizetype p = L.indexOf(N);
    if (p > 8 && !L[p - 1].isLetterOrNumber() && L.size() > p + N.size() &&
        !L[p + N.size()].isLetterOrNumber() && IsProcHeader(L, p - 8)) {
      SourceDoc.Proc = Name;
      return i;
    }
  }
  throw EFatal(errProcNotFound, Name);
}

void BeginParse() {
  // The first parse finds the store zero-filled already.
  if (FirstParse)
    FirstParse = false;
  else
    TBlock::Clear();
  TBlock::NewTree();
}

void InitScan(const QString& Name) {
  // A restricted start can fail before the scan is placed; its error names the start.
  CharPos = {0, 0};
  InComment = false;
  TextRunCount = 0;
  CurArt = artUnknown;
  HoldNext = false;
  if (TextRuns.size() < 16) TextRuns.resize(16);
  TextRuns[0] = tTextRecord{};
  Restricted = !Name.isEmpty() && IsPascalLike(SourceDoc.Lang);
  SourceDoc.StartLine = 0;
  SourceDoc.EndLine = LineCount() - 1;
  if (SourceDoc.LineInfo.size() < size_t(LineCount())) SourceDoc.LineInfo.resize(size_t(LineCount()));
  int32_t line = -1;
  if (Restricted) {
    if (Name[0].isDigit()) {
      bool ok = false;
      const int n = Name.toInt(&ok);
      if (!ok)
        throw EStructure(
            QStringLiteral("\"%1\" begins with a digit but is no line number").arg(Name));
      if (n >= 0 && n < LineCount() - 1) {
        SourceDoc.Proc.clear();
        SourceDoc.StartLine = n;
      } else {
        throw EFatal(errLineNoProc, Name);
      }
      line = n;
    } else {
      line = FindProcLine(Name);
      SourceDoc.StartLine = line - 1;
    }
    while (line >= 0 && !IsBlankLine(SourceDoc.Lines[line])) --line;
  }
  CharPos = {line, 0};
  LineData = nullptr;
  LineLen = 0;
  NextLine();
}

void TextEndsInside(const char* What, const tSourcePos& Start) {
  throw EStructure(QStringLiteral("the text ends inside the %1 that begins at %2")
                       .arg(QLatin1String(What), PosText(Start)));
}

static EFatal ParserErrorWith(const QString& Counts, const QString& Reason) {
  const QString S = QStringLiteral("%1 / %2 / ").arg(CharPos.ze).arg(CharPos.sp) + Counts +
                    (LastBlock ? TBlock::TypName(LastBlock->Typ) : QStringLiteral("btNil"));
  return EFatal(errParser, S, ExitParseError, Reason);
}

EFatal ParserError(int32_t ClassNesting, const QString& Reason) {
  return ParserErrorWith(QString::number(ClassNesting) + QStringLiteral(" / "), Reason);
}

EFatal ParserError(const QString& Reason) { return ParserErrorWith(QString(), Reason); }
