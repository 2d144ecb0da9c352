/*
 * Walks the block tree with TBlock::ForSubTree and builds plain text or a count from it, reading
 * the blocks without changing them.
 */
#include "model/uTreeDump.h"

#include "model/uBlock.h"

#include <iterator>

QString FlagNames(tBlockFlagSet Flags) {
  // Indexed by the flag's ordinal, so the names must stand in the order of tBlockFlags; the
  // assertion below catches a wrong count, not a wrong order.
  static const char* const names[] = {"flCompound",     "fl_AutoSubFix", "flAnonymProc",
                                      "flDoubleBegin",  "flEmptyThen",   "flEmptyElse",
                                      "flConstTypeVar", "fl_7"};
  static_assert(std::size(names) == BlockFlagCount);
  QStringList parts;
  for (int i = 0; i < BlockFlagCount; ++i)
    if (Flags.has(tBlockFlags(i))) parts << QString::fromLatin1(names[i]);
  return parts.join(u' ');
}

QString DumpTree(pBlockInfo Root) {
  QString out;
  TBlock::ForSubTree(Root, [&out](pBlockInfo B, int32_t depth) {
    out += QString(depth * 2, u' ');
    out += QString::number(B->Nr) + u' ' + TBlock::TypName(B->Typ) + u' ' + PosText(B->TxtStart) +
           u'-' + PosText(B->TxtEnde) + u' ' + QString::number(B->TxtZeilen) + u'/' +
           QString::number(B->SubZeilen);
    if (!B->Flags.empty()) out += QStringLiteral(" [") + FlagNames(B->Flags) + u']';
    // SubInfo is asked only for the kinds IsSubViewTyp accepts; other blocks end their line
    // without a header.
    if (IsSubViewTyp(B->Typ)) out += QStringLiteral(" \"") + SubInfo(B).Header + u'"';
    out += u'\n';
  });
  return out;
}

int CountLinked(pBlockInfo Root) {
  int n = 0;
  TBlock::ForSubTree(Root, [&n](pBlockInfo, int32_t) { ++n; });
  return n;
}
