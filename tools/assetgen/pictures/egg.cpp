// The egg walker strip: 60 cells of 64 × 64 on see-through black, one pose per cell (egg_pose.h).
// Every part is drawn in the egg's own coordinates (origin at the body centre, y down) and mapped
// into the cell by the pose's lift, squash and turn.
#include <cmath>
#include <numbers>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/pictures/egg_pose.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {
namespace {

constexpr float kGround = 61;           // cell row the feet stand on
constexpr float kFeetBelow = 21.5f;     // from the body centre to the soles, egg units
constexpr float kSize = 1.15f;          // cell pixels per egg unit
const Color kInk = Rgb(44, 26, 14);    // outlines: dark brown, never the key

// Maps cell coordinates into the egg's frame for one pose.
struct Frame {
  float cx, cy, sx, sy, c, s;
  Frame(const EggPose& p, float cellX) {
    sy = p.squash;
    sx = 1 / std::sqrt(p.squash);
    cx = cellX + 32 + p.shiftX;
    cy = kGround - p.lift - kFeetBelow * sy * kSize;
    c = std::cos(p.turn);
    s = std::sin(p.turn);
  }
  Point Local(float x, float y) const {
    float u = x - cx, v = y - cy;
    float ru = u * c + v * s, rv = -u * s + v * c;
    return {ru / (sx * kSize), rv / (sy * kSize)};
  }
  float Unit() const { return std::min(sx, sy) * kSize; }  // egg distances to cell pixels
};

// Egg outline: rounder below, narrower above.
float SdEggBody(float u, float v) {
  float ry = v < 0 ? 20.5f : 15.5f;
  float rx = 15.5f - (v < 0 ? 2.2f * (-v / 20.5f) : 0);
  return SdEllipse(u, v, 0, 0, rx, ry);
}

void DrawEggCell(Canvas& canvas, int cell) {
  const EggPose p = EggPoseFor(cell);
  const float ox = cell * 64.f;
  const Frame f(p, ox);
  Box box{int(ox), 0, int(ox) + 64, 64};
  auto local = [&](auto sd) {
    return [&f, sd](float x, float y) {
      Point q = f.Local(x, y);
      return sd(q.x, q.y) * f.Unit();
    };
  };
  const float face = p.look > 1.5f ? 3.5f : 3.5f * p.look;  // face offset towards the look
  const float pupil = p.look > 1.5f ? 1.3f : 1.3f * p.look;

  // Feet, behind the body.
  for (int side = 0; side < 2; ++side) {
    float fx = (side ? 6.5f : -6.5f) + (side ? p.footR : p.footL) + 2.5f;
    float fy = kFeetBelow - 3 - (side ? p.footLiftR : p.footLiftL);
    canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, fx, fy, 6.2f, 4.0f); }), kInk);
    canvas.Paint(box, local([=](float u, float v) { return SdEllipse(u, v, fx, fy, 5.0f, 2.8f); }),
                 [&, fx, fy](float x, float y) {
                   Point q = f.Local(x, y);
                   return q.y < fy - 0.8f ? Rgb(255, 176, 60) : Rgb(232, 120, 30);
                 });
  }
  // Body: ink edge, then the shell lit from the upper left.
  canvas.Fill(box, local([](float u, float v) { return SdEggBody(u, v) - 1.4f; }), kInk);
  canvas.Paint(box, local(SdEggBody), [&](float x, float y) {
    Point q = f.Local(x, y);
    float light = Clamp01(0.55f - (q.x * 0.6f + q.y * 0.8f) / 26.f);
    Color c = Mix(Rgb(226, 200, 160), Rgb(255, 251, 236), light);
    float shine = SdEllipse(q.x, q.y, -6.5f, -11, 3.2f, 5.0f);
    if (shine < 0) c = Mix(c, Rgb(255, 255, 255), 0.8f);
    return c;
  });
  // Cheeks.
  for (float side : {-1.f, 1.f}) {
    float cx = face + side * 9.5f;
    canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, cx, 3.5f, 3.2f, 2.0f); }),
                Rgb(255, 150, 150), 0.7f);
  }
  // Eyes.
  for (float side : {-1.f, 1.f}) {
    float ex = face + side * 5.2f, ey = -4.5f;
    bool closed = p.eyes == Eyes::Closed || (p.eyes == Eyes::Wink && side > 0);
    if (p.eyes == Eyes::Happy || (p.eyes == Eyes::Wink && side > 0)) {
      // An upturned arc: ^
      canvas.Fill(box, local([=](float u, float v) {
                    float d = std::abs(SdCircle(u, v, ex, ey + 2.5f, 3.2f)) - 0.9f;
                    return std::max(d, v - (ey + 1.8f));
                  }),
                  kInk);
    } else if (closed) {
      canvas.Fill(box, local([=](float u, float v) {
                    float d = std::abs(SdCircle(u, v, ex, ey - 2.5f, 3.2f)) - 0.9f;
                    return std::max(d, (ey - 0.5f) - v);
                  }),
                  kInk);
    } else {
      canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, ex, ey, 3.9f, 5.0f); }), kInk);
      canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, ex, ey, 3.0f, 4.1f); }),
                  Rgb(255, 255, 255));
      float px = ex + pupil, py = ey + 0.6f + p.lookUp;
      canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, px, py, 1.9f, 2.6f); }), Rgb(20, 16, 40));
      canvas.Fill(box, local([=](float u, float v) { return SdCircle(u, v, px - 0.7f, py - 1.1f, 0.75f); }),
                  Rgb(255, 255, 255));
    }
  }
  // Mouth.
  const float mx = face, my = 4.5f;
  switch (p.mouth) {
    case Mouth::Smile:
      canvas.Fill(box, local([=](float u, float v) {
                    float d = std::abs(SdCircle(u, v, mx, my - 2.5f, 4.0f)) - 0.8f;
                    return std::max(d, (my - 1.0f) - v);
                  }),
                  kInk);
      break;
    case Mouth::Oh:
      canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, mx, my + 1, 2.3f, 2.8f); }), kInk);
      canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, mx, my + 1.6f, 1.3f, 1.5f); }),
                  Rgb(200, 60, 60));
      break;
    case Mouth::Grin:
      canvas.Fill(box, local([=](float u, float v) {
                    return std::max(SdCircle(u, v, mx, my - 1, 5.6f), (my - 1) - v);
                  }),
                  kInk);
      canvas.Fill(box, local([=](float u, float v) {
                    return std::max(SdCircle(u, v, mx, my - 1, 4.3f), (my - 0.2f) - v);
                  }),
                  Rgb(170, 40, 50));
      canvas.Fill(box, local([=](float u, float v) { return SdEllipse(u, v, mx, my + 3.2f, 2.6f, 1.4f); }),
                  Rgb(255, 120, 130));
      break;
  }
  // Sparkles around the egg, turning through four places.
  if (p.sparkle > 0) {
    for (int k = 0; k < 4; ++k) {
      float a = (k * 0.25f + p.sparkle * 0.07f) * 2 * std::numbers::pi_v<float>;
      float sx = ox + 32 + 25 * std::cos(a), sy = 30 + 20 * std::sin(a);
      float r = 2.5f + 1.8f * std::abs(std::sin(p.sparkle * 1.3f + k));
      canvas.Fill(Around(sx, sy, r, r), [=](float x, float y) {
                    float dx = std::abs(x - sx), dy = std::abs(y - sy);
                    return std::min(dx / r + dy / (r * 0.3f) - 1, dx / (r * 0.3f) + dy / r - 1) * r * 0.3f;
                  },
                  k % 2 ? Rgb(255, 250, 160) : Rgb(200, 240, 255));
    }
  }
}

}  // namespace

Bytes DrawEgg() {
  Canvas c(3840, 64);
  for (int cell = 0; cell < 59; ++cell) DrawEggCell(c, cell);
  return EncodePng(ToKeyedPalette(c));
}

}  // namespace assetgen
