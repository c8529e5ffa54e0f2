#include <cmath>
#include <vector>

#include "gfx/pixmap.h"

namespace {

// Where a result column or row samples the source, in 32-bit floats as the filter is defined.
struct Tap {
  int32_t first;  // source index of the left or top sample
  float t;        // weight of the right or bottom sample
  int32_t step;   // 0 at the edges, where only one sample is used
};

Tap SampleTap(int32_t index, float ratio, int32_t sourceCount, int32_t stride) {
  float s = (static_cast<float>(index) + 0.5f) * ratio - 0.5f;
  float f = std::floor(s);
  float t = s - f;
  if (f < 0.0f) return {0, 0.0f, 0};
  if (f >= static_cast<float>(sourceCount - 1)) return {sourceCount - 1, 0.0f, 0};
  return {static_cast<int32_t>(f), t, stride};
}

}  // namespace

std::shared_ptr<TPixmap> ResamplePixmap(const TPixmap& pixmap, int32_t width, int32_t height) {
  auto result = TPixmap::Create(width, height, pixmap.format, 4);
  // Nothing to sample: the zero-filled result stands.
  if (width == 0 || height == 0 || pixmap.width <= 0 || pixmap.height <= 0) return result;
  std::shared_ptr<TPixmap> converted;
  if (pixmap.format != Rgba8888) converted = pixmap.Convert(Rgba8888);
  const TPixmap& src = converted ? *converted : pixmap;
  const float xRatio = static_cast<float>(src.width) / static_cast<float>(width);
  const float yRatio = static_cast<float>(src.height) / static_cast<float>(height);

  std::vector<Tap> columns(static_cast<size_t>(width));
  for (int32_t j = 0; j < width; ++j) columns[static_cast<size_t>(j)] = SampleTap(j, xRatio, src.width, 4);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int32_t i = 0; i < height; ++i) {
    Tap ty = SampleTap(i, yRatio, src.height, src.pitch);
    for (int32_t j = 0; j < width; ++j) {
      const Tap& tx = columns[static_cast<size_t>(j)];
      const uint8_t* a = src.PixelPtr(tx.first, ty.first);
      const uint8_t* b = a + tx.step;
      const uint8_t* c = a + ty.step;
      const uint8_t* d = c + tx.step;
      for (int32_t k = 0; k < 4; ++k) {
        float top = static_cast<float>(a[k]) + static_cast<float>(b[k] - a[k]) * tx.t;
        float bottom = static_cast<float>(c[k]) + static_cast<float>(d[k] - c[k]) * tx.t;
        float value = top + (bottom - top) * ty.t;
        row[static_cast<size_t>(j) * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<int32_t>(value));
      }
    }
    ConvertPixelRow(row.data(), Rgba8888, result->PixelPtr(0, i), result->format, width);
  }
  return result;
}
