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
  c.Fill(c.Whole(), body, Rgb(150, 160, 190));
  // Each puff lit from above: paint them again slightly inset, brighter towards their tops.
  for (const Puff& p : puffs)
    c.Paint(
        Around(p.x, p.y, p.r, p.r),
        [&](float x, float y) { return std::max(SdCircle(x, y, p.x, p.y - 1.5f, p.r - 1.5f), y - 55.f); },
        [&](float x, float y) {
          float t = Smooth(p.y - p.r, p.y + p.r * 0.8f, y);
          float n = ValueNoise(x / 5.f, y / 5.f, 3) * 0.06f;
          return Mix(Rgb(255, 255, 255), Rgb(190, 198, 222), Clamp01(t + n));
        });
  return EncodePng(ToKeyedRgb(c, false));
}

}  // namespace assetgen
