// The sun on a see-through black ground: a glowing disc in a ring of pointed rays.
#include <cmath>
#include <numbers>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {

Bytes DrawSun() {
  Canvas c(64, 64);
  const float cx = 32, cy = 32;
  const int rays = 16;
  for (int k = 0; k < rays; ++k) {
    float a = 2 * std::numbers::pi_v<float> * (k + 0.5f) / rays;
    float len = k % 2 ? 25.f : 31.f;
    float half = 0.17f;
    std::vector<Point> tri{{cx + 17 * std::cos(a - half), cy + 17 * std::sin(a - half)},
                           {cx + len * std::cos(a), cy + len * std::sin(a)},
                           {cx + 17 * std::cos(a + half), cy + 17 * std::sin(a + half)}};
    Color tip = k % 2 ? Rgb(255, 150, 30) : Rgb(255, 120, 20);
    c.Paint(
        Bounds(tri), [&](float x, float y) { return SdPolygon(x, y, tri); },
        [&](float x, float y) {
          float d = std::hypot(x - cx, y - cy);
          return Mix(Rgb(255, 214, 60), tip, Smooth(18, len, d));
        });
  }
  // Dark rim first, then the disc.
  c.Fill(Around(cx, cy, 21, 21), [&](float x, float y) { return SdCircle(x, y, cx, cy, 20.5f); }, Rgb(200, 80, 10));
  c.Paint(
      Around(cx, cy, 20, 20), [&](float x, float y) { return SdCircle(x, y, cx, cy, 19.3f); },
      [&](float x, float y) {
        float d = std::hypot(x - cx + 5, y - cy + 5) / 24.f;  // highlight towards the upper left
        return Mix(Rgb(255, 252, 215), Rgb(255, 178, 28), Smooth(0.1f, 1.0f, d));
      });
  return EncodePng(ToKeyedPalette(c));
}

}  // namespace assetgen
