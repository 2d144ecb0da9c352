// The header text reads only the source and the block records, so the model holds it: the
// tree builder sets the headers of the views it makes without reaching up into the view.
#include "model/uViewHeader.h"
#include "view/uViewer.h"

void TViewer::SetHeader(pBlockInfo V) { SetViewHeader(V); }
