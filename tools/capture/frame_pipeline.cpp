#include "tools/capture/frame_pipeline.h"

#include <algorithm>
#include <stdexcept>

FramePipeline::FramePipeline(int workers, int slots, Encode encode, Deliver deliver)
    : encode_(std::move(encode)), deliver_(std::move(deliver)), slots_(size_t(std::max(slots, 1))) {
  if (workers < 1) throw std::invalid_argument("a frame pipeline needs a worker");
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

FramePipeline::~FramePipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  workers_.clear();  // joins them
}

int FramePipeline::WorkersForSlowEncoding() {
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void FramePipeline::Add(Frame frame) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return Failed() || (!failure_ && added_ - delivered_ < int64_t(slots_.size())); });
  if (failure_) std::rethrow_exception(failure_);
  Slot& slot = SlotOf(added_);
  slot.frame = std::move(frame);
  slot.encoded = false;
  ++added_;
  lock.unlock();
  changed_.notify_all();
}

void FramePipeline::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return Failed() || (!failure_ && delivered_ == added_); });
  if (failure_) std::rethrow_exception(failure_);
}

void FramePipeline::FailWith(std::exception_ptr failure) {
  if (!failure_) failure_ = std::move(failure);
  changed_.notify_all();
}

void FramePipeline::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || failure_ || taken_ < added_; });
    if (stopping_ || failure_) return;
    const int64_t frame = taken_++;
    ++busy_;
    Slot& slot = SlotOf(frame);
    lock.unlock();
    std::exception_ptr failure;
    try {
      if (encode_) encode_(slot.frame, slot.bytes);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (!failure) {
      slot.encoded = true;
      failure = DeliverReady(lock);
    }
    --busy_;
    if (failure) return FailWith(failure);
    if (failure_) changed_.notify_all();  // the caller waits for every worker to be idle
  }
}

// Whoever finds the next frame in order encoded delivers it, and the ones after it that are
// encoded by then; a worker that finishes a later frame leaves it to the one delivering.
std::exception_ptr FramePipeline::DeliverReady(std::unique_lock<std::mutex>& lock) {
  while (!delivering_ && !stopping_ && !failure_ && delivered_ < taken_ && SlotOf(delivered_).encoded) {
    delivering_ = true;
    Slot& slot = SlotOf(delivered_);
    lock.unlock();
    std::exception_ptr failure;
    try {
      deliver_(slot.frame, slot.bytes);
    } catch (...) {
      failure = std::current_exception();
    }
    slot.frame = {};  // the picture's buffer goes back for the frames to come
    lock.lock();
    delivering_ = false;
    if (failure) return failure;
    slot.encoded = false;
    ++delivered_;
    changed_.notify_all();
  }
  return nullptr;
}
