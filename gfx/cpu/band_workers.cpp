#include "gfx/cpu/band_workers.h"

#include <algorithm>

namespace cpu {

BandWorkers::BandWorkers(int32_t threads) {
  if (threads <= 0) threads = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  for (int32_t band = 1; band < threads; ++band) workers_.emplace_back([this, band] { WorkerLoop(band); });
}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (auto& t : workers_) t.join();
}

void BandWorkers::RunBand(int32_t band) {
  const int32_t bands = Threads();
  const int32_t begin = static_cast<int32_t>(int64_t(height_) * band / bands);
  const int32_t end = static_cast<int32_t>(int64_t(height_) * (band + 1) / bands);
  try {
    if (begin < end) (*draw_)(band, begin, end);
  } catch (...) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
  }
}

void BandWorkers::WorkerLoop(int32_t band) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    RunBand(band);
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
    pending_ = static_cast<int32_t>(workers_.size());
    ++generation_;
  }
  start_.notify_all();
  RunBand(0);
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
