// Turns fuzzer bytes into the current source and parses it with a language. Every input
// must end in a tree or in EFatal; anything else (a crash, a sanitizer report, a hang) is
// a finding.
#pragma once

#include "model/uGlobalData.h"

#include <cstddef>
#include <cstdint>

// True when the parse built a tree.
bool FuzzParse(const uint8_t* Data, size_t Size, tLanguage Lang);

// Parses the input (its last byte picks the language and the width) and paints every view,
// with hit tests. A defect found by the tree check aborts.
void FuzzPaint(const uint8_t* Data, size_t Size);
