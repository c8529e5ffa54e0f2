#pragma once
// The egg walker's poses: one per cell of the strip. Cells 0-7 walk, 8-47 the first animation (the
// egg stops, looks around, jumps with a somersault and winks), 48-58 a quick hop that takes it back
// into its walk (shown one display frame each), 59 unused.

namespace assetgen {

enum class Eyes { Open, Closed, Happy, Wink };
enum class Mouth { Smile, Oh, Grin };

struct EggPose {
  float shiftX = 0;      // body sideways, pixels
  float lift = 0;        // body above the ground, pixels
  float squash = 1;      // height factor; the width takes the inverse square root
  float turn = 0;        // rotation, radians, about the body centre
  float look = 2;        // face and pupils towards the side, -1 left to 1 right (2: walking right)
  float lookUp = 0;      // pupils up (negative) or down
  Eyes eyes = Eyes::Open;
  Mouth mouth = Mouth::Smile;
  float footL = 0, footR = 0;          // feet forward (right) in pixels
  float footLiftL = 0, footLiftR = 0;  // feet above the ground
  float sparkle = 0;     // 0 none, else the phase of the sparkles around the egg
};

EggPose EggPoseFor(int cell);

}  // namespace assetgen
