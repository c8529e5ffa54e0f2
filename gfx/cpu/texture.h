#pragma once
// An image frame's pixels as the CPU driver samples them: laid out as the GL driver's texture
// (power-of-two sides, the picture at the top-left, its last column and row repeated into the
// padding), so coordinates, filtering and edges come out the same.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cpu {

struct Texture {
  int32_t width = 0, height = 0;  // texels, powers of two
  bool filtered = false;          // bilinear, else nearest
  std::vector<uint32_t> texels;   // RGBA bytes, row 0 at the top

  uint32_t At(int32_t x, int32_t y) const { return texels[static_cast<size_t>(y) * width + x]; }
};

// Texture coordinates as affine functions of the window position, in texels, with y counted
// upward from the frame's bottom edge as GL counts it: u = u0 + ux * x + uy * y.
struct TexelMapping {
  float u0 = 0, ux = 0, uy = 0;
  float v0 = 0, vx = 0, vy = 0;
  int32_t height = 0;  // of the frame, to turn rows (counted from the top) into y
};

// The colours of `count` pixels of `row` from column `x`, sampled at the pixels' centres with
// the texture's filter and clamped to its edges.
void SampleRow(const Texture& texture, const TexelMapping& map, int32_t row, int32_t x, int32_t count,
               uint32_t* out);

}  // namespace cpu
