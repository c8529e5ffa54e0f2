#pragma once
// Pixel formats: codes, bytes per pixel, alpha bits.
#include <array>
#include <cstdint>

// Byte order is memory order, lowest address first.
enum PixelFormat : int32_t {
  PixelFormatNone = 0,
  I8 = 1,        // intensity
  A8 = 2,        // alpha
  Bgr888 = 3,    // blue, green, red
  Rgb888 = 4,    // red, green, blue
  Bgra8888 = 5,  // blue, green, red, alpha
  Rgba8888 = 6,  // red, green, blue, alpha
};

// Indexed by format code; code 0 (no format) has no bytes and no alpha.
inline constexpr std::array<int32_t, 7> BytesPerPixel = {0, 1, 1, 3, 3, 4, 4};
inline constexpr std::array<int32_t, 7> PixelFormatAlphaBits = {0, 0, 8, 0, 0, 8, 8};

constexpr bool IsPixelFormat(int32_t format) { return format >= 0 && format <= Rgba8888; }
