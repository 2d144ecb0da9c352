/*
 * Fuzzes the C parser alone; whether a tree was built is ignored.
 */
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzParse(Data, Size, lgC);
  return 0;
}
