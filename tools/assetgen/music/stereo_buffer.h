#pragma once
// A looping stereo mix bus: writes past the end wrap round to the start, so note tails and echoes that
// outlast the last bar sound at the beginning of the next pass.
#include <cstdint>
#include <vector>

namespace music {

inline constexpr int kSampleRate = 44100;
inline constexpr int kBars = 50;
inline constexpr int kStepsPerBar = 16;
// 125 beats per minute: one sixteenth is 60 / 125 / 4 s = 5292 frames exactly.
inline constexpr int kFramesPerStep = 5292;
inline constexpr int kFramesPerBar = kFramesPerStep * kStepsPerBar;
inline constexpr int kTrackFrames = kFramesPerBar * kBars;  // 4,233,600 = 96.0 s

struct StereoBuffer {
  explicit StereoBuffer(int frames = kTrackFrames) : left(frames), right(frames) {}
  int Frames() const { return static_cast<int>(left.size()); }

  // Adds a mono signal starting at `start` (wrapping), with an equal-power pan in -1..1.
  void AddMono(int64_t start, const std::vector<float>& signal, double gain, double pan);
  // Adds `other` scaled by `gain`, frame for frame.
  void Mix(const StereoBuffer& other, double gain);
  void Scale(double gain);

  std::vector<float> left;
  std::vector<float> right;
};

}  // namespace music
