#include "support/big_buffer.h"

#include <cstring>
#include <new>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#define INTRO_MAPPED_BUFFERS 1
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
#ifdef INTRO_MAPPED_BUFFERS
constexpr size_t kHugePage = size_t{2} << 20;

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// A mapping of `length` bytes whose start is a multiple of `align` (a multiple of the page).
uint8_t* MapAligned(size_t length, size_t align) {
  const size_t padded = length + (align > PageSize() ? align : 0);
  void* at = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  auto* base = static_cast<uint8_t*>(at);
  auto* start = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(base), align));
  // Give back what lies before and after the aligned block.
  if (start > base) munmap(base, static_cast<size_t>(start - base));
  const size_t after = padded - static_cast<size_t>(start - base) - length;
  if (after > 0) munmap(start + length, after);
  return start;
}
#endif
}  // namespace

void BigBufferFree::operator()(uint8_t* bytes) const noexcept {
#ifdef INTRO_MAPPED_BUFFERS
  if (mapped > 0) {
    munmap(bytes, mapped);
    return;
  }
#endif
  delete[] bytes;
}

BigBuffer AllocateBigBuffer(size_t bytes, BigBufferPages pages) {
#ifdef INTRO_MAPPED_BUFFERS
  if (bytes >= kBigBufferMinBytes) {
    const size_t length = RoundUp(bytes, PageSize());
    // Huge pages only fit whole 2 MB steps, so only a block that holds at least one is aligned
    // for them; the tail past the last whole step stays in small pages.
    const bool huge = pages == BigBufferPages::Huge && length >= kHugePage;
    uint8_t* start = MapAligned(length, huge ? kHugePage : PageSize());
#ifdef MADV_HUGEPAGE
    if (huge) madvise(start, length, MADV_HUGEPAGE);  // a hint: without it the pages are small
#endif
    return BigBuffer(start, BigBufferFree{length});
  }
#else
  (void)pages;
#endif
  return BigBuffer(new uint8_t[bytes], BigBufferFree{0});
}

BigBuffer AllocateZeroedBigBuffer(size_t bytes) {
  BigBuffer buffer = AllocateBigBuffer(bytes);
  // Fresh mappings are zero already; writing them would only make every page resident.
  if (buffer.get_deleter().mapped == 0 && bytes > 0) std::memset(buffer.get(), 0, bytes);
  return buffer;
}
