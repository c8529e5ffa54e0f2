#include "gfx/cpu/band_workers.h"

#include <algorithm>

namespace cpu {

BandWorkers::BandWorkers(int32_t threads) {
  if (threads <= 0) threads = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  for (int32_t thread = 1; thread < threads; ++thread) workers_.emplace_back([this, thread] { WorkerLoop(thread); });
}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (auto& t : workers_) t.join();
}

void BandWorkers::DrawStrips(int32_t thread) {
  try {
    for (;;) {
      const int32_t begin = nextStrip_.fetch_add(1, std::memory_order_relaxed) * kStripRows;
      if (begin >= height_) return;
      (*draw_)(thread, begin, std::min(begin + kStripRows, height_));
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
  }
}

void BandWorkers::WorkerLoop(int32_t thread) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    DrawStrips(thread);
    {
      std::lock_guard lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

void BandWorkers::Run(int32_t height, const std::function<void(int32_t, int32_t, int32_t)>& draw) {
  {
    std::lock_guard lock(mutex_);
    height_ = height;
    draw_ = &draw;
    failure_ = nullptr;
    nextStrip_.store(0, std::memory_order_relaxed);
    pending_ = static_cast<int32_t>(workers_.size());
    ++generation_;
  }
  start_.notify_all();
  DrawStrips(0);
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    failure = failure_;
    failure_ = nullptr;
    draw_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace cpu
