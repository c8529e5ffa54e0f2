#pragma once
// One drawable frame of an image, made by the current drawing driver for the current display.

// Draws the source rectangle (sx, sy, sw, sh) of the frame, in frame pixels, onto the local
// rectangle (x0, y0)-(x1, y1), which is transformed by the driver's matrix and moved by (tx, ty).
class TImageFrame {
 public:
  virtual ~TImageFrame() = default;
  virtual void Draw(float x0, float y0, float x1, float y1, float tx, float ty, float sx, float sy, float sw,
                    float sh) = 0;
};
