// uDiagnose: the consistency check of the tree that runs after each paint. It reports a
// freed block still linked (or still named by a saved cursor) and goes on.
#pragma once

#include "model/uGlobalData.h"

// True when this chain had a defect; each defect is shown as "CheckSubTree-Error <Nr>".
bool CheckSubTree(pBlockInfo First);
void CheckTree();
