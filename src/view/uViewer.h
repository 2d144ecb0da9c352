// uViewer: the diagram view — the header text of views.
#pragma once

#include "model/uGlobalData.h"

namespace TViewer {

// Derives V's header from the source once, when the view is made: a procedure's head up to
// its parameter list's end, a loop or condition head up to its same-line body, or else the
// rest of the view's first line.
void SetHeader(pBlockInfo V);

}  // namespace TViewer
