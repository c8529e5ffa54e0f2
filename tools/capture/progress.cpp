/*
 * Draws a one-line progress bar over itself with carriage returns, timing each stage from Begin.
 */
#include "tools/capture/progress.h"

#include <algorithm>

void Progress::Begin(std::string what) {
  start_ = Clock::now();
  what_ = std::move(what);
  // An empty last_ lets the next Update past the 100 ms limit.
  last_ = {};
}

void Progress::Update(int64_t done, int64_t total) {
  if (!bar_) return;
  const auto now = Clock::now();
  if (last_ != Clock::time_point{} && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  // An estimate below done would otherwise overfill the bar and make the time left negative.
  total = std::max(total, done);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? done / seconds : 0;
  constexpr int kWidth = 30;
  // Integer division rounds down: 50 of 200 fills 30 * 50 / 200 = 7 cells.
  const int filled = total > 0 ? int(kWidth * done / total) : 0;
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = 0;
  const long left = rate > 0 ? long((total - done) / rate + 0.5) : 0;
  const int width = std::fprintf(out_, "\r%s[%s] %lld/%lld frames  %.1f frames/s  %ld:%02ld left  ", what_.c_str(), bar,
                                 (long long)done, (long long)total, rate, left / 60, left % 60);
  if (width > 0 && width < width_) std::fprintf(out_, "%*s", width_ - width, "");
  // Keeps the widest line, so Done blanks enough columns.
  width_ = std::max(width_, width);
  std::fflush(out_);
}

void Progress::Done() {
  if (!drawn_) return;
  std::fprintf(out_, "\r%*s\r", width_, "");
  std::fflush(out_);
  drawn_ = false;
  width_ = 0;
}
