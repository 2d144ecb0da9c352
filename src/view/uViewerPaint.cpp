// The layout pass with its drawing, and the paint of the current view. Text is drawn in
// pieces of one text run each; the run state walks forward through TextRuns once per
// paint, looked up afresh only where the painter skipped source text.
#include "model/uBlock.h"
#include "model/uDiagnose.h"
#include "view/uViewer.h"
#include "view/uViewerLayout.h"

#include <algorithm>
#include <new>

TOffBitmap OffBitmap;

namespace TViewer {

using namespace Layout;

static const QString ThenElseLabels[2] = {QStringLiteral("then"), QStringLiteral("else")};
static const QString HeaderPrefixFix = QStringLiteral("\u00BB\u00BB\u00BB ");
static const QString HeaderPrefixAuto = QStringLiteral("\u00BB ");

// ---- Text runs ----

// Where the paint stands in TextRuns: the record of the run being drawn, where that run
// ends and its kind. RunSync: the next block with text looks its run up afresh, since the
// painter skipped source text or drew in another colour. One walk per paint, shared by all
// its nested layout calls.
struct tRunState {
  int32_t RunIdx = 0;
  tSourcePos RunPos;
  tTextArt RunArt = artStatement;
  bool RunSync = true;
};
static tRunState Runs;

// The last closed run record; -1 when the source has none.
static int32_t LastRunRecord() {
  return int32_t(std::min<size_t>(size_t(std::max(TextRunCount, 0)), TextRuns.size())) - 1;
}

static void NextRun() {
  if (Runs.RunIdx + 1 > LastRunRecord()) {
    // Past the records: the rest of the text keeps the colour it has.
    Runs.RunPos = tSourcePos{MaxInt, 0};
    return;
  }
  const tTextRecord& next = TextRuns[size_t(++Runs.RunIdx)];
  Runs.RunPos = next.Pos;
  Runs.RunArt = next.Art;
  OffBitmap.Canvas.Font.Color = ArtColors[std::min<int>(Runs.RunArt, TextArtCount - 1)];
}

static void LookUpRun(const tSourcePos& Pos) {
  const int32_t last = LastRunRecord();
  if (last < 0) {
    Runs.RunPos = tSourcePos{MaxInt, 0};
    return;
  }
  int32_t& i = Runs.RunIdx;
  while (i < last && TextRuns[size_t(i)].Pos.ze < Pos.ze) ++i;
  while (i < last && TextRuns[size_t(i)].Pos.ze == Pos.ze && TextRuns[size_t(i)].Pos.sp < Pos.sp)
    ++i;
  --i;
  NextRun();
}

// Draws the characters Pos .. Pos + N - 1 of the piece that starts at column From of Line,
// changing the colour where runs end.
static void DrawOutputLine(int32_t Line, int32_t From, int32_t Pos, int32_t N, int32_t X,
                           int32_t Y) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.MoveTo(X, Y);
  int32_t i = Pos;
  while (i - Pos < N) {
    int32_t k = Pos + N - i;
    const bool endsHere = Runs.RunPos.ze == Line && Runs.RunPos.sp <= From + Pos + N;
    if (endsHere) k = Runs.RunPos.sp - (From + i);
    if (k > 0) {
      canvas.TextOutSource(canvas.PenPos.X, canvas.PenPos.Y, Line, From + i, k);
      i += k;
    }
    if (endsHere) NextRun();
  }
}

// ---- Text of a block ----

// From the lines the ops refer to: reading them never copies the list they share.
// Columns From..To (both included) of line ze, as far as it has them.
static QStringView SourcePiece(int32_t ze, int32_t From, int32_t To, tLineBuffer& Buffer) {
  const tSourceLines& lines = OffBitmap.Lines();
  return ze >= 0 && ze < lines.size() && From <= To
             ? lines.Piece(ze, From, qsizetype(To) - From + 1, Buffer)
             : QStringView();
}

static int32_t NonBlank1(int32_t ze) {
  return ze >= 0 && size_t(ze) < SourceDoc.LineInfo.size()
             ? SourceDoc.LineInfo[size_t(ze)].NonBlank1
             : 0;
}

// Lays out and draws columns From..To of Line as output lines from Y on; returns the Y
// after them.
static int32_t DrawPiece(int32_t Line, int32_t From, int32_t To, int32_t Chars, int32_t X,
                         int32_t Y) {
  From = std::max(From, 0);
  tLineBuffer buffer;
  const QStringView S = SourcePiece(Line, From, std::min(To, LastColumn), buffer);
  const int32_t len = int32_t(S.size());
  for (int32_t Pos = 0;;) {
    const int32_t rest = len - Pos;
    if (rest <= Chars) {
      DrawOutputLine(Line, From, Pos, rest, X, Y);
      return Y + ViewMetrics.LineHeight;
    }
    const int32_t n = FindBreak(S.mid(Pos), Chars);
    DrawOutputLine(Line, From, Pos, n, X, Y);
    if (ViewOptions.CutComments && Runs.RunArt == artComment && Runs.RunPos.ze > Line) {
      // The comment goes on below: fill this output line and drop the rest of the piece.
      TCanvas& canvas = OffBitmap.Canvas;
      const int32_t fill = std::min(Chars - n, rest - n);
      if (fill > 0)
        canvas.TextOutSource(canvas.PenPos.X, canvas.PenPos.Y, Line, From + Pos + n, fill);
      return Y + ViewMetrics.LineHeight;
    }
    Y += ViewMetrics.LineHeight;
    Pos += n;
  }
}

// Draws P's text in its frame from T on, on the highlight where P has one; returns the Y
// below the text.
static int32_t DrawBlockText(pBlockInfo P, int32_t T) {
  OffBitmap.Canvas.Brush.Color = P->FlagsRun.has(flHighlight) ? HighlightColor : BackColor;
  const int32_t Chars = CharsPerLine(Rect(P).Right - Rect(P).Left);
  const int32_t X = Rect(P).Left + TextInset;
  T += TextInset;
  const tSourcePos& s = P->TxtStart;
  if (P->TxtZeilen == 1) return DrawPiece(s.ze, s.sp, P->TxtEnde.sp, Chars, X, T);
  T = DrawPiece(s.ze, s.sp, LastColumn, Chars, X, T);
  for (int32_t i = 1; i <= P->TxtZeilen - 2; ++i)
    T = DrawPiece(s.ze + i, std::min(NonBlank1(s.ze + i), s.sp), LastColumn, Chars, X, T);
  const int32_t last = P->TxtEnde.ze;
  return DrawPiece(last, std::min(NonBlank1(last), s.sp), P->TxtEnde.sp, Chars, X, T);
}

// ---- Header bars, frames, labels ----
//
// The bar and the labels leave the font as block text expects it, in the statement colour,
// which puts the runs out of step.

// The bar of view V across the top of its frame; returns the Y below it.
static int32_t DrawHeaderBar(pBlockInfo V) {
  TCanvas& canvas = OffBitmap.Canvas;
  const int32_t L = Rect(V).Left, T = Rect(V).Top, Rt = Rect(V).Right;
  const int32_t bottom = T + TextInset + ViewMetrics.LineHeight;
  canvas.Brush.Color = HeaderColor;
  canvas.Font.Color = HeaderTextColor;
  canvas.FillRect(TRect{L, T, Rt, bottom});
  if (V->FlagsRun.has(flHighlight)) canvas.Brush.Color = HighlightColor;
  const QString& prefix = V->Typ == btSubViewFix ? HeaderPrefixFix : HeaderPrefixAuto;
  const int32_t chars = std::max(0, (Rt - L - TextInset) / ViewMetrics.CharWidth);
  canvas.TextOut(L + TextInset, T + TextInset, (prefix + SubInfo(V).Header).left(chars));
  canvas.Font.Color = ArtColors[artStatement];
  return bottom;
}

static void DrawFrame(pBlockInfo P) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Brush.Color = P->Typ == btProc || P->Level == 1 ? ProcFrameColor : FrameColor;
  canvas.FrameRect(Rect(P));
}

// "then" or "else" over the top edge of column P, whose chain starts at ChainTop.
static void DrawLabel(pBlockInfo P, int32_t ChainTop) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Brush.Color = BackColor;
  canvas.Font.Color = LabelColor;
  canvas.Font.Height = ViewMetrics.LabelFontHeight;
  canvas.TextOut(Rect(P).Left + 6, ChainTop + TextInset + ViewMetrics.LabelFontHeight / 2,
                 ThenElseLabels[P->Typ == btElse ? 1 : 0]);
  canvas.Font.Color = ArtColors[artStatement];
  canvas.Font.Height = ViewMetrics.FontHeight;
}

static void DrawLine(tColor Color, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Pen.Color = Color;
  canvas.MoveTo(X0, Y0);
  canvas.LineTo(X1, Y1);
}

// Below the then column Then, returns the bottom of the if beside else column Else that
// ends at Bottom: a taller then column's; beside a shorter one, that column's left border
// goes on down along the else column.
static int32_t JoinColumns(pBlockInfo Then, pBlockInfo Else, int32_t Bottom) {
  if (Rect(Then).Bottom - 1 > Bottom) return Rect(Then).Bottom - 1;
  DrawLine(FrameColor, Rect(Then).Left, Rect(Else).Top, Rect(Then).Left, Rect(Else).Bottom);
  return Bottom;
}

// An until or end opens the indentation strip of the loop or block above it to its own.
static void DrawIndentJoin(pBlockInfo P) {
  DrawLine(BackColor, Rect(P).Left + 1, Rect(P).Top, Rect(P).Left + ChildIndent, Rect(P).Top);
  OffBitmap.Canvas.Pen.Color = FrameColor;
}

// ---- The layout pass ----

// Folds P, too narrow to draw, into an automatic view, which is drawn in its place.
static pBlockInfo FoldIntoAutomaticView(pBlockInfo P) {
  tCursorBlock range{P, P};
  SubViewCreate(range, btSubViewAuto);
  P->FlagsRun.exclude(flVisible);
  return range.pStart;
}

// Drawn without their keyword, so the runs of their text are skipped.
static bool DrawnWithoutKeyword(pBlockInfo P) {
  return (P->Typ == btBegin || P->Typ == btCaseEnd || P->Typ == btEnd) &&
         !(P->Prev && P->Prev->Typ == btProc);
}

// One level of recursion per level of the tree: at MaxLevel (a chain of begins, which never
// fold) this takes about 1.5 MB of stack in a sanitized build, well within the 8 MB of the
// GUI thread; the deep-tree tests run it on a quarter of that. The work that is not the
// recursion lives in the helpers above, whose frames are gone when it descends.
int32_t PaintBlocks(pBlockInfo First, TRect R) {
  tChainPlace at{R.Left, R.Top, R.Right, R.Top};
  pBlockInfo LastThen = nullptr;
  for (pBlockInfo P = First; P; P = P->Next) {
    P->FlagsRun.include(flVisible);
    if (P->TxtZeilen > 0 && Runs.RunSync) {
      LookUpRun(P->TxtStart);
      Runs.RunSync = false;
    }
    PlaceBlock(P, at);
    if (FoldsWhenNarrow(P, at.Right - at.Left)) P = FoldIntoAutomaticView(P);

    if (P->Typ == btElse && P->Prev->Typ == btIf && P->Prev->Flags.has(flEmptyElse)) {
      at.Top = Rect(P).Top = at.Top + ColumnGap;
    } else if (P->Typ == btSubViewFix || P->Typ == btSubViewAuto) {
      at.Top = DrawHeaderBar(P);
      Runs.RunSync = true;
    } else {
      if (P->Typ == btThen || P->Typ == btElse) {
        at.Top = Rect(P).Top = at.Top + ColumnGap;
        Runs.RunSync = true;
      } else if (P->TxtZeilen > 0) {
        at.Top = DrawBlockText(P, at.Top);
      }
      if (DrawnWithoutKeyword(P)) Runs.RunSync = true;
      if (P->Sub) {
        at.Top += PaintBlocks(P->Sub, TRect{at.Left + Indentation(P), at.Top, at.Right, 0});
        if (P->Typ == btIf && P->Sub->Flags.has(flEmptyThen)) Rect(P->Sub).Bottom = at.Top + 1;
      }
    }
    // Neighbouring frames share their border line: the bottom line lies on the row of
    // the next block's top line.
    Rect(P).Bottom = at.Top + 1;
    DrawFrame(P);

    if (P->Typ == btThen) LastThen = P;
    if (P->Typ == btThen || P->Typ == btElse) {
      DrawLabel(P, at.ChainTop);
      Runs.RunSync = true;
    }
    if (P->Typ == btElse && LastThen) at.Top = JoinColumns(LastThen, P, at.Top);
    if (P->Typ == btUntil || P->Typ == btEnd) DrawIndentJoin(P);
  }
  return at.Top - at.ChainTop;
}

// ---- Paint ----

// One pass: background, layout and drawing; the diagram height.
static int32_t PaintOnce(int32_t Width) {
  UnwrapCursor(ViewState.Cursor);
  if (ViewState.ActView) ResetVisible(ViewState.ActView->Sub);
  Runs = {};
  OffBitmap.Clear();
  OffBitmap.ReadLinesFrom(SourceDoc.Lines);
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Brush.Color = BackColor;
  canvas.FillRect(TRect{0, 0, Width, OffBitmap.Height()});
  canvas.Font.Color = ArtColors[artStatement];
  canvas.Font.Height = ViewMetrics.FontHeight;
  return ViewState.ActView ? PaintBlocks(ViewState.ActView->Sub, TRect{1, 1, Width - 2, 0}) : 0;
}

int32_t PaintOrThrow(int32_t Width) {
  try {
    if (OffBitmap.Width() < Width) OffBitmap.SetWidth(Width);
    int32_t Height = PaintOnce(Width);
    if (Height > OffBitmap.Height()) {
      // The background of the first pass stopped at the old height.
      OffBitmap.SetHeight(Height);
      Height = PaintOnce(Width);
    }
    CheckTree();
    FixCursor(ViewState.Cursor);
    return Height;
  } catch (const std::bad_alloc&) {
    throw EFatal(errOutOfMemory, QString());
  }
}

int32_t Paint(int32_t Width) {
  try {
    return PaintOrThrow(Width);
  } catch (const EFatal& e) {
    FatalError(e);
  }
}

}  // namespace TViewer
