#pragma once
// A small pool of threads that draw one frame's recording together: the frame is cut into
// horizontal strips which the threads take one after another as they finish the last (so a
// thread whose strips hold little work takes more of them); the calling thread draws too. A failure in any band is rethrown on the calling thread once every band has ended,
// so a frame never hangs and never ends half-drawn without saying so.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cpu {

class BandWorkers {
 public:
  // `threads` counts the calling thread; 0 takes the number of cores (at most 8).
  explicit BandWorkers(int32_t threads = 0);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int32_t Threads() const { return static_cast<int32_t>(workers_.size()) + 1; }
  // Runs draw(thread, rowBegin, rowEnd) for every strip of the `height` rows, in parallel;
  // `thread` (0 for the caller) tells which thread's scratch memory to use.
  void Run(int32_t height, const std::function<void(int32_t, int32_t, int32_t)>& draw);
  // Rows per strip: few enough strips that walking the recording once per strip stays cheap.
  static constexpr int32_t kStripRows = 75;

 private:
  void WorkerLoop(int32_t thread);
  void DrawStrips(int32_t thread);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  uint64_t generation_ = 0;
  int32_t pending_ = 0;
  bool stop_ = false;
  int32_t height_ = 0;
  std::atomic<int32_t> nextStrip_{0};
  const std::function<void(int32_t, int32_t, int32_t)>* draw_ = nullptr;
  std::exception_ptr failure_;
};

}  // namespace cpu
