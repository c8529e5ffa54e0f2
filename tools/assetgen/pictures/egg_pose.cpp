#include "tools/assetgen/pictures/egg_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

EggPose Walk(int step) {
  EggPose p;
  float a = 2 * kPi * step / 8;
  p.footL = 5 * std::sin(a);
  p.footR = -5 * std::sin(a);
  p.footLiftL = std::max(0.f, 2.5f * std::cos(a));
  p.footLiftR = std::max(0.f, -2.5f * std::cos(a));
  p.lift = 1.2f * std::abs(std::cos(a));
  p.turn = 0.06f;  // leaning into the walk
  p.look = 1;
  return p;
}

// The first animation, cells 8 to 47 (about 217 ms each).
EggPose Show(int i) {
  EggPose p;
  p.look = 1;
  if (i < 2) {  // stop and settle
    p.squash = i == 0 ? 0.94f : 1.02f;
    p.look = 0.6f;
  } else if (i < 8) {  // look left
    p.look = i < 3 ? 0 : -1;
    p.lookUp = i == 5 || i == 6 ? -1.2f : 0;
  } else if (i < 14) {  // look right
    p.look = i < 9 ? 0 : 1;
    p.lookUp = i == 11 || i == 12 ? 1 : 0;
  } else if (i < 16) {  // back at the viewer, blink
    p.look = 0;
    p.eyes = i == 15 ? Eyes::Closed : Eyes::Open;
  } else if (i < 19) {  // crouch
    p.look = 0;
    p.squash = 1 - 0.08f * (i - 15);
    p.mouth = Mouth::Oh;
    p.lookUp = -1;
  } else if (i < 27) {  // jump with a somersault
    float t = (i - 18) / 8.f;
    p.look = 0;
    p.lift = 40 * t * (1 - t) + 2;
    p.squash = 1.08f;
    p.turn = 2 * kPi * std::clamp(t, 0.f, 1.f);  // a forward somersault
    p.mouth = Mouth::Oh;
    p.footLiftL = p.footLiftR = 2;
    p.footL = -2, p.footR = 2;
  } else if (i < 29) {  // landing
    p.look = 0;
    p.squash = i == 27 ? 0.78f : 0.92f;
    p.eyes = Eyes::Closed;
    p.mouth = Mouth::Grin;
  } else if (i < 37) {  // a happy wiggle with sparkles
    p.look = 0;
    p.turn = 0.16f * std::sin((i - 29) * kPi / 2);
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Grin;
    p.sparkle = float(i - 28);
    p.footLiftL = (i % 2) ? 2 : 0;
    p.footLiftR = (i % 2) ? 0 : 2;
  } else {  // settle into the wink that is held through the pause
    p.look = 0;
    p.eyes = i >= 39 ? Eyes::Wink : Eyes::Happy;
    p.mouth = Mouth::Grin;
    p.sparkle = i < 42 ? float(i - 28) : 0;
  }
  return p;
}

// The hop back into the walk, cells 48 to 58 (one display frame each).
EggPose Hop(int i) {
  EggPose p;
  p.look = i < 6 ? 0.3f * i : 1;
  if (i < 2) {
    p.squash = 0.9f - 0.04f * i;
  } else if (i < 8) {
    float t = (i - 1) / 7.f;
    p.lift = 16 * t * (1 - t);
    p.squash = 1.06f;
    p.footLiftL = p.footLiftR = 1.5f;
  } else if (i < 10) {
    p.squash = i == 8 ? 0.88f : 0.96f;
  } else {
    p = Walk(0);
  }
  return p;
}

}  // namespace

EggPose EggPoseFor(int cell) {
  if (cell < 8) return Walk(cell);
  if (cell < 48) return Show(cell - 8);
  if (cell < 59) return Hop(cell - 48);
  return EggPose{};
}

}  // namespace assetgen
