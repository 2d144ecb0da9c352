#include "model/uLargePages.h"

#include <sys/mman.h>

namespace LargePages {

static uintptr_t RoundUp(uintptr_t Value) { return (Value + PageBytes - 1) & ~(PageBytes - 1); }
static uintptr_t RoundDown(uintptr_t Value) { return Value & ~(PageBytes - 1); }

void Advise(void* Begin, size_t Bytes) {
  const uintptr_t from = RoundUp(reinterpret_cast<uintptr_t>(Begin));
  const uintptr_t to = RoundDown(reinterpret_cast<uintptr_t>(Begin) + Bytes);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* Allocate(size_t Bytes) {
  if (Bytes > SIZE_MAX - 2 * PageBytes) throw std::bad_alloc();
  const size_t size = RoundUp(Bytes);
  // Mapped one page longer, so that an aligned stretch lies inside; the rest goes back.
  const size_t mapped = size + PageBytes;
  void* map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t at = reinterpret_cast<uintptr_t>(map);
  const uintptr_t begin = RoundUp(at);
  if (begin > at) munmap(map, begin - at);
  if (at + mapped > begin + size)
    munmap(reinterpret_cast<void*>(begin + size), at + mapped - (begin + size));
  // Not the page that Bytes ends inside: it would be touched whole where the store touches
  // only its start.
  Advise(reinterpret_cast<void*>(begin), Bytes);
  return reinterpret_cast<void*>(begin);
}

void Free(void* Begin, size_t Bytes) noexcept { munmap(Begin, RoundUp(Bytes)); }

}  // namespace LargePages
