#pragma once
// Tells from the times at which frames reach the screen whether the display's vertical blank
// paces them at 60 Hz. Frames are presented without any wait of our own while it listens; the
// first few are ignored (a driver may queue two or three frames ahead and return at once, and
// the first swap after a mode change may be slow), then the median of the following intervals
// decides, so a single slow or fast frame cannot sway it.
#include <array>
#include <cstdint>

class BlankJudge {
 public:
  static constexpr int kWarmUp = 8;     // swaps ignored before measuring
  static constexpr int kMeasured = 24;  // intervals measured

  enum class Verdict {
    Pending,      // still listening
    Blank60,      // a 60 Hz vertical blank paces the frames
    NotBlank60,   // frames come faster than 60 Hz: another rate, or no wait at all
    Inconclusive  // frames come slower than 60 Hz: too slow to tell
  };

  // Starts listening afresh.
  void Restart();
  // The millisecond clock just after a frame was presented. A verdict other than Pending
  // ends the listening; Restart to listen again.
  Verdict Presented(int32_t millis);

 private:
  int seen_ = 0;
  int32_t last_ = 0;
  std::array<int32_t, kMeasured> intervals_{};
};
