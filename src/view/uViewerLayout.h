// The geometry rules of the layout pass, apart from the drawing that runs with it: column
// widths of if blocks, indentation, folding of narrow blocks and the wrapping of text.
// Internal to the view.
#pragma once

#include "model/uGlobalData.h"

#include <QStringView>

namespace TViewer::Layout {

constexpr int32_t ChildIndent = 16;
constexpr int32_t TextInset = 3;     // text left of and below a block's top-left corner
constexpr int32_t ColumnGap = 4;     // a then or else column below its if's text
constexpr int32_t LastColumn = 999;  // a line's text is taken up to this column
constexpr int32_t MinCharsPerLine = 10;

// Pixel width of the then column of If, W being the width below it. A width fixed by the
// user that no longer fits is clamped and written back into If.ThenBreite.
int32_t ThenWidth(pBlockInfo If, int32_t W);

// Where the next block of a chain goes: its left and right edge and its top. ChainTop is
// where the chain began, and where an if's else column starts beside its then column.
struct tChainPlace {
  int32_t Left, Top, Right;
  const int32_t ChainTop;
};
// Gives P its left, top and right edge at Place. The columns of an if move Place: a then
// column (or a view that wraps one) takes its share of the if's width, and the else column
// starts at the chain's top, on the then column's right border, and reaches the if's right
// edge. Then and else blocks outside an if (the content of a view entered on its own) span
// their chain's width.
void PlaceBlock(pBlockInfo P, tChainPlace& Place);
// Indentation of P's children.
int32_t Indentation(pBlockInfo P);
// Whether P, in a column Width wide, is folded into an automatic view.
bool FoldsWhenNarrow(pBlockInfo P, int32_t Width);
// Characters per output line of a block Width wide.
int32_t CharsPerLine(int32_t Width);
// The number of characters of the next output line of Rest (longer than Chars).
int32_t FindBreak(QStringView Rest, int32_t Chars);

}  // namespace TViewer::Layout
