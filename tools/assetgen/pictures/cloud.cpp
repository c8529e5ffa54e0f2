// A cloud of overlapping puffs on see-through black: bright tops, blue-grey undersides.
#include <cmath>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {

Bytes DrawCloud() {
  Canvas c(100, 64);
  struct Puff {
    float x, y, r;
  };
  const Puff puffs[] = {{20, 42, 13}, {35, 33, 17}, {54, 26, 20}, {72, 35, 15}, {84, 44, 11},
                        {48, 45, 14}, {66, 47, 11}, {30, 48, 10}, {13, 50, 8}};
  auto body = [&](float x, float y) {
    float d = 1e9f;
    for (const Puff& p : puffs) d = std::min(d, SdCircle(x, y, p.x, p.y, p.r));
    return std::max(d, y - 57.f);  // flat underside
  };
  // Lit from above: bright tops, a cool shadow along the underside, and inside the silhouette the
  // upper puffs bulge out with their own soft highlights.
  c.Fill(c.Whole(), body, Rgb(140, 150, 182));
  c.Paint(
      c.Whole(), [&](float x, float y) { return body(x, y) + 1.2f; },
      [&](float x, float y) {
        float t = Smooth(8, 58, y);
        float n = ValueNoise(x / 7.f, y / 5.f, 3) * 0.08f;
        return Mix(Rgb(255, 255, 255), Rgb(178, 188, 216), Clamp01(t * t + n));
      });
  for (const Puff& p : puffs) {
    if (p.y > 40) continue;
    c.Paint(
        Around(p.x, p.y, p.r, p.r), [&](float x, float y) { return SdCircle(x, y, p.x, p.y - 1, p.r - 2.5f) + 1.5f; },
        [&](float, float y) {
          float t = Smooth(p.y - p.r, p.y + p.r, y);
          return Color{1, 1, 1, 0.55f * (1 - t)};
        });
  }
  return EncodePng(ToKeyedRgb(c, false));
}

}  // namespace assetgen
