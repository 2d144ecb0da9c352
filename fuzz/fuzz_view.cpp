// Parses the input (the last byte picks the language and the width) and paints every view,
// with hit tests: any tree a parser makes must paint, and leave a consistent tree behind.
#include "FuzzInput.h"

#include "view/uViewer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const uint8_t last = Data[Size - 1];
  if (!FuzzParse(Data, Size - 1, (last & 1) ? lgC : lgPascal)) return 0;
  // A defect found by the tree check after a paint is a finding.
  MessageHooks.ShowMessage = [](const QString& m) {
    if (m.startsWith(u"CheckSubTree-Error")) std::abort();
  };
  const int32_t width = 5 + (last >> 1) * 8;
  TViewer::Reset();
  TViewer::ForEachViewPainted(width, [&](pBlockInfo, const QString&, int32_t Height) {
    for (int32_t y = 0; y < Height && y < 2000; y += 37) TViewer::SelectAt(width / 3, y);
    return true;
  });
  return 0;
}
