// uTreeDump: the block tree as text, one line per linked block in tree order, for
// korvo-cli and the golden tests:
//   <indent by depth> Nr Kind ze:sp-ze:sp TxtZeilen/SubZeilen [flags] "header"
#pragma once

#include "model/uGlobalData.h"

QString FlagNames(tBlockFlagSet Flags);
QString DumpTree(pBlockInfo Root);
// The number of blocks linked below and including Root.
int CountLinked(pBlockInfo Root);
