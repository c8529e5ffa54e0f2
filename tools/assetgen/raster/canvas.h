#pragma once
// A float picture with premultiplied alpha, painted with shapes given as signed distance functions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0..1
};

inline Color Rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
inline Color Mix(const Color& x, const Color& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Color Scale(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

struct Box {
  int x0, y0, x1, y1;  // half-open pixel range
};

class Canvas {
 public:
  Canvas(int width, int height) : w_(width), h_(height), px_(std::size_t(width) * height, Color{0, 0, 0, 0}) {}
  int Width() const { return w_; }
  int Height() const { return h_; }
  // Premultiplied pixel.
  Color& At(int x, int y) { return px_[std::size_t(y) * w_ + x]; }
  const Color& At(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
  Box Whole() const { return {0, 0, w_, h_}; }

  // Paints `shade` where dist < 0, antialiased over one pixel. Both are called with the pixel centre.
  template <class Dist, class Shade>
  void Paint(Box box, Dist dist, Shade shade, float opacity = 1) {
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, w_);
    box.y1 = std::min(box.y1, h_);
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float cov = Clamp01(0.5f - float(dist(px, py))) * opacity;
        if (cov <= 0) continue;
        Color c = shade(px, py);
        float a = Clamp01(c.a) * cov;
        Color& d = At(x, y);
        d.r = c.r * a + d.r * (1 - a);
        d.g = c.g * a + d.g * (1 - a);
        d.b = c.b * a + d.b * (1 - a);
        d.a = a + d.a * (1 - a);
      }
  }
  template <class Dist>
  void Fill(Box box, Dist dist, Color c, float opacity = 1) {
    Paint(box, dist, [&](float, float) { return c; }, opacity);
  }
  // Straight color of a pixel (black where fully transparent).
  Color Straight(int x, int y) const {
    const Color& p = At(x, y);
    if (p.a <= 0) return {0, 0, 0, 0};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
  }

 private:
  int w_, h_;
  std::vector<Color> px_;
};

// Signed distances in pixels, negative inside.
inline float SdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
inline float SdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  float k = std::hypot(dx, dy);
  // First-order distance: the implicit value over its gradient length.
  float gx = dx / rx, gy = dy / ry;
  float g = std::hypot(gx, gy);
  if (g < 1e-6f) return -std::min(rx, ry);
  return (k - 1) * k / g;
}
inline float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
  return std::hypot(px - dx * t, py - dy * t) - r;
}
inline float SdBox(float x, float y, float cx, float cy, float hw, float hh, float round = 0) {
  float qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - round;
}
struct Point {
  float x, y;
};
// Distance to a closed polygon (even-odd inside test).
float SdPolygon(float x, float y, const std::vector<Point>& poly);
Box Bounds(const std::vector<Point>& poly, int margin = 2);
inline Box Around(float cx, float cy, float rx, float ry) {
  return {int(std::floor(cx - rx)) - 2, int(std::floor(cy - ry)) - 2, int(std::ceil(cx + rx)) + 3,
          int(std::ceil(cy + ry)) + 3};
}

// Deterministic hash noise in [0, 1).
float Hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
// Smooth value noise in [0, 1) over a unit lattice.
float ValueNoise(float x, float y, std::uint32_t seed);

}  // namespace assetgen
