#pragma once
// A small pool of threads that draw one frame's recording together, in horizontal strips. The
// frame is drawn while it is still being recorded: from the first command on, the other threads
// draw each strip with the commands recorded so far and come back for more as the recording
// grows (only the order within a strip matters, so a strip may run ahead on a prefix). When the
// recording is complete the calling thread joins in, each thread taking whichever strip is free
// and behind. A failure in any strip is rethrown on the calling thread once every thread has
// stopped drawing, so a frame never hangs and never ends half-drawn without saying so.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cpu {

class BandWorkers {
 public:
  // draw(thread, rowBegin, rowEnd, from, to): draws commands [from, to) into rows [rowBegin,
  // rowEnd); `thread` (0 for the caller) tells which thread's scratch memory to use.
  using Draw = std::function<void(int32_t, int32_t, int32_t, uint32_t, uint32_t)>;

  // `threads` counts the calling thread; 0 takes the number of cores (at most 8).
  explicit BandWorkers(int32_t threads = 0);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int32_t Threads() const { return static_cast<int32_t>(workers_.size()) + 1; }
  // Starts a frame of `height` rows; the other threads start drawing what is published.
  void Begin(int32_t height, Draw draw);
  bool Drawing() const { return active_; }
  // The first `count` commands are recorded in full and may be read by any thread.
  void Publish(uint32_t count);
  // The recording is complete with `count` commands: the caller draws too, until every strip has
  // them all. Rethrows the first failure of any thread, after every thread has stopped.
  void Finish(uint32_t count);
  // Rows per strip: few enough strips that walking the recording once per strip stays cheap.
  static constexpr int32_t kStripRows = 75;
  // A waiting thread is woken when this many more commands are published (or at the end).
  static constexpr uint32_t kWakeBatch = 24;

 private:
  struct Strip {
    std::atomic<bool> busy{false};
    std::atomic<uint32_t> drawn{0};  // commands drawn into it; written only by its holder
  };
  void WorkerLoop(int32_t thread);
  // Draws whatever is published and not yet drawn, until the frame is complete (or failed).
  void DrawStrips(int32_t thread);
  void WaitForMore(uint32_t seen);
  // Lets go of a strip this thread held, and wakes the threads that wait for the last strips.
  void LetGo(Strip& strip);
  // How many strips have been let go; waits until that count is no longer `seen`. A count read
  // before the strips are looked at cannot miss a strip let go after the look.
  uint32_t Released();
  void WaitForRelease(uint32_t seen);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_, more_;
  uint64_t generation_ = 0;
  int32_t pending_ = 0;  // workers still drawing this frame
  std::atomic<bool> stop_{false};
  bool active_ = false;
  int32_t height_ = 0, stripCount_ = 0;
  std::unique_ptr<Strip[]> strips_;
  int32_t stripCapacity_ = 0;
  std::atomic<uint32_t> published_{0};
  std::atomic<uint32_t> wakeAt_{UINT32_MAX};
  std::atomic<bool> complete_{false}, failed_{false};
  // Strips let go so far (it wraps; only changes count). A mutex and condition variable, not
  // std::atomic::wait: that one can miss a wake-up in the C++ library of the Windows build.
  std::mutex releaseMutex_;
  std::condition_variable letGo_;
  uint32_t released_ = 0;
  Draw draw_;
  std::exception_ptr failure_;
};

}  // namespace cpu
