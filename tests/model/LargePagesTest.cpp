/*
 * Checks page-aligned memory taken and freed directly, then the same memory behind a growing and
 * shrinking vector, where lost or misplaced elements would show.
 */
#include "model/uLargePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(LargePages, AllocationsAreAlignedZeroedAndWritableToTheirEnd) {
  // One exact page, one byte over, and seven bytes short of five pages.
  for (const size_t bytes :
       {LargePages::PageBytes, LargePages::PageBytes + 1, 5 * LargePages::PageBytes - 7}) {
    auto* p = static_cast<unsigned char*>(LargePages::Allocate(bytes));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % LargePages::PageBytes, 0u) << bytes;
    EXPECT_EQ(size_t(std::count(p, p + bytes, 0)), bytes) << bytes;
    std::memset(p, 0xA5, bytes);
    LargePages::Free(p, bytes);
  }
  // One page more would give exactly SIZE_MAX, so the request is huge without wrapping round.
  EXPECT_THROW(LargePages::Allocate(SIZE_MAX - LargePages::PageBytes), std::bad_alloc);
}

// A vector moves between the ordinary allocator and large pages as it grows and shrinks.
TEST(LargePages, AVectorKeepsItsElementsAcrossThePageSize) {
  // The odd factor gives each index its own value modulo 2^32.
  const auto value = [](uint32_t i) { return i * 2654435761u; };
  tLargeVector<uint32_t> v;
  const uint32_t count = uint32_t(3 * LargePages::PageBytes / sizeof(uint32_t));
  for (uint32_t i = 0; i < count; ++i) v.push_back(value(i));
  for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(v[i], value(i)) << i;
  v.resize(10);
  v.shrink_to_fit();
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(v[i], value(i)) << i;
}

}  // namespace
