// The sky: deep blue above, pale and slightly warm towards the horizon. It is keyed, so no pixel may
// be pure black. Stretched twice in height, it fills the screen behind the meadow.
#include <cmath>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {

Bytes DrawSky() {
  Canvas c(800, 300);
  // Color stops by picture row; the header band hides rows 0 to 60, the meadow everything below 155.
  struct Stop {
    float y;
    Color color;
  };
  const Stop stops[] = {{0, Rgb(12, 22, 78)},     {60, Rgb(30, 62, 150)},   {105, Rgb(72, 128, 206)},
                        {140, Rgb(150, 190, 232)}, {158, Rgb(222, 222, 214)}, {300, Rgb(236, 214, 178)}};
  c.Paint(
      c.Whole(), [](float, float) { return -1.f; },
      [&](float x, float y) {
        std::size_t i = 0;
        while (i + 2 < std::size(stops) && y > stops[i + 1].y) ++i;
        float t = Smooth(stops[i].y, stops[i + 1].y, y);
        Color col = Mix(stops[i].color, stops[i + 1].color, t);
        // Thin high haze, stretched wide.
        float haze = ValueNoise(x / 140.f, y / 6.f, 7) * Smooth(70, 140, y) * (1 - Smooth(140, 160, y));
        col = Mix(col, Rgb(235, 240, 250), haze * 0.18f);
        // A warm glow round the sun, which the intro draws at (772, 152) on screen; the sky is
        // stretched twice in height, so the glow is drawn half as tall.
        float glow = std::exp(-std::hypot((x - 772) / 150.f, (y - 76) / 75.f) * 2.2f);
        col = Mix(col, Rgb(255, 236, 190), 0.55f * glow);
        col.r = std::max(col.r, 2 / 255.f);
        col.g = std::max(col.g, 2 / 255.f);
        col.b = std::max(col.b, 2 / 255.f);
        return col;
      });
  return EncodePng(ToKeyedRgb(c, false));
}

}  // namespace assetgen
