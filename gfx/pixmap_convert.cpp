/*
 * Converts runs of pixels between byte layouts, with RGBA as the common middle form. Equal formats
 * are copied byte for byte; a pair with RGBA on one side takes a single pass, and other pairs go
 * through a small stack buffer in two. No state is kept between calls, and the caller must supply
 * buffers that hold the whole run.
 */
#include "gfx/pixmap_convert.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "gfx/pixmap_format.h"

namespace {

void IntoRgba(const uint8_t* s, int32_t format, uint8_t* d, int32_t count) {
  for (int32_t i = 0; i < count; ++i, d += 4) {
    switch (format) {
      case I8: d[0] = d[1] = d[2] = s[0]; d[3] = 255; s += 1; break;
      // Alpha-only pixels become white, so a later step to I8 yields 255 whatever the alpha was.
      case A8: d[0] = d[1] = d[2] = 255; d[3] = s[0]; s += 1; break;
      case Bgr888: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = 255; s += 3; break;
      case Rgb888: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; s += 3; break;
      case Bgra8888: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = s[3]; s += 4; break;
      default: std::memcpy(d, s, 4); s += 4; break;  // Rgba8888
    }
  }
}

void FromRgba(const uint8_t* s, uint8_t* d, int32_t format, int32_t count) {
  for (int32_t i = 0; i < count; ++i, s += 4) {
    switch (format) {
      // Unweighted mean, rounded down, with alpha dropped: (10, 20, 40) gives 70 / 3 = 23.
      case I8: d[0] = static_cast<uint8_t>((s[0] + s[1] + s[2]) / 3); d += 1; break;
      case A8: d[0] = s[3]; d += 1; break;
      case Bgr888: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d += 3; break;
      case Rgb888: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d += 3; break;
      case Bgra8888: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = s[3]; d += 4; break;
      default: std::memcpy(d, s, 4); d += 4; break;  // Rgba8888
    }
  }
}

// Unlike IsPixelFormat this rejects code 0, which would otherwise reach the default branches above
// and be handled as four-byte RGBA.
bool IsColorFormat(int32_t format) { return format >= I8 && format <= Rgba8888; }

}  // namespace

void CopyPixelRow(const uint8_t* src, uint8_t* dst, int32_t format, int32_t count) {
  if (count <= 0 || !IsPixelFormat(format)) return;
  // Windows of one pixmap may overlap.
  std::memmove(dst, src, static_cast<size_t>(count) * static_cast<size_t>(BytesPerPixel[format]));
}

void ConvertPixelRow(const uint8_t* src, int32_t srcFormat, uint8_t* dst, int32_t dstFormat, int32_t count) {
  if (count <= 0) return;
  if (srcFormat == dstFormat) return CopyPixelRow(src, dst, srcFormat, count);
  if (!IsColorFormat(srcFormat) || !IsColorFormat(dstFormat)) return;
  if (srcFormat == Rgba8888) return FromRgba(src, dst, dstFormat, count);
  if (dstFormat == Rgba8888) return IntoRgba(src, srcFormat, dst, count);
  // Through RGBA, a stack-sized run at a time.
  constexpr int32_t kRun = 256;
  std::array<uint8_t, kRun * 4> rgba;
  const int32_t srcBytes = BytesPerPixel[srcFormat];
  const int32_t dstBytes = BytesPerPixel[dstFormat];
  for (int32_t done = 0; done < count; done += kRun) {
    // The last run may be short: a count of 600 goes as 256, 256 and 88.
    int32_t n = std::min(kRun, count - done);
    // Widened before multiplying, so the byte offset of a long run can't overflow 32 bits.
    IntoRgba(src + static_cast<ptrdiff_t>(done) * srcBytes, srcFormat, rgba.data(), n);
    FromRgba(rgba.data(), dst + static_cast<ptrdiff_t>(done) * dstBytes, dstFormat, n);
  }
}
