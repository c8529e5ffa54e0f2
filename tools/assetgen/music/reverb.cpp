/*
 * Computes a looping stereo reverb from the mono sum of a send. One Room per side sums parallel
 * combs, then runs the result through its all-passes in series. The delay lines carry over from
 * the first pass to the second, which is what puts the tail of the end under the start.
 */
#include "tools/assetgen/music/reverb.h"

#include <array>
#include <cstddef>
#include <vector>

namespace music {
namespace {

constexpr double kRoomFeedback = 0.78;
constexpr double kDamping = 0.35;
constexpr double kAllpassFeedback = 0.5;
constexpr int kSpread = 23;  // right channel delays are this much longer: decorrelates the sides
constexpr std::array<int, 6> kCombFrames = {1116, 1188, 1277, 1356, 1422, 1557};
constexpr std::array<int, 3> kAllpassFrames = {556, 441, 341};

// A delay line feeding back through a one-pole low-pass, so high frequencies die away faster. The
// low-pass has unity gain at DC, which leaves the loop gain at 0.78; it must stay below 1 or the
// tail would grow.
class Comb {
 public:
  explicit Comb(int frames) : line_(frames) {}
  double Process(double in) {
    const double out = line_[at_];
    store_ = out * (1.0 - kDamping) + store_ * kDamping;
    line_[at_] = in + store_ * kRoomFeedback;
    if (++at_ == line_.size()) at_ = 0;
    return out;
  }
 private:
  std::vector<double> line_;
  size_t at_ = 0;
  double store_ = 0.0;
};

class Allpass {
 public:
  explicit Allpass(int frames) : line_(frames) {}
  double Process(double in) {
    const double delayed = line_[at_];
    line_[at_] = in + delayed * kAllpassFeedback;
    if (++at_ == line_.size()) at_ = 0;
    return delayed - in;
  }
 private:
  std::vector<double> line_;
  size_t at_ = 0;
};

class Room {
 public:
  explicit Room(int spread) {
    for (int frames : kCombFrames) combs_.emplace_back(frames + spread);
    for (int frames : kAllpassFrames) allpasses_.emplace_back(frames + spread);
  }
  double Process(double in) {
    double sum = 0.0;
    for (Comb& comb : combs_) sum += comb.Process(in);
    for (Allpass& allpass : allpasses_) sum = allpass.Process(sum);
    // Averages the six combs, so their number does not change the level.
    return sum / static_cast<double>(combs_.size());
  }
 private:
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};

}  // namespace

StereoBuffer LoopReverb(const StereoBuffer& send) {
  const int frames = send.Frames();
  StereoBuffer wet(frames);
  Room left(0), right(kSpread);
  // The rooms live outside this loop on purpose; the second pass overwrites the output of the
  // first.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < frames; ++i) {
      const double in = 0.5 * (send.left[i] + send.right[i]);
      wet.left[i] = static_cast<float>(left.Process(in));
      wet.right[i] = static_cast<float>(right.Process(in));
    }
  }
  return wet;
}

}  // namespace music
