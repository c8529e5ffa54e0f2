#include "platform/blank_judge.h"

#include <algorithm>

namespace {
// A 60 Hz blank gives 16 and 17 ms on a millisecond clock (59.94 Hz as well). The nearest other
// rates in use, 75 Hz and 50 Hz, give 13 to 14 and 20 ms.
constexpr int32_t kFastest60 = 15;
constexpr int32_t kSlowest60 = 18;
}  // namespace

void BlankJudge::Restart() { seen_ = 0; }

BlankJudge::Verdict BlankJudge::Presented(int32_t millis) {
  const int index = seen_ - kWarmUp - 1;  // the interval ending at this frame
  if (index >= 0 && index < kMeasured) {
    // Wrapping difference: the clock is a wrapping 32-bit counter.
    intervals_[index] = static_cast<int32_t>(static_cast<uint32_t>(millis) - static_cast<uint32_t>(last_));
  }
  last_ = millis;
  ++seen_;
  if (index + 1 < kMeasured) return Verdict::Pending;
  std::array<int32_t, kMeasured> sorted = intervals_;
  std::nth_element(sorted.begin(), sorted.begin() + kMeasured / 2, sorted.end());
  const int32_t median = sorted[kMeasured / 2];
  if (median < kFastest60) return Verdict::NotBlank60;
  if (median > kSlowest60) return Verdict::Inconclusive;
  return Verdict::Blank60;
}
