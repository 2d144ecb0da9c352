// Any tree a parser makes must paint, and leave a consistent tree behind.
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzPaint(Data, Size);
  return 0;
}
