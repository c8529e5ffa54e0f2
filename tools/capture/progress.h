#pragma once
// Progress of a capture on stderr: a bar redrawn in place (frames done, frames per second, time
// left) when stderr is a terminal, nothing on the way otherwise. Wall-clock time only here.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class Progress {
 public:
  Progress(std::FILE* out, bool bar) : out_(out), bar_(bar) {}
  // A stage starts now: the rate is measured from here, and the next Update draws at once.
  // `what` leads the line, e.g. "reaching frame 1000000: " while the frames before the span run
  // undrawn; empty for the span itself.
  void Begin(std::string what = {});
  // `total` may be an estimate; at most ten redraws a second.
  void Update(int64_t done, int64_t total);
  // Clears the bar.
  void Done();

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  bool bar_;
  bool drawn_ = false;
  int width_ = 0;  // of the line drawn last, to blank what a shorter one leaves
  std::string what_;
  Clock::time_point start_ = Clock::now(), last_{};
};
