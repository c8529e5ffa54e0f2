#pragma once
// Blocks of uninitialised memory for large data (the decoded music, big pictures). On Linux a
// large block is mapped on its own and unmapped when freed, so a short-lived one leaves no free
// memory behind in the heap, and it may ask for huge pages, which take the fault of each page
// off the writer that first fills it. Elsewhere, and in sanitized builds (where the heap checks
// every access), it comes from the heap.
#include <cstddef>
#include <cstdint>
#include <memory>

struct BigBufferFree {
  size_t mapped = 0;  // bytes mapped for the block, 0 when it came from the heap
  void operator()(uint8_t* bytes) const noexcept;
};
using BigBuffer = std::unique_ptr<uint8_t[], BigBufferFree>;

enum class BigBufferPages { Normal, Huge };

// Blocks below this size come from the heap.
inline constexpr size_t kBigBufferMinBytes = 128 * 1024;

// `bytes` bytes, not initialised. Throws std::bad_alloc when there is no memory.
BigBuffer AllocateBigBuffer(size_t bytes, BigBufferPages pages = BigBufferPages::Normal);
// `bytes` bytes, all 0 (a mapped block is, without being written).
BigBuffer AllocateZeroedBigBuffer(size_t bytes);

