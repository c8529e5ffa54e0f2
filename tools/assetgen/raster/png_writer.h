#pragma once
// PNG encoding with fixed settings, so that the same pixels always give the same bytes: 8 bits per
// sample, no interlace, no time or text chunks, zlib level 9.
#include <array>
#include <cstdint>
#include <vector>

namespace assetgen {

using Bytes = std::vector<std::uint8_t>;

struct PngPicture {
  enum class Type { Rgb = 2, Palette = 3, Rgba = 6 };
  Type type = Type::Rgba;
  int width = 0, height = 0;
  Bytes pixels;                                  // 3 or 4 bytes per pixel, or one palette index
  std::vector<std::array<std::uint8_t, 3>> palette;  // Palette only
  bool keyBlack = false;                         // Rgb only: a tRNS chunk marking (0, 0, 0) see-through
};

// Throws std::runtime_error when libpng refuses the picture.
Bytes EncodePng(const PngPicture& picture);

}  // namespace assetgen
