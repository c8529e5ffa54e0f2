/*
 * Measures polygons for Canvas::Paint and makes repeatable noise. SdPolygon gives the distance to
 * paint by and Bounds the box to paint in, while ValueNoise blends Hash01 values from the four
 * lattice corners around a point.
 */
#include "tools/assetgen/raster/canvas.h"

namespace assetgen {

float SdPolygon(float x, float y, const std::vector<Point>& poly) {
  float best = 1e30f;
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[j];
    const Point& b = poly[i];
    float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
    float len2 = ex * ex + ey * ey;
    float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0;
    best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
    // An edge counts only when its ends lie on different sides of y, so ey is never zero here and
    // a shared corner is not counted twice.
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
  }
  return inside ? -best : best;
}

Box Bounds(const std::vector<Point>& poly, int margin) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Point& p : poly) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // The extra 1 is for the half-open box: a right edge at 10 with margin 2 gives 13, so column 12
  // is the last.
  return {int(std::floor(x0)) - margin, int(std::floor(y0)) - margin, int(std::ceil(x1)) + margin + 1,
          int(std::ceil(y1)) + margin + 1};
}

float Hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // 24 bits fit a float exactly, so the result never rounds up to 1.
  return float(h >> 8) / float(1u << 24);
}

float ValueNoise(float x, float y, std::uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  // Going through a signed integer lets cell -1 wrap, so ix + 1 gives 0 and neighbouring cells
  // share corners across zero.
  auto ix = std::uint32_t(std::int32_t(fx)), iy = std::uint32_t(std::int32_t(fy));
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

}  // namespace assetgen
