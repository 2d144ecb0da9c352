// uLargePages: memory in 2 MiB pages for the stores that grow with the source.
//
// A parse streams tens of megabytes at once: the text, the line marks, the runs and the block
// records. In 4 KiB pages these streams together outgrow the TLB, which costs about 5 % of
// the parse of a large source; in 2 MiB pages they do not. Linux hands such pages to a range
// that asks for them (transparent huge pages); where it has none, the advice is ignored and
// the memory works as any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace LargePages {
constexpr size_t PageBytes = size_t(2) << 20;

// Asks for large pages in the 2 MiB stretches that lie wholly inside [Begin, Begin + Bytes),
// for memory from any allocator that nothing has written yet.
void Advise(void* Begin, size_t Bytes);
// Zeroed memory of at least Bytes, aligned to a large page and advised; std::bad_alloc where
// there is none. Free takes the same Bytes back.
void* Allocate(size_t Bytes);
void Free(void* Begin, size_t Bytes) noexcept;
}  // namespace LargePages

// For vectors that may grow to megabytes: from one large page on, they live in large pages.
template <typename T>
struct tLargePageAllocator {
  using value_type = T;
  tLargePageAllocator() = default;
  template <typename U>
  tLargePageAllocator(const tLargePageAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < LargePages::PageBytes) return std::allocator<T>().allocate(n);
    return static_cast<T*>(LargePages::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) < LargePages::PageBytes)
      std::allocator<T>().deallocate(p, n);
    else
      LargePages::Free(p, n * sizeof(T));
  }
  template <typename U>
  friend bool operator==(const tLargePageAllocator&, const tLargePageAllocator<U>&) {
    return true;
  }
};

template <typename T>
using tLargeVector = std::vector<T, tLargePageAllocator<T>>;
