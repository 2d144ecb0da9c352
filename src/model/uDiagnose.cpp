#include "model/uDiagnose.h"

#include "model/uBlock.h"

bool CheckSubTree(pBlockInfo First) {
  bool defect = false;
  for (pBlockInfo B = First; B; B = B->Next) {
    const bool bad = B->Typ == btFree || (B->Prev && B->Prev->Typ == btFree) ||
                     (B->SubInfo.Cursor.pStart && B->SubInfo.Cursor.pStart->Typ == btFree) ||
                     (B->SubInfo.Cursor.pEnde && B->SubInfo.Cursor.pEnde->Typ == btFree);
    if (bad) {
      ShowMessage(QStringLiteral("CheckSubTree-Error ") + QString::number(B->Nr));
      defect = true;
    }
    if (B->Sub) CheckSubTree(B->Sub);
  }
  return defect;
}

void CheckTree() {
  if (pBlockInfo first = TBlock::BlockByNr(1)) CheckSubTree(first);
}
