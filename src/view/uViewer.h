// uViewer: the diagram view — measurement and layout of blocks, painting into OffBitmap,
// sub views with the view state (current view and cursor), and the header text of views.
//
// There is no measuring pass: one recursive pass over the current view lays every block
// out top to bottom and draws it at the same time, so a block's height is known only once
// it has been drawn. That pass also folds blocks too narrow to draw into automatic sub
// views, which the next paint dissolves and makes again. The frames it leaves behind serve
// the hit test and the cursor until the next paint.
#pragma once

#include "model/uGlobalData.h"
#include "view/TCanvas.h"

#include <functional>
#include <iterator>

// ---- Colours ($BBGGRR) -----------------------------------------------------------------

constexpr tColor ArtColors[] = {
    0x808080,  // artUnknown
    0x000000,  // artStatement
    0x008000,  // artComment
    0xFF0000,  // artKeyword
    0x0000FF,  // artSearch
};
static_assert(std::size(ArtColors) == TextArtCount);
constexpr tColor LabelColor = 0xE6D8AD;
constexpr tColor FrameColor = 0xC0C0C0;
constexpr tColor ProcFrameColor = 0x000000;
constexpr tColor CursorColor = 0x800000;
constexpr tColor BackColor = 0xFFFFFF;
constexpr tColor HighlightColor = 0xE8E8FF;
constexpr tColor HeaderTextColor = 0x000000;
constexpr tColor HeaderColor = 0xD2FAFA;

// ---- Character metrics of the diagram font (TViewer::SetFont) -------------------------

struct tViewMetrics {
  int32_t FontHeight = -18;
  int32_t LabelFontHeight = -11;  // the then and else labels
  int32_t CharWidth = 11;
  int32_t LineHeight = 20;
  int32_t ElseWidth = 66;
  int32_t ElseWidth2 = 132;  // the narrowest column and the narrowest block
  int32_t ElseWidth4 = 264;  // the narrowest if
};
extern tViewMetrics ViewMetrics;

// ---- View options ----------------------------------------------------------------------

struct tViewOptions {
  bool IndentThen = true;   // children of an if are indented like those of a loop
  bool CutComments = true;  // a comment line too long for its block is cut, not wrapped
};
extern tViewOptions ViewOptions;

// ---- View state and the off-screen drawing ----------------------------------------------

struct tViewState {
  pBlockInfo ActView = nullptr;  // the root or a sub-view block; nil before the first load
  tCursorBlock Cursor;           // the selected siblings of the current view; (nil, nil) for none
};
extern tViewState ViewState;

// The diagram of the last paint. Its canvas carries the font Height and the metrics that
// measuring uses; the window owns the picture it replays from it.
extern TOffBitmap OffBitmap;

namespace TViewer {

// ---- Header text ----

// Derives V's header from the source once, when the view is made: a procedure's head up to
// its parameter list's end, a loop or condition head up to its same-line body, or else the
// rest of the view's first line.
void SetHeader(pBlockInfo V);

// ---- Measurement and layout ----

// Changes the canvas font Height by Delta and derives the metrics above from the canvas.
void SetFont(int32_t Delta);
// The diagram width that shows 80 characters per line.
int32_t Width80();
// Lays out and draws the chain First, First.Next, ... from R.Left, R.Top to R.Right
// (R.Bottom unused); returns the height used.
int32_t PaintBlocks(pBlockInfo First, TRect R);
// The block of the current view at the diagram point, as of the last paint, or nil.
pBlockInfo BlockAt(int32_t X, int32_t Y);

// ---- Painting ----

// Paints ActView at Width into OffBitmap and returns the diagram height. A failing
// allocation ends the program with "out of memory for this size".
int32_t Paint(int32_t Width);
// The same for tools and tests: throws EFatal(errOutOfMemory) instead.
int32_t PaintOrThrow(int32_t Width);

// ---- Views ----

// The root or a sub-view block: a view of its own.
bool IsViewRecord(pBlockInfo B);
// An automatic or temporary view: painting dissolves it, and the cursor looks through it.
bool IsPassingView(pBlockInfo B);
// The nearest view record above B; nil for the root.
pBlockInfo EnclosingView(pBlockInfo B);
// Whether To is From or one of the siblings after it.
bool Reaches(pBlockInfo From, pBlockInfo To);

// ---- Sub views ----

void Reset();
void SubViewCreate(tCursorBlock& Range, tBlockTyp Typ);
void SubViewDestroy(pBlockInfo V);
void SubViewDissolve(pBlockInfo V);
bool UnwrapCursor(tCursorBlock& Range);
// The nearest view above ActView; nil while ActView is the root.
pBlockInfo ParentView();
void EnterView(pBlockInfo V, int32_t& ScrollPos);
// Returns to ParentView; does nothing at the root, which is never left.
void LeaveView(int32_t& ScrollPos);
void ResetVisible(pBlockInfo First);
void FixCursor(tCursorBlock& Range);
void SelectAt(int32_t X, int32_t Y);
void ExtendTo(int32_t X, int32_t Y);
bool InCursor(int32_t X, int32_t Y);

// ---- Views as files ----

// The first real block of a view: its first child, looking through nested views.
pBlockInfo FirstContent(pBlockInfo View);
// The bitmap file name of the current view without its extension, such as
// "Unit1.pas_0_1_main" or "Unit1.pas_12_57_Init_ a_b".
QString ViewFileStem();
// Save all: every view of the source in block-number order (the views that exist when the
// walk starts; those that painting frees on the way are passed over) is made current and
// painted at Width; Visit gets the view, its file stem and the diagram height, and ends the
// walk by returning false. The view current before is current and painted again at the end.
// Painting failures throw EFatal, as PaintOrThrow does.
using tViewVisitor = std::function<bool(pBlockInfo View, const QString& Stem, int32_t Height)>;
void ForEachViewPainted(int32_t Width, const tViewVisitor& Visit);

}  // namespace TViewer
