#include "gfx/geometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "support/numeric.h"

int32_t OvalVertexCount(float xr, float yr) {
  int32_t n = TruncateToInt(std::fabs(double(xr)) + std::fabs(double(yr)));
  if (n < 12) n = 12;
  if (n > kMaxOvalVertices) n = kMaxOvalVertices;
  return n & ~3;
}

UnitCirclePoint UnitCirclePointAt(int32_t i, int32_t n) {
  const double theta = double(i) * 360.0 / double(n);
  return {CosDegrees(theta), SinDegrees(theta)};
}

std::span<const UnitCirclePoint> UnitCircle(int32_t n) {
  if (n <= 0 || n > kMaxCachedOvalVertices) return {};
  // Nodes of the map never move, and neither do the vectors' elements once made.
  static std::unordered_map<int32_t, std::vector<UnitCirclePoint>> tables;
  auto [it, made] = tables.try_emplace(n);
  if (made) {
    it->second.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) it->second.push_back(UnitCirclePointAt(i, n));
  }
  return it->second;
}

void MapOval(const DrawTransform& m, float x0, float y0, float x1, float y1, float tx, float ty,
             std::vector<DevicePoint>& out) {
  const float xr = (x1 - x0) * 0.5f;
  const float yr = (y1 - y0) * 0.5f;
  const int32_t n = OvalVertexCount(xr, yr);
  const float cx = x0 + xr, cy = y0 + yr;
  out.resize(static_cast<size_t>(n));
  // The local point stays in double: it is rounded once, after the transform.
  const auto place = [&](const UnitCirclePoint& p) { return m.Map(cx + p.cos * xr, cy - p.sin * yr, tx, ty); };
  // One plain loop over the cached circle, which the compiler can keep in registers.
  if (const auto circle = UnitCircle(n); !circle.empty()) {
    for (size_t i = 0; i < circle.size(); ++i) out[i] = place(circle[i]);
  } else {
    for (int32_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = place(UnitCirclePointAt(i, n));
  }
}

TexturedQuad TextureSource(const DeviceQuad& quad, float sx, float sy, float sw, float sh, float uscale,
                           float vscale) {
  const float s0 = sx * uscale, t0 = sy * vscale;
  const float s1 = (sx + sw) * uscale, t1 = (sy + sh) * vscale;
  return {TexturedVertex{quad[0], s0, t0}, TexturedVertex{quad[1], s1, t0}, TexturedVertex{quad[2], s1, t1},
          TexturedVertex{quad[3], s0, t1}};
}

uint8_t ColorByte(int32_t channel) { return static_cast<uint8_t>(std::clamp(channel, 0, 255)); }

uint8_t AlphaByte(float alpha) {
  // NaN clamps to 0 (std::clamp would pass it through, and converting NaN is undefined).
  const double a = std::isnan(alpha) ? 0.0 : std::clamp(double(alpha), 0.0, 1.0);
  return static_cast<uint8_t>(TruncateToInt(a * 255.0));
}
