/*
 * Picks the parser by the source's language and runs its body on a new block tree, turning
 * whatever the body throws into an EFatal.
 */
#include "scan/uScan.h"

void ParseSourceOrThrow() {
  switch (SourceDoc.Lang) {
    case lgPascal:
    case lgPascal86:
      ParsePascalOrThrow();
      break;
    case lgC:
      ParseCOrThrow();
      break;
    default:
      throw EFatal(errNotSupported, QString());
  }
}

void GuardedParse(void (*Body)(), EFatal (*Error)(const std::exception* Cause)) {
  TBlock::Clear();
  TBlock::NewTree();
  try {
    Body();
  } catch (const EFatal&) {
    // Without this clause a handler below would replace the error with the one Error builds.
    throw;
  } catch (const std::exception& e) {
    throw Error(&e);
  } catch (...) {
    // A null cause makes ParsePascalError pass on an empty reason.
    throw Error(nullptr);
  }
}

// The program's entries: a failure ends the program with its message.
static void ParseOrEnd(void (*Parse)()) {
  try {
    Parse();
  } catch (const EFatal& e) {
    FatalError(e);
  }
}

void ParsePascal() { ParseOrEnd(ParsePascalOrThrow); }
void ParseC() { ParseOrEnd(ParseCOrThrow); }
