#pragma once
// Storage that never moves what it holds while it grows, so that other threads may read what was
// added earlier while more is added. It grows by blocks, each at least twice the size of the one
// before; runs of elements taken together (a polygon's vertices) are contiguous, so a block's
// tail that is too short for a run is left unused. Clear() keeps the memory: when a frame needed
// more than one block, the blocks are replaced by one that holds all of it, so a frame like the
// last one lives in one piece and allocates nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>

namespace cpu {

template <typename T>
class StableBuffer {
 public:
  // Room for `count` contiguous elements (holding old values, or none).
  T* Take(size_t count) {
    if (count > blocks_[current_].capacity - used_) NextBlock(count);
    T* run = blocks_[current_].data.get() + used_;
    used_ += count;
    taken_ += count;
    return run;
  }
  // One element; elements taken one at a time are numbered in order from 0, with no gaps.
  T& Append() { return *Take(1); }
  // Calls f(element) for the elements numbered [from, to), for buffers filled only by Append().
  // Reads no block beyond the one holding element to - 1, so more may be appended meanwhile.
  template <typename F>
  void ForEach(size_t from, size_t to, F&& f) const {
    size_t blockFirst = 0;
    for (const Block* b = blocks_.data(); from < to; blockFirst += (b++)->capacity) {
      const size_t end = blockFirst + b->capacity;
      for (; from < to && from < end; ++from) f(b->data[from - blockFirst]);
    }
  }

  // Forgets every element; keeps (and joins) the memory.
  void Clear() {
    if (current_ > 0) {
      const size_t total = taken_ + taken_ / 8;
      for (Block& b : blocks_) b = Block{};
      blocks_[0].data = Uninitialised(total);
      blocks_[0].capacity = total;
    }
    current_ = 0;
    used_ = 0;
    taken_ = 0;
  }
  // Forgets every element and lets the memory go.
  void Release() {
    for (Block& b : blocks_) b = Block{};
    current_ = 0;
    used_ = 0;
    taken_ = 0;
  }
  // Bytes held.
  size_t Capacity() const {
    size_t n = 0;
    for (const Block& b : blocks_) n += b.capacity;
    return n * sizeof(T);
  }

 private:
  struct Block {
    std::unique_ptr<T[]> data;
    size_t capacity = 0;
  };
  static constexpr size_t kFirstBlock = 256;

  // Left unwritten until used (what make_unique_for_overwrite does, which not every C++ library
  // this builds with has).
  static std::unique_ptr<T[]> Uninitialised(size_t count) { return std::unique_ptr<T[]>(new T[count]); }

  void NextBlock(size_t count) {
    if (blocks_[current_].data) {  // full: the next block (none is kept beyond the first)
      if (current_ + 1 == blocks_.size()) throw std::length_error("the frame's drawing is too large to record");
      ++current_;
    }
    Block& b = blocks_[current_];
    const size_t previous = current_ > 0 ? blocks_[current_ - 1].capacity : 0;
    const size_t capacity = std::max({count, 2 * previous, kFirstBlock});
    b.data = Uninitialised(capacity);
    b.capacity = capacity;
    used_ = 0;
  }

  std::array<Block, 40> blocks_;
  size_t current_ = 0;
  size_t used_ = 0;  // in the current block
  size_t taken_ = 0;  // in all blocks, this frame
};

}  // namespace cpu
