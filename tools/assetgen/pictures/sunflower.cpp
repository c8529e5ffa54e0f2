// The sunflower strip: 12 cells of 64 × 64 on see-through black, a sunflower swaying in the wind.
// Frame f leans by sin(2π f / 11), so frame 11 equals frame 0 and both the intro's orders, 1 to 11
// and 10 down to 0, loop without a jump.
#include <cmath>
#include <numbers>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {
namespace {

// Distance to an ellipse turned by `angle` about its centre.
float SdTurnedEllipse(float x, float y, float cx, float cy, float rx, float ry, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  float u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
  return SdEllipse(u, v, 0, 0, rx, ry);
}

struct Bezier {
  Point a, b, c;
  Point At(float t) const {
    float m = 1 - t;
    return {m * m * a.x + 2 * m * t * b.x + t * t * c.x, m * m * a.y + 2 * m * t * b.y + t * t * c.y};
  }
};

void DrawFlower(Canvas& canvas, float ox, float sway) {
  const Colour outline = Rgb(28, 40, 10);
  const Bezier stem{{ox + 32, 66}, {ox + 31 + 2 * sway, 46}, {ox + 32 + 8 * sway, 23 + std::abs(sway)}};
  auto stemDist = [&](float x, float y, float grow) {
    float d = 1e9f;
    Point p = stem.At(0);
    for (int i = 1; i <= 12; ++i) {
      Point q = stem.At(i / 12.f);
      d = std::min(d, SdSegment(x, y, p.x, p.y, q.x, q.y, 1.9f - i * 0.05f + grow));
      p = q;
    }
    return d;
  };
  Box cell{int(ox), 0, int(ox) + 64, 64};
  // Leaves, lagging the stem a little so they flutter.
  struct Leaf {
    float t, side, len;
  };
  for (const Leaf& leaf : {Leaf{0.62f, -1, 9.5f}, Leaf{0.40f, 1, 10.5f}}) {
    Point p = stem.At(leaf.t);
    float angle = leaf.side * (0.55f + 0.1f * sway * leaf.side) + (leaf.side < 0 ? std::numbers::pi_v<float> : 0);
    float cx = p.x + std::cos(angle) * leaf.len * 0.9f, cy = p.y + std::sin(angle) * leaf.len * 0.9f;
    canvas.Fill(cell, [&](float x, float y) { return SdTurnedEllipse(x, y, cx, cy, leaf.len + 1, 4.6f, angle); },
                outline);
    canvas.Paint(
        cell, [&](float x, float y) { return SdTurnedEllipse(x, y, cx, cy, leaf.len, 3.6f, angle); },
        [&](float x, float y) {
          // Lighter upper half, a darker vein along the middle.
          float c = std::cos(angle), s = std::sin(angle);
          float v = -(x - cx) * s + (y - cy) * c;
          Colour col = v < 0 ? Rgb(120, 200, 60) : Rgb(70, 150, 40);
          if (std::abs(v) < 0.6f) col = Rgb(50, 110, 30);
          return col;
        });
  }
  canvas.Fill(cell, [&](float x, float y) { return stemDist(x, y, 1); }, outline);
  canvas.Paint(cell, [&](float x, float y) { return stemDist(x, y, 0); },
               [&](float x, float) { return x < stem.At(0.5f).x ? Rgb(130, 200, 70) : Rgb(80, 150, 45); });

  // The head, turned with the sway.
  Point h = stem.At(1);
  float tilt = 0.28f * sway;
  const int petals = 13;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < petals; ++k) {
      float a = 2 * std::numbers::pi_v<float> * (k + 0.5f * pass) / petals + tilt;
      float len = pass == 0 ? 6.2f : 5.6f;
      float r = pass == 0 ? 13.5f : 12.0f;
      float cx = h.x + std::cos(a) * (r - len), cy = h.y + std::sin(a) * (r - len) * 0.92f;
      canvas.Fill(cell, [&](float x, float y) { return SdTurnedEllipse(x, y, cx, cy, len + 0.9f, 3.1f, a); },
                  Rgb(120, 60, 8));
      canvas.Paint(
          cell, [&](float x, float y) { return SdTurnedEllipse(x, y, cx, cy, len, 2.3f, a); },
          [&](float x, float y) {
            float t = Clamp01(std::hypot(x - cx, y - cy) / len);
            Colour base = pass == 0 ? Rgb(255, 190, 20) : Rgb(255, 222, 50);
            return Mix(base, Rgb(255, 248, 170), 0.5f * (1 - t) * (y < cy ? 1.f : 0.3f));
          });
    }
  canvas.Fill(cell, [&](float x, float y) { return SdCircle(x, y, h.x, h.y, 7.4f); }, Rgb(50, 24, 6));
  canvas.Paint(
      cell, [&](float x, float y) { return SdCircle(x, y, h.x, h.y, 6.4f); },
      [&](float x, float y) {
        // Seeds in a spiral-ish dot pattern, lit from the upper left.
        float u = x - h.x, v = y - h.y;
        float seeds = 0.5f + 0.5f * std::sin(u * 2.6f + v * 1.3f) * std::sin(v * 2.6f - u * 1.3f);
        float light = Clamp01(0.5f - (u + v) / 14.f);
        return Mix(Mix(Rgb(90, 46, 12), Rgb(150, 86, 30), light), Rgb(60, 30, 8), seeds * 0.5f);
      });
}

}  // namespace

Bytes DrawSunflower() {
  Canvas c(768, 64);
  for (int f = 0; f < 12; ++f) DrawFlower(c, f * 64.f, std::sin(2 * std::numbers::pi_v<float> * f / 11));
  return EncodePng(ToKeyedPalette(c));
}

}  // namespace assetgen
