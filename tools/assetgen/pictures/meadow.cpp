// The meadow over the lower half of the screen: rolling green ground whose upper edge is a fringe of
// grass blades, see-through wherever the sky shows between them, dotted with little flowers.
#include <cmath>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {
namespace {

constexpr int kW = 800, kH = 300;

// Top of the solid ground at column x.
float GroundTop(float x) {
  return 26 + 7 * std::sin(x * 0.0105f + 0.6f) + 4 * std::sin(x * 0.027f + 2.1f) + 2 * std::sin(x * 0.061f);
}

Color GroundColor(float x, float y) {
  float depth = Clamp01((y - GroundTop(x)) / 260.f);
  Color col = Mix(Rgb(118, 196, 64), Rgb(34, 104, 30), std::pow(depth, 0.7f));
  // Mown stripes and tufts.
  float stripe = ValueNoise(x / 90.f, y / 14.f, 11);
  float tuft = ValueNoise(x / 6.f, y / 3.f, 12);
  col = Scale(col, 0.88f + 0.14f * stripe + 0.05f * tuft);
  return col;
}

}  // namespace

Bytes DrawMeadow() {
  Canvas c(kW, kH);
  // A far row of blades, darker, then the ground, then the near blades over its edge.
  for (int pass = 0; pass < 2; ++pass) {
    const int count = pass == 0 ? 260 : 330;
    for (int i = 0; i < count; ++i) {
      float x = (i + Hash01(i, pass, 1)) * kW / float(count);
      float base = GroundTop(x) + 6;
      float h = (pass == 0 ? 14 : 10) + 16 * Hash01(i, pass, 2) * Hash01(i, pass, 5);
      float lean = (Hash01(i, pass, 3) - 0.5f) * 12;
      float w = 1.6f + 1.6f * Hash01(i, pass, 4);
      std::vector<Point> blade{{x - w, base}, {x + lean * 0.45f - w * 0.4f, base - h * 0.55f},
                               {x + lean, base - h}, {x + lean * 0.45f + w * 0.5f, base - h * 0.5f}, {x + w, base}};
      Color tip = pass == 0 ? Rgb(84, 150, 52) : Rgb(150, 214, 80);
      Color root = pass == 0 ? Rgb(52, 112, 38) : Rgb(96, 170, 56);
      c.Paint(
          Bounds(blade), [&](float px, float py) { return SdPolygon(px, py, blade); },
          [&](float, float py) { return Mix(root, tip, Clamp01((base - py) / h)); });
    }
    if (pass == 0)
      c.Paint(
          c.Whole(), [](float x, float y) { return GroundTop(x) - y; }, GroundColor);
  }
  // Little flowers, denser and larger towards the front.
  const Color petals[] = {Rgb(255, 255, 250), Rgb(255, 236, 90), Rgb(230, 70, 90), Rgb(190, 140, 255)};
  for (int i = 0; i < 420; ++i) {
    float y = 40 + 250 * std::sqrt(Hash01(i, 21));
    float x = Hash01(i, 22) * kW;
    if (y < GroundTop(x) + 8) continue;
    float r = 0.8f + 1.8f * (y / kH);
    Color p = petals[int(Hash01(i, 23) * 4) % 4];
    for (int k = 0; k < 5; ++k) {
      float a = k * 1.2566f + Hash01(i, 24) * 3;
      float px = x + std::cos(a) * r, py = y + std::sin(a) * r * 0.7f;
      c.Fill(Around(px, py, r, r), [&](float u, float v) { return SdCircle(u, v, px, py, r * 0.75f); }, p);
    }
    c.Fill(Around(x, y, r, r), [&](float u, float v) { return SdCircle(u, v, x, y, r * 0.55f); }, Rgb(250, 190, 40));
  }
  return EncodePng(ToRgba(c));
}

}  // namespace assetgen
