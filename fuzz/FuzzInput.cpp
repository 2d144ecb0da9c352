/*
 * Feeds raw fuzzer bytes to the parser and, for painting, on to the viewer. The first byte is
 * taken off for options and the rest becomes the source text in the global SourceDoc, which is
 * replaced at the start of each parse. FuzzPaint keeps the last byte for itself, passes the others
 * to FuzzParse and goes on only when that built a tree.
 */
#include "FuzzInput.h"

#include "model/uBlock.h"
#include "model/uDiagnose.h"
#include "model/uSourceText.h"
#include "scan/uScan.h"
#include "view/uViewer.h"

#include <cstdlib>

bool FuzzParse(const uint8_t* Data, size_t Size, tLanguage Lang) {
  static const bool quiet = [] {
    MessageHooks.ShowMessage = [](const QString&) {};
    return true;
  }();
  (void)quiet;
  // The first byte picks the options, so that restricted parses and both interface modes
  // are explored too.
  const uint8_t options = Size > 0 ? Data[0] : 0;
  // Size > 0 counts as 1 or 0, so empty input gives an empty text and the pointer stays put.
  const QByteArray bytes(reinterpret_cast<const char*>(Data + (Size > 0)),
                         qsizetype(Size - (Size > 0)));
  SourceDoc = tSourceDoc{};
  SourceDoc.Lang = (Lang == lgPascal && (options & 1)) ? lgPascal86 : Lang;
  SubInterface = !(options & 2);
  SetSourceLines(SplitSourceLines(bytes));
  // Bits 2 and 3 choose the restriction: 0x34 sets Proc to "3", 0x38 to the first word of line
  // one.
  if ((options & 12) == 4 && !SourceDoc.Lines.isEmpty())
    SourceDoc.Proc = QString::number(options >> 4);
  else if ((options & 12) == 8 && !SourceDoc.Lines.isEmpty())
    SourceDoc.Proc = SourceDoc.Lines.String(0).section(u' ', 0, 0).left(20);
  try {
    ParseSourceOrThrow();
  } catch (const EFatal&) {
    return false;
  }
  CheckTree();
  return true;
}

void FuzzPaint(const uint8_t* Data, size_t Size) {
  if (Size < 2) return;
  const uint8_t last = Data[Size - 1];
  if (!FuzzParse(Data, Size - 1, (last & 1) ? lgC : lgPascal)) return;
  const auto saved = MessageHooks.ShowMessage;
  MessageHooks.ShowMessage = [](const QString& m) {
    if (m.startsWith(u"CheckSubTree-Error")) std::abort();
  };
  // The width runs from 5 to 1021 in steps of 8; a last byte of 7 means C at width 29.
  const int32_t width = 5 + (last >> 1) * 8;
  TViewer::Reset();
  TViewer::ForEachViewPainted(width, [&](pBlockInfo, const QString&, int32_t Height) {
    for (int32_t y = 0; y < Height && y < 2000; y += 37) TViewer::SelectAt(width / 3, y);
    return true;
  });
  MessageHooks.ShowMessage = saved;
}
