#pragma once
// Progress of a capture on stderr: a bar redrawn in place (frames done, frames per second, time
// left) when stderr is a terminal, nothing on the way otherwise. Wall-clock time only here.
#include <chrono>
#include <cstdint>
#include <cstdio>

class Progress {
 public:
  Progress(std::FILE* out, bool bar) : out_(out), bar_(bar) {}
  // The first counted frame starts now: the rate is measured from here.
  void Begin() { start_ = Clock::now(); }
  // `total` may be an estimate; at most ten redraws a second.
  void Update(int64_t done, int64_t total);
  // Clears the bar.
  void Done();

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  bool bar_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now(), last_{};
};
