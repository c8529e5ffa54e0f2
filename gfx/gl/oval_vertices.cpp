/*
 * Picks a vertex count for a filled oval from its radii and supplies unit circle points for that
 * count, from a kept table or one at a time.
 */
#include "gfx/gl/oval_vertices.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "support/numeric.h"

int32_t OvalVertexCount(float xr, float yr) {
  int32_t n = TruncateToInt(std::fabs(double(xr)) + std::fabs(double(yr)));
  if (n < 12) n = 12;
  if (n > kMaxOvalVertices) n = kMaxOvalVertices;
  // Radii 10.5 and 7 give 17, then 16. Both limits are multiples of 4, so this cannot undercut 12.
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
