#pragma once
// The vertices of a filled oval: how many, and the unit circle they are placed on.
#include <cstdint>
#include <span>

// trunc(|xr| + |yr|), at least 12, rounded down to a multiple of 4; xr and yr are the radii.
// At most kMaxOvalVertices: an oval far larger than any display would otherwise ask for
// billions of vertices (hours of work, gigabytes); at that count each edge of one that size is
// still shorter than its radius / 10,000.
inline constexpr int32_t kMaxOvalVertices = 1 << 16;
int32_t OvalVertexCount(float xr, float yr);

struct UnitCirclePoint {
  double cos, sin;  // of i * 360 / n degrees, exactly as CosDegrees and SinDegrees give them
};

// The n points of the unit circle, made once per n and kept for the life of the process.
// Empty for n above kMaxCachedOvalVertices (such ovals compute their points as they go).
inline constexpr int32_t kMaxCachedOvalVertices = 2048;
std::span<const UnitCirclePoint> UnitCircle(int32_t n);
// The point i of n without the cache.
UnitCirclePoint UnitCirclePointAt(int32_t i, int32_t n);
