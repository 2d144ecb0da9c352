#include "scan/uScan.h"

void ParseSourceOrThrow() {
  switch (SourceDoc.Lang) {
    case lgPascal: case lgPascal86:
      ParsePascalOrThrow();
      break;
    case lgC:
      ParseCOrThrow();
      break;
    default:
      throw EFatal(errNotSupported, QString());
  }
}
