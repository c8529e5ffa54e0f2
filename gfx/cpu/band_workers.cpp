/*
 * Draws a picture on several threads while its list of items is still growing: the rows are cut
 * into strips, and each strip keeps the count of items it has drawn. Begin sets up a frame and
 * wakes the workers, Publish raises the count, and Finish gives the final count, draws along as
 * thread 0 and waits for the rest. Begin must wait for the previous frame's Finish, since it
 * rewrites state the workers read without a lock.
 */
#include "gfx/cpu/band_workers.h"

#include <algorithm>

#include "support/threads.h"

namespace cpu {

BandWorkers::BandWorkers(int32_t threads) {
  if (threads <= 0) threads = static_cast<int32_t>(std::clamp(UsableCores(), 1u, 8u));
  // Numbers start at 1 because the thread that calls Finish draws as number 0; a count of 1 starts
  // no worker.
  for (int32_t thread = 1; thread < threads; ++thread) workers_.emplace_back([this, thread] { WorkerLoop(thread); });
}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // Idle workers sleep on start_, those within a frame on more_.
  start_.notify_all();
  more_.notify_all();
  for (auto& t : workers_) t.join();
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

void BandWorkers::Begin(int32_t height, Draw draw) {
  const int32_t strips = (std::max(height, 0) + kStripRows - 1) / kStripRows;
  {
    std::lock_guard lock(mutex_);
    if (strips > stripCapacity_) {
      strips_ = std::make_unique<Strip[]>(static_cast<size_t>(strips));
      stripCapacity_ = strips;
    }
    for (int32_t s = 0; s < strips; ++s) strips_[s].drawn.store(0, std::memory_order_relaxed);
    height_ = height;
    stripCount_ = strips;
    draw_ = std::move(draw);
    failure_ = nullptr;
    published_.store(0, std::memory_order_relaxed);
    wakeAt_.store(UINT32_MAX, std::memory_order_relaxed);
    complete_.store(false, std::memory_order_relaxed);
    failed_.store(false, std::memory_order_relaxed);
    pending_ = static_cast<int32_t>(workers_.size());
    active_ = true;
    ++generation_;
  }
  start_.notify_all();
}

void BandWorkers::Publish(uint32_t count) {
  // Sequentially consistent with the waiting side's store of wakeAt_ and load of published_:
  // either it sees this count, or this sees its wakeAt_ and wakes it.
  published_.store(count, std::memory_order_seq_cst);
  if (count >= wakeAt_.load(std::memory_order_seq_cst)) {
    // The mutex keeps the notify from falling between a waiter's check of its condition and its
    // sleep, where it would be lost.
    std::lock_guard lock(mutex_);
    wakeAt_.store(UINT32_MAX, std::memory_order_relaxed);
    more_.notify_all();
  }
}

void BandWorkers::WaitForMore(uint32_t seen) {
  std::unique_lock lock(mutex_);
  // A waiter sleeps through fewer than kWakeBatch new items; a shorter remainder at the end is
  // released by complete_.
  const uint32_t want = seen + kWakeBatch;
  wakeAt_.store(want, std::memory_order_seq_cst);
  more_.wait(lock, [&] {
    return stop_ || complete_.load(std::memory_order_relaxed) || failed_.load(std::memory_order_relaxed) ||
           published_.load(std::memory_order_seq_cst) >= want;
  });
  wakeAt_.store(UINT32_MAX, std::memory_order_relaxed);
}

void BandWorkers::LetGo(Strip& strip) {
  // Freed before released_ moves, so a thread woken by the new count can take the strip.
  strip.busy.store(false, std::memory_order_release);
  {
    std::lock_guard lock(releaseMutex_);
    ++released_;
  }
  letGo_.notify_all();
}

uint32_t BandWorkers::Released() {
  std::lock_guard lock(releaseMutex_);
  return released_;
}

void BandWorkers::WaitForRelease(uint32_t seen) {
  std::unique_lock lock(releaseMutex_);
  letGo_.wait(lock, [&] { return released_ != seen; });
}

void BandWorkers::DrawStrips(int32_t thread) {
  const int32_t strips = stripCount_;
  if (strips == 0) return;
  // Threads start at different strips so they seldom meet.
  int32_t s = static_cast<int32_t>(int64_t(thread) * strips / Threads());
  try {
    for (;;) {
      if (stop_.load(std::memory_order_relaxed) || failed_.load(std::memory_order_relaxed)) return;
      // Read before the strips are looked at: a strip let go after this wakes the wait below.
      const uint32_t released = Released();
      // Must be read before published_: Finish stores the final count first, so a true value here
      // means target is final. The other way round, a thread could leave with items undrawn.
      const bool complete = complete_.load(std::memory_order_acquire);
      const uint32_t target = published_.load(std::memory_order_acquire);
      bool drew = false, behind = false;
      for (int32_t k = 0; k < strips; ++k, s = s + 1 == strips ? 0 : s + 1) {
        Strip& strip = strips_[s];
        if (strip.drawn.load(std::memory_order_relaxed) >= target) continue;
        behind = true;
        if (strip.busy.exchange(true, std::memory_order_acquire)) continue;
        // Read again now that the strip is held, as another thread may have drawn it since the
        // check above.
        const uint32_t from = strip.drawn.load(std::memory_order_relaxed);
        if (from < target) {
          const int32_t rowBegin = s * kStripRows;
          struct Release {  // the strip is let go even when drawing it fails
            BandWorkers& workers;
            Strip& strip;
            ~Release() { workers.LetGo(strip); }
          } release{*this, strip};
          // With from 40 and target 100 this draws the 60 items the strip still lacks; the last
          // strip is cut off at height_.
          draw_(thread, rowBegin, std::min(rowBegin + kStripRows, height_), from, target);
          strip.drawn.store(target, std::memory_order_relaxed);
          drew = true;
        } else {
          LetGo(strip);
        }
      }
      if (complete && !behind) return;
      if (!drew) {
        if (complete) WaitForRelease(released);  // the last strips are held by other threads
        else WaitForMore(target);
      }
    }
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      failed_.store(true, std::memory_order_relaxed);
    }
    more_.notify_all();
  }
}

void BandWorkers::Finish(uint32_t count) {
  if (!active_) return;
  published_.store(count, std::memory_order_release);
  {
    std::lock_guard lock(mutex_);
    complete_.store(true, std::memory_order_release);
  }
  more_.notify_all();
  DrawStrips(0);
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    // Workers use strips_ and draw_ until pending_ is 0, so a failure too is rethrown only after
    // that, with active_ cleared for the next Begin.
    done_.wait(lock, [&] { return pending_ == 0; });
    failure = failure_;
    failure_ = nullptr;
    active_ = false;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace cpu
