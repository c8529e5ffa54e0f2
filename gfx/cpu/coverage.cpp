#include "gfx/cpu/coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace cpu {
namespace {

// The tie rules of filled polygons, in screen terms: a pixel centre exactly on a left edge or a
// bottom edge is covered, one on a right or top edge is not. GL's window rows count upward, so
// its bottom-left convention is the screen's bottom-left too.
constexpr bool kLeftInclusive = true;
constexpr bool kTopInclusive = false;

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The first row whose centre counts as below y (the row range of an edge from y0 to y1 is
// [FirstRowFrom(y0), FirstRowFrom(y1))).
int64_t FirstRowFrom(int64_t y) { return kTopInclusive ? CeilDiv(y, kSubpixelOne) : FloorDiv(y, kSubpixelOne) + 1; }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min() / 2,
                                                  std::numeric_limits<int32_t>::max() / 2));
}

// Walks an edge down its rows: Column() is the first column c right of the crossing, the first
// with 256 c >= x (left edges inclusive) or 256 c > x, kept exact as a quotient and remainder.
struct EdgeStepper {
  int64_t q = 0, rem = 0, den = 1, stepQ = 0, stepRem = 0;
  // x(Y) = (top.x * dy + (Y - top.y) * dx) / dy in subpixels; column c covers from 256 c.
  // `stepping` false when only the first row is wanted: the step costs a second division.
  void Start(const FixedPoint& top, const FixedPoint& bot, int64_t firstRow, bool stepping = true) {
    const int64_t dx = int64_t(bot.x) - top.x, dy = int64_t(bot.y) - top.y;
    den = dy * kSubpixelOne;
    const int64_t num = top.x * dy + (firstRow * kSubpixelOne - top.y) * dx;
    q = FloorDiv(num, den);
    rem = num - q * den;
    if (!stepping) return;
    const int64_t step = dx * kSubpixelOne;
    stepQ = FloorDiv(step, den);
    stepRem = step - stepQ * den;
  }
  int64_t Column() const { return q + (kLeftInclusive ? (rem > 0 ? 1 : 0) : 1); }
  void Next() {
    q += stepQ;
    rem += stepRem;
    if (rem >= den) {
      rem -= den;
      ++q;
    }
  }
};

// Twice the signed area, as a fan around the first vertex. Snapped coordinates stay within
// 2^28 subpixels, so each term fits in 2^59; a convex polygon's terms share one sign and add up
// to at most twice its bounding box, so the sum fits too (a fan's triangles have three vertices).
int64_t TwiceArea(std::span<const FixedPoint> v) {
  int64_t sum = 0;
  const FixedPoint& o = v[0];
  for (size_t i = 1; i + 1 < v.size(); ++i)
    sum += (int64_t(v[i].x) - o.x) * (int64_t(v[i + 1].y) - o.y) - (int64_t(v[i + 1].x) - o.x) * (int64_t(v[i].y) - o.y);
  return sum;
}

}  // namespace

PolygonExtent MeasurePolygon(std::span<const FixedPoint> v) {
  PolygonExtent e;
  if (v.size() < 3) return e;
  e.ymin = e.ymax = v[0].y;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i].y < e.ymin) {
      e.ymin = v[i].y;
      e.top = static_cast<uint32_t>(i);
    }
    if (v[i].y > e.ymax) {
      e.ymax = v[i].y;
      e.bottom = static_cast<uint32_t>(i);
    }
  }
  e.firstRow = Clamp32(FirstRowFrom(e.ymin));
  e.endRow = Clamp32(FirstRowFrom(e.ymax));
  const int64_t area = TwiceArea(v);
  e.clockwise = area > 0;
  e.empty = area == 0 || e.firstRow >= e.endRow;
  return e;
}

void FillConvexPolygon(std::span<const FixedPoint> v, const PixelRect& clip, std::span<int32_t> scratch,
                       SpanSink& sink) {
  FillConvexPolygon(v, MeasurePolygon(v), clip, scratch, sink);
}

namespace {

// One side of a convex outline: the vertices from the highest to the lowest, going forward or
// backward round the polygon, their y never decreasing. Edge j runs from vertex j to j + 1 and
// covers the rows [Row(j), Row(j + 1)).
struct Chain {
  std::span<const FixedPoint> v;
  size_t top, length;  // vertices top .. top +/- length
  bool forward;

  static Chain Of(std::span<const FixedPoint> v, const PolygonExtent& e, bool forward) {
    const size_t n = v.size();
    return {v, e.top, forward ? (e.bottom + n - e.top) % n : (e.top + n - e.bottom) % n, forward};
  }
  const FixedPoint& At(size_t j) const {  // j <= length < v.size()
    const size_t n = v.size();
    if (forward) return v[top + j >= n ? top + j - n : top + j];
    return v[j <= top ? top - j : top + n - j];
  }
  int64_t Row(size_t j) const { return FirstRowFrom(At(j).y); }
  // The first edge from `j` on that ends below `row`.
  size_t FirstEdgeBelow(int64_t row, size_t j) const {
    while (j < length && Row(j + 1) <= row) ++j;
    return j;
  }

  // Sets bound[r - rowStart] for every row r in [rowStart, rowEnd) the chain covers, from edge
  // `j` on (one at or above rowStart).
  void Bound(int64_t rowStart, int64_t rowEnd, size_t j, bool isRight, int32_t* bound) const {
    for (j = FirstEdgeBelow(rowStart, j); j < length; ++j) {
      const FixedPoint& top = At(j);
      const FixedPoint& bot = At(j + 1);
      const int64_t rowTop = FirstRowFrom(top.y);
      if (rowTop >= rowEnd) return;
      const int64_t r0 = std::max(rowTop, rowStart);
      const int64_t r1 = std::min(FirstRowFrom(bot.y), rowEnd);
      if (r0 >= r1) continue;
      EdgeStepper e;
      e.Start(top, bot, r0, r1 - r0 > 1);
      int32_t* out = bound + (r0 - rowStart);
      for (int64_t r = r0; r < r1; ++r, ++out, e.Next()) {
        const int32_t c = Clamp32(e.Column());
        *out = isRight ? std::min(*out, c) : std::max(*out, c);
      }
    }
  }
};

// The first checkpoint row of a polygon: the first multiple of `step` below its first row.
int64_t FirstCheckpointRow(const PolygonExtent& e, int32_t step) { return (FloorDiv(e.firstRow, step) + 1) * step; }

}  // namespace

void AddChainCheckpoints(std::span<const FixedPoint> v, const PolygonExtent& e, int32_t step,
                         std::vector<uint32_t>& out) {
  if (v.size() < 3 || e.empty || step <= 0) return;
  const int64_t first = FirstCheckpointRow(e, step);
  if (first >= e.endRow) return;
  const size_t base = out.size();
  const size_t count = static_cast<size_t>((e.endRow - 1 - first) / step + 1);
  out.resize(base + 2 * count);
  for (int side = 0; side < 2; ++side) {
    const Chain chain = Chain::Of(v, e, side == 0);
    size_t j = 0;
    for (size_t k = 0; k < count; ++k) {
      j = chain.FirstEdgeBelow(first + static_cast<int64_t>(k) * step, j);
      out[base + 2 * k + side] = static_cast<uint32_t>(j);
    }
  }
}

void FillConvexPolygon(std::span<const FixedPoint> v, const PolygonExtent& extent, const PixelRect& clip,
                       std::span<int32_t> scratch, SpanSink& sink, std::span<const uint32_t> checkpoints,
                       int32_t step) {
  const size_t n = v.size();
  if (n < 3 || extent.empty || clip.Empty()) return;
  const int64_t rowStart = std::max<int64_t>(extent.firstRow, clip.y0);
  const int64_t rowEnd = std::min<int64_t>(extent.endRow, clip.y1);
  if (rowStart >= rowEnd) return;
  const size_t rows = static_cast<size_t>(rowEnd - rowStart);
  if (scratch.size() < 2 * rows) return;  // the caller sizes it for its clip
  int32_t* left = scratch.data();
  int32_t* right = scratch.data() + rows;
  std::fill(left, left + rows, std::numeric_limits<int32_t>::min());
  std::fill(right, right + rows, std::numeric_limits<int32_t>::max());

  // Where each side is at the last checkpoint at or above the first row wanted.
  size_t startForward = 0, startBackward = 0;
  if (step > 0 && !checkpoints.empty()) {
    const int64_t k = (FloorDiv(rowStart, step) * step - FirstCheckpointRow(extent, step)) / step;
    if (k >= 0) {
      const size_t i = 2 * std::min(static_cast<size_t>(k), checkpoints.size() / 2 - 1);
      startForward = checkpoints[i];
      startBackward = checkpoints[i + 1];
    }
  }
  // Going forward from the top the outline runs down; on screen (y down) a polygon of positive
  // area runs clockwise, so that chain bounds it on the right.
  const bool cw = extent.clockwise;
  Chain::Of(v, extent, true).Bound(rowStart, rowEnd, startForward, cw, cw ? right : left);
  Chain::Of(v, extent, false).Bound(rowStart, rowEnd, startBackward, !cw, cw ? left : right);

  for (size_t i = 0; i < rows; ++i) {
    const int32_t x0 = std::max(left[i], clip.x0), x1 = std::min(right[i], clip.x1);
    if (x0 < x1) sink.Span(static_cast<int32_t>(rowStart + static_cast<int64_t>(i)), x0, x1);
  }
}

void FillPolygonFan(std::span<const FixedPoint> v, const PixelRect& clip, std::span<int32_t> scratch,
                    SpanSink& sink) {
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    const FixedPoint triangle[3] = {v[0], v[i], v[i + 1]};
    FillConvexPolygon(triangle, clip, scratch, sink);
  }
}

namespace {

// One pixel's diamond: |x - cx| + |y - cy| < 1/2, the pixel holding p.
bool InOwnDiamond(const FixedPoint& p, int64_t& column, int64_t& row) {
  column = FloorDiv(p.x + kSubpixelOne / 2, kSubpixelOne);
  row = FloorDiv(p.y + kSubpixelOne / 2, kSubpixelOne);
  return std::llabs(p.x - column * kSubpixelOne) + std::llabs(p.y - row * kSubpixelOne) < kSubpixelOne / 2;
}

// Joins the pixels of an x-major line into spans, row by row: pixel (column, row), the column
// mirrored back when the line runs in the negative direction.
struct LineEmitter {
  SpanSink& sink;
  const PixelRect& clip;
  bool mirrored;
  int32_t runRow = 0, runX0 = 0, runX1 = 0;
  bool open = false;

  void Pixel(int64_t column, int64_t row) {
    const int64_t x = mirrored ? -column : column;
    if (x < clip.x0 || x >= clip.x1 || row < clip.y0 || row >= clip.y1) return;
    const int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(row);
    if (open && yi == runRow && xi == runX1) {
      runX1 = xi + 1;
      return;
    }
    if (open && yi == runRow && xi + 1 == runX0) {
      runX0 = xi;
      return;
    }
    Flush();
    open = true;
    runRow = yi;
    runX0 = xi;
    runX1 = xi + 1;
  }
  void Flush() {
    if (open) sink.Span(runRow, runX0, runX1);
    open = false;
  }
};

}  // namespace

void DrawThinLine(FixedPoint a, FixedPoint b, const PixelRect& clip, SpanSink& sink) {
  if (clip.Empty() || (a.x == b.x && a.y == b.y)) return;
  const bool swapped = std::llabs(b.y - a.y) > std::llabs(b.x - a.x);
  if (swapped) {
    std::swap(a.x, a.y);
    std::swap(b.x, b.y);
  }
  const bool mirrored = b.x < a.x;
  if (mirrored) {
    a.x = -a.x;
    b.x = -b.x;
  }
  // Now the line runs along +x with |slope| <= 1: one pixel per column it crosses.
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  int64_t ca = 0, ra = 0, cb = 0, rb = 0;
  const bool startInside = InOwnDiamond(a, ca, ra);
  const bool endInside = InOwnDiamond(b, cb, rb);
  const int64_t first = startInside ? ca : CeilDiv(a.x, kSubpixelOne);
  const int64_t end = endInside ? cb : FloorDiv(b.x, kSubpixelOne) + 1;

  // Only the columns whose pixels can lie inside the clip are walked.
  int64_t lo = swapped ? clip.y0 : clip.x0, hi = swapped ? clip.y1 : clip.x1;
  if (mirrored) std::tie(lo, hi) = std::pair(1 - hi, 1 - lo);
  lo = std::max(lo, first);
  hi = std::min(hi, end);
  if (lo >= hi) return;
  // The row at column c: y at the column's centre, rounded to the nearest row centre (a tie goes
  // down); the start pixel's own row where the line starts inside its diamond (the same row).
  const int64_t den = dx * kSubpixelOne;
  const auto numerator = [&](int64_t c) { return a.y * dx + (c * kSubpixelOne - a.x) * dy + dx * (kSubpixelOne / 2); };
  if (!swapped) {
    // Rows change monotonically along an x-major line: walk only the columns whose rows lie in
    // the clip, so a band pays for its own part of a long line.
    const auto rowAt = [&](int64_t c) { return startInside && c == ca ? ra : FloorDiv(numerator(c), den); };
    const auto firstColumn = [&](auto&& past) {  // the first column in [lo, hi) whose row is `past`
      int64_t l = lo, h = hi;
      while (l < h) {
        const int64_t m = l + (h - l) / 2;
        if (past(rowAt(m))) h = m;
        else l = m + 1;
      }
      return l;
    };
    const int64_t y0 = clip.y0, y1 = clip.y1;
    const int64_t newLo = dy >= 0 ? firstColumn([&](int64_t r) { return r >= y0; })
                                  : firstColumn([&](int64_t r) { return r < y1; });
    const int64_t newHi = dy >= 0 ? firstColumn([&](int64_t r) { return r >= y1; })
                                  : firstColumn([&](int64_t r) { return r < y0; });
    lo = newLo;
    hi = newHi;
    if (lo >= hi) return;
  }
  // Step the row's quotient and remainder column by column instead of dividing for each.
  const int64_t num = numerator(lo), step = dy * kSubpixelOne;
  int64_t q = FloorDiv(num, den), rem = num - q * den;
  const int64_t stepQ = FloorDiv(step, den), stepRem = step - stepQ * den;
  const auto nextColumn = [&] {
    q += stepQ;
    rem += stepRem;
    if (rem >= den) {
      rem -= den;
      ++q;
    }
  };
  if (swapped) {
    // A y-major line lights one pixel a row, so no two of its pixels join into one span; the
    // rows walked are the clip's already.
    const int64_t toRow = mirrored ? -1 : 1;
    for (int64_t c = lo; c < hi; ++c) {
      const int64_t x = startInside && c == ca ? ra : q;
      if (x >= clip.x0 && x < clip.x1)
        sink.Span(static_cast<int32_t>(c * toRow), static_cast<int32_t>(x), static_cast<int32_t>(x) + 1);
      nextColumn();
    }
    return;
  }
  LineEmitter out{sink, clip, mirrored};
  for (int64_t c = lo; c < hi; ++c) {
    out.Pixel(c, startInside && c == ca ? ra : q);
    nextColumn();
  }
  out.Flush();
}

void DrawPoint(FixedPoint p, const PixelRect& clip, SpanSink& sink) {
  // GL lights the pixel (floor(x), floor(y)) of the snapped window position, rows counted
  // upward: a point on a pixel's left edge lights that pixel, one on its bottom edge too.
  const int64_t c = FloorDiv(p.x + kSubpixelOne / 2, kSubpixelOne);
  const int64_t r = CeilDiv(p.y - kSubpixelOne / 2, kSubpixelOne);
  if (c < clip.x0 || c >= clip.x1 || r < clip.y0 || r >= clip.y1) return;
  sink.Span(static_cast<int32_t>(r), static_cast<int32_t>(c), static_cast<int32_t>(c) + 1);
}

bool MeasureConvexPolygon(std::span<const FixedPoint> v, PolygonExtent& e) {
  const size_t n = v.size();
  if (n <= 3) {
    e = MeasurePolygon(v);
    return true;
  }
  int sign = 0, yTurns = 0, lastDy = 0, firstDy = 0;
  bool turnsBack = false;
  int32_t ymin = v[0].y, ymax = v[0].y;
  uint32_t top = 0, bottom = 0;
  // Twice the area as the sum over the edges, in wrapping arithmetic: the partial sums may leave
  // 64 bits, the total (below 2^60) is exact, and equals the fan's.
  uint64_t area = 0;
  // The turn from each edge of some length to the next: a repeated vertex (an edge of no
  // length) turns nowhere, so it must not hide the turn between the edges on either side of it.
  int64_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;
  bool anyEdge = false;
  const auto turn = [&](int64_t x, int64_t y) {
    const int64_t cross = lastX * y - lastY * x;
    if (cross != 0) {
      const int s = cross > 0 ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
    } else if (lastX * x + lastY * y < 0) {
      turnsBack = true;
    }
    return true;
  };
  for (size_t i = 0; i < n; ++i) {
    const FixedPoint& a = v[i];
    const FixedPoint& b = v[i + 1 < n ? i + 1 : 0];
    const int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
    if (ex != 0 || ey != 0) {
      if (!anyEdge) {
        firstX = ex;
        firstY = ey;
        anyEdge = true;
      } else if (!turn(ex, ey)) {
        return false;
      }
      lastX = ex;
      lastY = ey;
    }
    const int dy = ey > 0 ? 1 : (ey < 0 ? -1 : 0);
    if (dy != 0) {
      if (lastDy != 0 && dy != lastDy) ++yTurns;
      if (firstDy == 0) firstDy = dy;
      lastDy = dy;
    }
    if (a.y < ymin) {
      ymin = a.y;
      top = static_cast<uint32_t>(i);
    }
    if (a.y > ymax) {
      ymax = a.y;
      bottom = static_cast<uint32_t>(i);
    }
    area += uint64_t(int64_t(a.x)) * uint64_t(int64_t(b.y)) - uint64_t(int64_t(b.x)) * uint64_t(int64_t(a.y));
  }
  if (anyEdge && !turn(firstX, firstY)) return false;
  if (lastDy != 0 && firstDy != 0 && lastDy != firstDy) ++yTurns;
  // Turning one way only, an outline whose direction goes up and down more than once each goes
  // round more than once. Without any turn its vertices lie on one line.
  if (sign != 0 && (turnsBack || yTurns > 2)) return false;
  e = PolygonExtent{};
  e.ymin = ymin;
  e.ymax = ymax;
  e.top = top;
  e.bottom = bottom;
  e.firstRow = Clamp32(FirstRowFrom(e.ymin));
  e.endRow = Clamp32(FirstRowFrom(e.ymax));
  const int64_t twiceArea = static_cast<int64_t>(area);
  e.clockwise = twiceArea > 0;
  e.empty = twiceArea == 0 || e.firstRow >= e.endRow;
  return true;
}

}  // namespace cpu
