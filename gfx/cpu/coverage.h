#pragma once
// Which pixels a primitive covers, by the same rules as OpenGL's rasterisation on a frame of
// whole pixels: window coordinates snapped to 1/256 pixel, a pixel covered when its centre is
// inside, ties on an edge settled by the bottom-left rule, 1-pixel lines by the diamond-exit rule.
// Coordinates here are screen coordinates (y down) in 1/256 pixel with the centre of pixel
// (c, r) at (256 c, 256 r). Each function reports covered pixels as runs of one row,
// span(row, x0, x1) for columns x0 <= c < x1, clipped to `clip`, rows in increasing order.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace cpu {

inline constexpr int32_t kSubpixelBits = 8;
inline constexpr int64_t kSubpixelOne = 1 << kSubpixelBits;

// A snapped point. Snapped coordinates lie within 2^28 subpixels of the origin, so 32 bits hold
// them (a frame's vertices take half the memory); arithmetic on them is done in 64 bits.
struct FixedPoint {
  int32_t x = 0, y = 0;
  constexpr FixedPoint() = default;
  constexpr FixedPoint(int64_t px, int64_t py) : x(static_cast<int32_t>(px)), y(static_cast<int32_t>(py)) {}
};

// Half-open rectangle of pixels.
struct PixelRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Receives the runs of one primitive.
class SpanSink {
 public:
  virtual void Span(int32_t row, int32_t x0, int32_t x1) = 0;

 protected:
  ~SpanSink() = default;
};

// Snaps a window coordinate (pixel edges at whole numbers) to the grid, centre-relative, as the
// rasteriser does: round((w - 0.5) * 256) in 32-bit float. False for a value that is not finite
// or lies beyond the guard band (such primitives are clipped before snapping).
inline bool SnapCoordinate(float window, int64_t& fixed) {
  constexpr float kGuardPixels = float(1 << 20);  // beyond it primitives are clipped first
  if (!(window >= -kGuardPixels && window <= kGuardPixels)) return false;  // NaN too
  const float scaled = (window - 0.5f) * float(kSubpixelOne);
#if defined(__SSE__)
  fixed = _mm_cvtss_si32(_mm_set_ss(scaled));  // to nearest, ties to even, as lrintf; |scaled| < 2^29
#else
  fixed = std::lrintf(scaled);
#endif
  return true;
}

// What filling a polygon needs to know of it as a whole, worked out once when it is recorded.
struct PolygonExtent {
  int64_t ymin = 0, ymax = 0;  // subpixels
  int32_t firstRow = 0, endRow = 0;  // the rows whose centres it may cover: [firstRow, endRow)
  uint32_t top = 0, bottom = 0;  // indices of a highest and a lowest vertex
  bool clockwise = false;  // on screen (y down); a zero-area polygon covers nothing
  bool empty = true;
};
PolygonExtent MeasurePolygon(std::span<const FixedPoint> v);

// A convex polygon (either winding; a zero-area one covers nothing). Its outline is walked as
// the two chains that run down from its highest vertex to its lowest, starting at the first edge
// that reaches `clip`, so a band through a polygon of many vertices costs what its own rows
// cost. `scratch` holds two entries per row of `clip` and is reused between calls.
// `checkpoints` (from AddChainCheckpoints with the same `step`) lets a clip that starts below the
// polygon's top find its first edges at once instead of walking down to them.
void FillConvexPolygon(std::span<const FixedPoint> v, const PolygonExtent& extent, const PixelRect& clip,
                       std::span<int32_t> scratch, SpanSink& sink, std::span<const uint32_t> checkpoints = {},
                       int32_t step = 0);
// Appends, for every row that is a multiple of `step` inside the polygon, the edge of each side
// that crosses it: two entries per such row, worked out while its vertices are still in cache.
void AddChainCheckpoints(std::span<const FixedPoint> v, const PolygonExtent& extent, int32_t step,
                         std::vector<uint32_t>& out);
void FillConvexPolygon(std::span<const FixedPoint> v, const PixelRect& clip, std::span<int32_t> scratch,
                       SpanSink& sink);
// Any polygon, as OpenGL draws it: a fan of triangles around the first vertex, each on its own
// (so where a non-convex polygon's triangles overlap, the overlap is covered twice).
void FillPolygonFan(std::span<const FixedPoint> v, const PixelRect& clip, std::span<int32_t> scratch,
                    SpanSink& sink);
// True when the polygon is convex and simple, so that one fill covers what its fan would, and
// then `extent` is MeasurePolygon's, found in the same pass over the vertices. Convex means: the
// outline, with repeated vertices passed over, turns one way only, never turns back along itself,
// and goes round once (its direction goes up and down once each). Straight-on vertices are
// allowed; so is a polygon whose vertices all lie on one line (it covers nothing either way).
// Coordinates must lie within 2^28 subpixels of the origin, as snapped ones do.
bool MeasureConvexPolygon(std::span<const FixedPoint> v, PolygonExtent& extent);

// A 1-pixel line from a to b by the diamond-exit rule: the pixel whose diamond holds b is left
// out unless the line leaves it, so joined segments never cover a pixel twice.
void DrawThinLine(FixedPoint a, FixedPoint b, const PixelRect& clip, SpanSink& sink);
// A point of size 1: the pixel holding it; one on a pixel edge goes to the pixel right of the
// edge and the one above it.
void DrawPoint(FixedPoint p, const PixelRect& clip, SpanSink& sink);

}  // namespace cpu
