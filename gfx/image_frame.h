#pragma once
// One drawable frame of an image, made by the current drawing driver for the current display.
#include "gfx/geometry.h"

// Draws the source rectangle (sx, sy, sw, sh) of the frame, in frame pixels, onto the device
// quad whose corners are where the source's top-left, top-right, bottom-right and bottom-left
// corners land (the front end has mapped them), as one textured quad of its driver.
class TImageFrame {
 public:
  virtual ~TImageFrame() = default;
  virtual void Draw(const DeviceQuad& corners, float sx, float sy, float sw, float sh) = 0;
};
