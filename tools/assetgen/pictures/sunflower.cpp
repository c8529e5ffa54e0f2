// The sunflower strip: 12 cells of 64 × 64 on see-through black, a sunflower swaying in the wind.
// Frame f leans by sin(2π f / 11), so frame 11 equals frame 0 and both the intro's orders, 1 to 11
// and 10 down to 0, loop without a jump.
#include <cmath>
#include <numbers>
#include <vector>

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
  const Color outline = Rgb(28, 40, 10);
  const Bezier stem{{ox + 32, 66}, {ox + 31 - 1.5f * sway, 44}, {ox + 32 + 10 * sway, 20 + 1.5f * std::abs(sway)}};
  auto stemDist = [&](float x, float y, float grow) {
    float d = 1e9f;
    Point p = stem.At(0);
    for (int i = 1; i <= 12; ++i) {
      Point q = stem.At(i / 12.f);
      d = std::min(d, SdSegment(x, y, p.x, p.y, q.x, q.y, 2.5f - i * 0.06f + grow));
      p = q;
    }
    return d;
  };
  Box cell{int(ox), 0, int(ox) + 64, 64};
  // Leaves, lagging the stem a little so they flutter.
  struct Leaf {
    float t, side, len;
  };
  for (const Leaf& leaf : {Leaf{0.62f, -1, 11.5f}, Leaf{0.42f, 1, 12.0f}}) {
    Point p = stem.At(leaf.t);
    float angle = leaf.side * (0.55f + 0.1f * sway * leaf.side) + (leaf.side < 0 ? std::numbers::pi_v<float> : 0);
    float cx = p.x + std::cos(angle) * leaf.len * 0.9f, cy = p.y + std::sin(angle) * leaf.len * 0.9f;
    canvas.Fill(cell, [&](float x, float y) { return SdTurnedEllipse(x, y, cx, cy, leaf.len + 1, 5.4f, angle); },
                outline);
    canvas.Paint(
        cell, [&](float x, float y) { return SdTurnedEllipse(x, y, cx, cy, leaf.len, 4.4f, angle); },
        [&](float x, float y) {
          // Lighter upper half, a darker vein along the middle.
          float c = std::cos(angle), s = std::sin(angle);
          float v = -(x - cx) * s + (y - cy) * c;
          Color col = v < 0 ? Rgb(120, 200, 60) : Rgb(70, 150, 40);
          if (std::abs(v) < 0.6f) col = Rgb(50, 110, 30);
          return col;
        });
  }
  canvas.Fill(cell, [&](float x, float y) { return stemDist(x, y, 1); }, outline);
  canvas.Paint(cell, [&](float x, float y) { return stemDist(x, y, 0); },
               [&](float x, float) { return x < stem.At(0.5f).x ? Rgb(130, 200, 70) : Rgb(80, 150, 45); });

  // The head, turned with the sway.
  Point h = stem.At(1);
  float tilt = 0.4f * sway;
  const int petals = 15;
  struct Petal {
    float cx, cy, len, angle;
    bool back;
  };
  std::vector<Petal> ring;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < petals; ++k) {
      float a = 2 * std::numbers::pi_v<float> * (k + 0.5f * pass) / petals + tilt;
      float len = pass == 0 ? 7.6f : 6.8f;
      float r = pass == 0 ? 17.5f : 15.5f;
      // The head is seen a little from below, so it is squeezed vertically.
      ring.push_back({h.x + std::cos(a) * (r - len), h.y + std::sin(a) * (r - len) * 0.9f, len, a, pass == 0});
    }
  // One outline round the whole ring first, so the petals show as a clean silhouette.
  for (const Petal& q : ring)
    canvas.Fill(cell, [&](float x, float y) { return SdTurnedEllipse(x, y, q.cx, q.cy, q.len + 1, 3.6f, q.angle); },
                Rgb(120, 60, 8));
  for (const Petal& q : ring)
    canvas.Paint(
        cell, [&](float x, float y) { return SdTurnedEllipse(x, y, q.cx, q.cy, q.len, 2.6f, q.angle); },
        [&](float x, float y) {
          float c = std::cos(q.angle), s = std::sin(q.angle);
          float along = ((x - q.cx) * c + (y - q.cy) * s) / q.len;      // -1 root .. 1 tip
          float across = (-(x - q.cx) * s + (y - q.cy) * c) / 2.6f;     // -1 .. 1
          Color base = q.back ? Rgb(238, 160, 16) : Rgb(255, 210, 40);
          Color lit = q.back ? Rgb(255, 200, 60) : Rgb(255, 244, 150);
          float light = Clamp01(0.6f - 0.5f * across - 0.3f * along);
          return Mix(base, lit, light);
        });
  canvas.Fill(cell, [&](float x, float y) { return SdCircle(x, y, h.x, h.y, 9.6f); }, Rgb(50, 24, 6));
  canvas.Paint(
      cell, [&](float x, float y) { return SdCircle(x, y, h.x, h.y, 8.5f); },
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
