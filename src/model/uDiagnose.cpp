#include "model/uDiagnose.h"

#include "model/uBlock.h"

static bool IsDefect(pBlockInfo B) {
  if (B->Typ == btFree || (B->Prev && B->Prev->Typ == btFree)) return true;
  const tSubInfo* S = FindSubInfo(B);
  return S && ((S->Cursor.pStart && S->Cursor.pStart->Typ == btFree) ||
               (S->Cursor.pEnde && S->Cursor.pEnde->Typ == btFree));
}

// Reports every defect below the chain too; only those of the chain itself count for the
// result.
bool CheckSubTree(pBlockInfo First) {
  bool defect = false;
  for (pBlockInfo Top = First; Top; Top = Top->Next)
    TBlock::ForSubTree(Top, [&defect](pBlockInfo B, int32_t Depth) {
      if (!IsDefect(B)) return;
      ShowMessage(QStringLiteral("CheckSubTree-Error ") + QString::number(B->Nr));
      if (Depth == 0) defect = true;
    });
  return defect;
}

void CheckTree() {
  if (pBlockInfo first = TBlock::BlockByNr(1)) CheckSubTree(first);
}
