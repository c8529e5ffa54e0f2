/*
 * Mixes signals into a stereo bus: mono signals wrap round its end, while whole buses are added
 * frame for frame.
 */
#include "tools/assetgen/music/stereo_buffer.h"

#include <cmath>
#include <numbers>

namespace music {

void StereoBuffer::AddMono(int64_t start, const std::vector<float>& signal, double gain, double pan) {
  const int64_t frames = Frames();
  // An empty bus would make the modulo below divide by zero.
  if (frames == 0) return;
  // Pan -1..1 becomes 0 to 90 degrees. The factor sqrt2 gives the centre a gain of 1 per side, and
  // a hard-panned side 1.414.
  const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
  const double gainLeft = gain * std::cos(angle) * std::numbers::sqrt2;
  const double gainRight = gain * std::sin(angle) * std::numbers::sqrt2;
  // The second modulo handles negative starts: -1 becomes the last frame.
  int64_t at = ((start % frames) + frames) % frames;
  for (float sample : signal) {
    left[at] += static_cast<float>(sample * gainLeft);
    right[at] += static_cast<float>(sample * gainRight);
    if (++at == frames) at = 0;
  }
}

// Stops at the end of the shorter buffer, without wrapping.
void StereoBuffer::Mix(const StereoBuffer& other, double gain) {
  for (size_t i = 0; i < left.size() && i < other.left.size(); ++i) {
    left[i] += static_cast<float>(other.left[i] * gain);
    right[i] += static_cast<float>(other.right[i] * gain);
  }
}

void StereoBuffer::Scale(double gain) {
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = static_cast<float>(left[i] * gain);
    right[i] = static_cast<float>(right[i] * gain);
  }
}

}  // namespace music
