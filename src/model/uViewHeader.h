// uViewHeader: the header text of a view, derived from the source once, when the view is
// made: by the tree builder for the views the parsers make, and by the viewer for the
// views the user makes (through TViewer::SetHeader). It reads only the source lines
// and the view's records, so it lives below both.
#pragma once

#include "model/uGlobalData.h"

// Sets V's header: a procedure's head up to its parameter list's end, a loop or condition
// head up to its same-line body, or else the rest of the view's first line. V's first
// child and its TxtStart must be set.
void SetViewHeader(pBlockInfo V);
