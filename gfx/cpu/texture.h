#pragma once
// An image frame's pixels as the CPU driver samples them. They sample as the GL driver's texture
// does: power-of-two sides (the coordinate scale, and the edges coordinates clamp to), the
// picture at the top-left, its last column and row repeated once into the padding and the rest
// of the padding transparent black. Only the picture itself is stored, often in the pixmap's own
// memory; the padding is worked out wherever a sample reaches it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TPixmap;

namespace cpu {

class Texture {
 public:
  // Over the pixels of an Rgba8888 pixmap whose rows start on 4-byte boundaries, read in place.
  Texture(std::shared_ptr<const TPixmap> picture, int32_t width, int32_t height, bool filtered);
  // Over texels of its own: pictureWidth x pictureHeight RGBA words, row 0 at the top.
  Texture(std::vector<uint32_t> texels, int32_t pictureWidth, int32_t pictureHeight, int32_t width, int32_t height,
          bool filtered);
  // Moved, never copied: the texels' address moves with their storage.
  Texture(Texture&&) = default;
  Texture& operator=(Texture&&) = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int32_t width = 0, height = 0;  // the power-of-two size, in texels
  int32_t pictureWidth = 0, pictureHeight = 0;
  bool filtered = false;  // bilinear, else nearest

  // The texel at (x, y) of the padded texture, 0 <= x < width, 0 <= y < height.
  uint32_t At(int32_t x, int32_t y) const {
    if (x > pictureWidth || y > pictureHeight) return 0;
    return Row(std::min(y, pictureHeight - 1))[std::min(x, pictureWidth - 1)];
  }
  // Row y of the picture, y < pictureHeight.
  const uint32_t* Row(int32_t y) const { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }
  // Whether the texels are the pixmap's memory.
  bool Borrowed() const { return picture_ != nullptr; }
  // Copies a borrowed picture into texels of its own, so the pixmap may change from now on.
  void TakeCopy();

 private:
  const uint32_t* pixels_ = nullptr;
  ptrdiff_t stride_ = 0;  // texels from one row to the next
  std::vector<uint32_t> own_;
  std::shared_ptr<const TPixmap> picture_;  // the borrowed pixmap, kept alive
};

// Texture coordinates as affine functions of the window position, in texels, with y counted
// upward from the frame's bottom edge as GL counts it: u = u0 + ux * x + uy * y.
struct TexelMapping {
  float u0 = 0, ux = 0, uy = 0;
  float v0 = 0, vx = 0, vy = 0;
  int32_t height = 0;  // of the frame, to turn rows (counted from the top) into y
};

// The colors of `count` pixels of `row` from column `x`, sampled at the pixels' centres with
// the texture's filter and clamped to its edges.
void SampleRow(const Texture& texture, const TexelMapping& map, int32_t row, int32_t x, int32_t count,
               uint32_t* out);

}  // namespace cpu
