// Placeholder until the C-family parser lands: C sources are refused like other languages.
#include "scan/uScan.h"

void ParseCOrThrow() { throw EFatal(errNotSupported, QString()); }

void ParseC() {
  try {
    ParseCOrThrow();
  } catch (const EFatal& e) {
    FatalError(e);
  }
}
