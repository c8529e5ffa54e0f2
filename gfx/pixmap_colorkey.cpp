#include <algorithm>

#include "gfx/pixmap.h"

std::shared_ptr<TPixmap> ApplyColorKey(const TPixmap& pixmap, int32_t red, int32_t green, int32_t blue) {
  std::shared_ptr<TPixmap> converted;
  if (pixmap.format != Rgba8888) converted = pixmap.Convert(Rgba8888);
  const TPixmap& src = converted ? *converted : pixmap;
  auto result = TPixmap::Create(src.width, src.height, Rgba8888, 4);
  auto isKey = [&](const uint8_t* p) { return p[0] == red && p[1] == green && p[2] == blue; };
  for (int32_t y = 0; y < src.height; ++y) {
    for (int32_t x = 0; x < src.width; ++x) {
      const uint8_t* p = src.PixelPtr(x, y);
      uint8_t* out = result->PixelPtr(x, y);
      if (!isKey(p)) {
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
        continue;
      }
      // Give the transparent pixel the mean colour of its visible neighbours.
      int32_t sum[3] = {0, 0, 0};
      int32_t n = 0;
      for (int32_t ny = std::max(0, y - 1); ny <= std::min(src.height - 1, y + 1); ++ny) {
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(src.width - 1, x + 1); ++nx) {
          const uint8_t* q = src.PixelPtr(nx, ny);
          if (isKey(q)) continue;
          sum[0] += q[0], sum[1] += q[1], sum[2] += q[2];
          ++n;
        }
      }
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(n > 0 ? sum[c] / n : 0);
      out[3] = 0;
    }
  }
  return result;
}
