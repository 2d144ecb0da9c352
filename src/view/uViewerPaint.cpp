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

static int32_t RunIdx = 0;
static tSourcePos RunPos;
static tTextArt RunArt = artStatement;
static bool RunSync = true;

// The last closed run record; -1 when the source has none.
static int32_t LastRunRecord() {
  return int32_t(std::min<size_t>(size_t(std::max(TextRunCount, 0)), TextRuns.size())) - 1;
}

static void NextRun() {
  if (RunIdx + 1 > LastRunRecord()) {
    // Past the records: the rest of the text keeps the colour it has.
    RunPos = tSourcePos{MaxInt, 0};
    return;
  }
  ++RunIdx;
  RunPos = TextRuns[size_t(RunIdx)].Pos;
  RunArt = TextRuns[size_t(RunIdx)].Art;
  OffBitmap.Canvas.Font.Color = ArtColors[std::min<int>(RunArt, artSearch)];
}

static void LookUpRun(const tSourcePos& Pos) {
  const int32_t last = LastRunRecord();
  if (last < 0) {
    RunPos = tSourcePos{MaxInt, 0};
    return;
  }
  while (RunIdx < last && TextRuns[size_t(RunIdx)].Pos.ze < Pos.ze) ++RunIdx;
  while (RunIdx < last && TextRuns[size_t(RunIdx)].Pos.ze == Pos.ze &&
         TextRuns[size_t(RunIdx)].Pos.sp < Pos.sp)
    ++RunIdx;
  --RunIdx;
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
    const bool endsHere = RunPos.ze == Line && RunPos.sp <= From + Pos + N;
    if (endsHere) k = RunPos.sp - (From + i);
    if (k > 0) {
      canvas.TextOutSource(canvas.PenPos.X, canvas.PenPos.Y, Line, From + i, k);
      i += k;
    }
    if (endsHere) NextRun();
  }
}

// ---- Text of a block ----

// From the lines the ops refer to: reading them never copies the list they share.
static QStringView SourceLine(int32_t ze) {
  const QStringList& lines = OffBitmap.Lines();
  return ze >= 0 && ze < lines.size() ? QStringView(lines[ze]) : QStringView();
}

static int32_t NonBlank1(int32_t ze) {
  return ze >= 0 && size_t(ze) < SourceDoc.LineInfo.size() ? SourceDoc.LineInfo[size_t(ze)].NonBlank1
                                                           : 0;
}

// Lays out and draws columns From..To of Line as output lines from Y on; returns the Y
// after them.
static int32_t DrawPiece(int32_t Line, int32_t From, int32_t To, int32_t Chars, int32_t X,
                         int32_t Y) {
  From = std::max(From, 0);
  const QStringView text = SourceLine(Line);
  const int32_t end = std::min<int32_t>(std::min(To, LastColumn), int32_t(text.size()) - 1);
  const QStringView S = From <= end ? text.mid(From, end - From + 1) : QStringView();
  const int32_t len = int32_t(S.size());
  for (int32_t Pos = 0;;) {
    const int32_t rest = len - Pos;
    if (rest <= Chars) {
      DrawOutputLine(Line, From, Pos, rest, X, Y);
      return Y + ViewMetrics.LineHeight;
    }
    const int32_t n = FindBreak(S.mid(Pos), Chars);
    DrawOutputLine(Line, From, Pos, n, X, Y);
    if (ViewOptions.CutComments && RunArt == artComment && RunPos.ze > Line) {
      // The comment goes on below: fill this output line and drop the rest of the piece.
      TCanvas& canvas = OffBitmap.Canvas;
      const int32_t fill = std::min(Chars - n, rest - n);
      if (fill > 0) canvas.TextOutSource(canvas.PenPos.X, canvas.PenPos.Y, Line, From + Pos + n, fill);
      return Y + ViewMetrics.LineHeight;
    }
    Y += ViewMetrics.LineHeight;
    Pos += n;
  }
}

static int32_t DrawBlockText(pBlockInfo P, int32_t T) {
  const int32_t Chars = CharsPerLine(P->Rect.Right - P->Rect.Left);
  const int32_t X = P->Rect.Left + TextInset;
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

static void DrawHeaderBar(pBlockInfo V, int32_t L, int32_t T, int32_t Rt) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Brush.Color = HeaderColor;
  canvas.Font.Color = HeaderTextColor;
  canvas.FillRect(TRect{L, T, Rt, T + TextInset + ViewMetrics.LineHeight});
  if (V->FlagsRun.has(flHighlight)) canvas.Brush.Color = HighlightColor;
  const QString& prefix = V->Typ == btSubViewFix ? HeaderPrefixFix : HeaderPrefixAuto;
  const int32_t chars = std::max(0, (Rt - L - TextInset) / ViewMetrics.CharWidth);
  canvas.TextOut(L + TextInset, T + TextInset, (prefix + V->SubInfo.Header).left(chars));
  canvas.Font.Color = ArtColors[artStatement];
  RunSync = true;
}

static void DrawFrame(pBlockInfo P) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Brush.Color = P->Typ == btProc || P->Level == 1 ? ProcFrameColor : FrameColor;
  canvas.FrameRect(P->Rect);
}

static void DrawLabel(pBlockInfo P, int32_t StartTop) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Brush.Color = BackColor;
  canvas.Font.Color = LabelColor;
  canvas.Font.Height = ViewMetrics.LabelFontHeight;
  canvas.TextOut(P->Rect.Left + 6, StartTop + TextInset + ViewMetrics.LabelFontHeight / 2,
                 ThenElseLabels[P->Typ == btElse ? 1 : 0]);
  canvas.Font.Color = ArtColors[artStatement];
  canvas.Font.Height = ViewMetrics.FontHeight;
  RunSync = true;
}

static void DrawLine(tColor Color, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
  TCanvas& canvas = OffBitmap.Canvas;
  canvas.Pen.Color = Color;
  canvas.MoveTo(X0, Y0);
  canvas.LineTo(X1, Y1);
}

// ---- The layout pass ----

// One level of recursion per level of the tree: at MaxLevel (a chain of begins, which never
// fold) this takes about 1.5 MB of stack in a sanitized build, well within the 8 MB of the
// GUI thread; the deep-tree tests run it on a quarter of that.
int32_t PaintBlocks(pBlockInfo First, TRect R) {
  TCanvas& canvas = OffBitmap.Canvas;
  int32_t L = R.Left, T = R.Top, Rt = R.Right;
  const int32_t StartTop = R.Top;
  pBlockInfo LastThen = nullptr;
  for (pBlockInfo P = First; P; P = P->Next) {
    P->FlagsRun.include(flVisible);
    if (P->TxtZeilen > 0 && RunSync) {
      LookUpRun(P->TxtStart);
      RunSync = false;
    }
    P->Rect.Left = L;
    P->Rect.Top = T;
    // The columns of an if. Then and else blocks outside an if (the content of a view
    // entered on its own) span their chain's width.
    const bool inIf = P->Prev && P->Prev->Typ == btIf;
    if (inIf && (P->Typ == btThen || (IsSubViewTyp(P->Typ) && P->Sub && P->Sub->Typ == btThen))) {
      Rt = L + ThenWidth(P->Prev, Rt - L);
    } else if (inIf && P->Typ == btElse) {
      T = StartTop;
      P->Rect.Top = StartTop;
      L = Rt - 1;
      P->Rect.Left = L;
      Rt = P->Prev->Rect.Right;
    }
    P->Rect.Right = Rt;

    if (FoldsWhenNarrow(P, Rt - L)) {
      tCursorBlock range{P, P};
      SubViewCreate(range, btSubViewAuto);
      P->FlagsRun.exclude(flVisible);
      P = range.pStart;
    }

    if (P->Typ == btElse && P->Prev->Typ == btIf && P->Prev->Flags.has(flEmptyElse)) {
      T += ColumnGap;
      P->Rect.Top = T;
    } else if (P->Typ == btSubViewFix || P->Typ == btSubViewAuto) {
      DrawHeaderBar(P, L, T, Rt);
      T += TextInset + ViewMetrics.LineHeight;
    } else {
      if (P->Typ == btThen || P->Typ == btElse) {
        RunSync = true;
        T += ColumnGap;
        P->Rect.Top = T;
      } else if (P->TxtZeilen > 0) {
        canvas.Brush.Color = P->FlagsRun.has(flHighlight) ? HighlightColor : BackColor;
        T = DrawBlockText(P, T);
      }
      if ((P->Typ == btBegin || P->Typ == btCaseEnd || P->Typ == btEnd) &&
          !(P->Prev && P->Prev->Typ == btProc))
        RunSync = true;  // drawn without their keyword: the runs of their text are skipped
      if (P->Sub) {
        T += PaintBlocks(P->Sub, TRect{L + Indentation(P), T, Rt, 0});
        if (P->Typ == btIf && P->Sub->Flags.has(flEmptyThen)) P->Sub->Rect.Bottom = T + 1;
        L = P->Rect.Left;
      }
    }
    // Neighbouring frames share their border line: the bottom line lies on the row of
    // the next block's top line.
    P->Rect.Bottom = T + 1;
    DrawFrame(P);

    bool thenTaller = false;
    if (P->Typ == btThen) LastThen = P;
    if (P->Typ == btElse && LastThen && LastThen->Rect.Bottom - 1 > T) {
      T = LastThen->Rect.Bottom - 1;
      thenTaller = true;
    }
    if (P->Typ == btThen || P->Typ == btElse) DrawLabel(P, StartTop);
    if (P->Typ == btElse && LastThen && !thenTaller)
      DrawLine(FrameColor, LastThen->Rect.Left, P->Rect.Top, LastThen->Rect.Left, P->Rect.Bottom);
    if (P->Typ == btUntil || P->Typ == btEnd) {
      DrawLine(BackColor, P->Rect.Left + 1, P->Rect.Top, P->Rect.Left + ChildIndent, P->Rect.Top);
      canvas.Pen.Color = FrameColor;
    }
  }
  return T - StartTop;
}

// ---- Paint ----

// One pass: background, layout and drawing; the diagram height.
static int32_t PaintOnce(int32_t Width) {
  UnwrapCursor(ViewState.Cursor);
  if (ViewState.ActView) ResetVisible(ViewState.ActView->Sub);
  RunIdx = 0;
  RunSync = true;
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
