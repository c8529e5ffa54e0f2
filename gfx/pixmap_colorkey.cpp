#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/pixmap.h"

std::shared_ptr<TPixmap> ApplyColorKey(const TPixmap& pixmap, int32_t red, int32_t green, int32_t blue) {
  const int32_t width = pixmap.width, height = pixmap.height;
  // A source of no known format reads as nothing: its result stays zero, as converting it would.
  if (!IsPixelFormat(pixmap.format) || BytesPerPixel[pixmap.format] == 0) {
    return TPixmap::Create(width, height, Rgba8888, 4);
  }
  auto result = TPixmap::CreateForOverwrite(width, height, Rgba8888, 4);
  if (width == 0 || height == 0) return result;
  // Three source rows in RGBA at a time (the row above, this one and the one below) instead of a
  // converted copy of the whole picture.
  const auto rowBytes = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> rows(rowBytes * 3);
  auto rgbaRow = [&](int32_t y) { return rows.data() + static_cast<size_t>(y % 3) * rowBytes; };
  auto load = [&](int32_t y) { ConvertPixelRow(pixmap.PixelPtr(0, y), pixmap.format, rgbaRow(y), Rgba8888, width); };
  load(0);
  if (height > 1) load(1);
  auto isKey = [&](const uint8_t* p) { return p[0] == red && p[1] == green && p[2] == blue; };
  for (int32_t y = 0; y < height; ++y) {
    if (y + 1 < height && y >= 1) load(y + 1);
    const int32_t top = std::max(0, y - 1), bottom = std::min(height - 1, y + 1);
    const uint8_t* p = rgbaRow(y);
    uint8_t* out = result->PixelPtr(0, y);
    for (int32_t x = 0; x < width; ++x, p += 4, out += 4) {
      if (!isKey(p)) {
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
        continue;
      }
      // Give the transparent pixel the mean color of its visible neighbours.
      int32_t sum[3] = {0, 0, 0};
      int32_t n = 0;
      for (int32_t ny = top; ny <= bottom; ++ny) {
        const uint8_t* row = rgbaRow(ny);
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
          const uint8_t* q = row + static_cast<size_t>(nx) * 4;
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
