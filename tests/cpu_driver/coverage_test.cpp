// The CPU driver's coverage rules on their own: triangles that share an edge cover every pixel
// once, a convex polygon covers what its fan of triangles covers, a line cut into pieces covers
// what the whole line does; and however the frame is cut into bands the picture is the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include "gfx/cpu/coverage.h"
#include "gfx/cpu/cpu_render2d_driver.h"
#include "gfx/render2d.h"
#include "gfx/image.h"
#include "gfx/pixmap.h"
#include "render2d/offscreen_drawing.h"

namespace {

using cpu::FixedPoint;
using cpu::PixelRect;

constexpr int kSize = 64;

// Counts how often each pixel of a kSize x kSize frame is covered.
class CountingSink : public cpu::SpanSink {
 public:
  std::vector<int> counts = std::vector<int>(kSize * kSize, 0);
  void Span(int32_t row, int32_t x0, int32_t x1) override {
    for (int32_t x = x0; x < x1; ++x) ++counts[row * kSize + x];
  }
};

const PixelRect kFrame{0, 0, kSize, kSize};

// Convexity from its definition, apart from the one-pass rule it checks: a polygon is convex
// when no three of its vertices, taken in the polygon's order, contradict one orientation: for
// every i < j < k, (v[j] - v[i]) x (v[k] - v[i]) is zero or has the sign all the others share.
// Three vertices on one line (a repeated vertex, a vertex along an edge) contradict nothing, so a
// polygon whose vertices all lie on one line is convex: it has no area, and fills to nothing
// whichever way it is filled. Otherwise the definition leaves exactly the outlines that go round
// one convex region once: a vertex behind an edge, a spike, an outline that turns back along
// itself or goes round twice all give two triples of opposite signs.
// Coordinates lie within 2^28 subpixels, so each product stays below 2^58.
bool IsConvex(std::span<const FixedPoint> v) {
  int sign = 0;
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j) {
      const int64_t ax = int64_t(v[j].x) - v[i].x, ay = int64_t(v[j].y) - v[i].y;
      for (size_t k = j + 1; k < v.size(); ++k) {
        const int64_t cross = ax * (int64_t(v[k].y) - v[i].y) - ay * (int64_t(v[k].x) - v[i].x);
        if (cross == 0) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
      }
    }
  return true;
}

FixedPoint RandomPoint(std::mt19937& rng, bool onGrid) {
  std::uniform_int_distribution<int64_t> d(-4 * 256, (kSize + 4) * 256);
  FixedPoint p{d(rng), d(rng)};
  // Half the time on pixel centres or edges, where the tie rules decide.
  if (onGrid) p = {p.x / 128 * 128, p.y / 128 * 128};
  return p;
}

TEST(Coverage, TrianglesSharingEdgesCoverEveryPixelOnceAndMatchTheConvexFillWholeOrInBands) {
  std::mt19937 rng(7);
  std::vector<int32_t> scratch(2 * kSize);
  for (int trial = 0; trial < 400; ++trial) {
    // A convex polygon: points on an ellipse, in order, some on the grid.
    const int n = 3 + trial % 9;
    std::vector<FixedPoint> v;
    const double cx = 32 * 256, cy = 32 * 256, rx = (10 + trial % 30) * 256, ry = (8 + trial % 25) * 256;
    for (int i = 0; i < n; ++i) {
      const double a = (trial % 2 ? 1 : -1) * 2 * M_PI * i / n + trial;
      FixedPoint p{int64_t(cx + rx * std::cos(a)), int64_t(cy + ry * std::sin(a))};
      if (trial % 3 == 0) p = {p.x / 128 * 128, p.y / 128 * 128};
      v.push_back(p);
    }
    ASSERT_TRUE(IsConvex(v)) << "trial " << trial;
    CountingSink fan, whole, banded;
    cpu::FillPolygonFan(v, kFrame, scratch, fan);
    cpu::FillConvexPolygon(v, kFrame, scratch, whole);
    // Band by band, bands of 1 to 9 rows starting anywhere, each finding its first edges from
    // checkpoints every `step` rows (or without them).
    const int32_t step = 1 + trial % 7;
    const cpu::PolygonExtent extent = cpu::MeasurePolygon(v);
    std::vector<uint32_t> checkpoints;
    if (trial % 5 != 0) cpu::AddChainCheckpoints(v, extent, step, checkpoints);
    for (int32_t y0 = 0, h = 1; y0 < kSize; y0 += h, h = 1 + (y0 + trial) % 9)
      cpu::FillConvexPolygon(v, extent, {0, y0, kSize, std::min(kSize, y0 + h)}, scratch, banded, checkpoints, step);
    for (int i = 0; i < kSize * kSize; ++i) {
      ASSERT_LE(fan.counts[i], 1) << "trial " << trial << " pixel " << i % kSize << "," << i / kSize;
      ASSERT_EQ(fan.counts[i], whole.counts[i]) << "trial " << trial << " pixel " << i % kSize << "," << i / kSize;
      ASSERT_EQ(whole.counts[i], banded.counts[i]) << "trial " << trial << " pixel " << i % kSize << "," << i / kSize;
    }
  }
}

TEST(Coverage, MeasuringAConvexPolygonInOnePassAgreesWithTheCheckAndTheMeasureApart) {
  // Ellipse outlines (convex, many vertices, some far out near the snapping limit of 2^28
  // subpixels, where the area's partial sums leave 64 bits) and random outlines (mostly not).
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> unit(0, 1);
  int convex = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 3 + static_cast<int>(unit(rng) * (trial % 3 == 0 ? 300 : 9));
    const double reach = trial % 4 == 0 ? 2.6e8 : 2e4;
    const double cx = (unit(rng) - 0.5) * reach * 0.05, cy = (unit(rng) - 0.5) * reach * 0.05;
    const double rx = 1 + unit(rng) * reach * 0.9, ry = 1 + unit(rng) * reach * 0.9;
    std::vector<FixedPoint> v;
    for (int i = 0; i < n; ++i) {
      const double a = (trial % 2 ? 1 : -1) * 2 * M_PI * i / n;
      if (trial % 5 == 4) v.push_back({int64_t(cx + rx * (unit(rng) - 0.5)), int64_t(cy + ry * (unit(rng) - 0.5))});
      else v.push_back({int64_t(cx + rx * std::cos(a)), int64_t(cy + ry * std::sin(a))});
    }
    cpu::PolygonExtent e;
    const bool isConvex = IsConvex(v);
    ASSERT_EQ(cpu::MeasureConvexPolygon(v, e), isConvex) << "trial " << trial;
    if (!isConvex) continue;
    ++convex;
    const cpu::PolygonExtent m = cpu::MeasurePolygon(v);
    ASSERT_TRUE(e.ymin == m.ymin && e.ymax == m.ymax && e.firstRow == m.firstRow && e.endRow == m.endRow &&
                e.top == m.top && e.bottom == m.bottom && e.clockwise == m.clockwise && e.empty == m.empty)
        << "trial " << trial;
  }
  EXPECT_GT(convex, 1500);
}

TEST(Coverage, DegenerateOutlinesAreConvexExactlyWhenTheDefinitionSaysAndThenFillAsTheirFan) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 2>> pixels;  // vertices in whole pixels
    bool convex;
  };
  // A pentagram: the corners of a pentagon taken every second one.
  std::vector<std::array<int, 2>> star;
  for (int i = 0; i < 5; ++i) {
    const double a = 2 * M_PI * ((2 * i) % 5) / 5;
    star.push_back({int(std::lround(32 + 20 * std::cos(a))), int(std::lround(32 + 20 * std::sin(a)))});
  }
  const std::vector<Case> cases = {
      {"square", {{8, 8}, {40, 8}, {40, 40}, {8, 40}}, true},
      {"square with a repeated corner", {{8, 8}, {40, 8}, {40, 8}, {40, 40}, {8, 40}}, true},
      {"square with a vertex along an edge", {{8, 8}, {24, 8}, {40, 8}, {40, 40}, {8, 40}}, true},
      {"every vertex repeated", {{8, 8}, {8, 8}, {40, 8}, {40, 8}, {40, 40}, {40, 40}}, true},
      {"all at one point", {{20, 20}, {20, 20}, {20, 20}, {20, 20}}, true},
      {"back and forth along a slanted line", {{8, 8}, {24, 24}, {16, 16}, {40, 40}}, true},
      {"dart", {{8, 8}, {48, 48}, {24, 40}, {20, 28}}, false},
      {"dart with its inward corner repeated", {{8, 8}, {48, 48}, {24, 40}, {20, 28}, {20, 28}}, false},
      {"level spike into the outline", {{8, 8}, {38, 8}, {44, 23}, {26, 23}, {44, 23}, {38, 38}, {8, 38}}, false},
      {"an edge that steps back along itself", {{8, 8}, {40, 8}, {30, 8}, {40, 40}}, false},
      {"square gone round twice", {{8, 8}, {40, 8}, {40, 40}, {8, 40}, {8, 8}, {40, 8}, {40, 40}, {8, 40}}, false},
      {"pentagram", star, false},
  };
  std::vector<int32_t> scratch(2 * kSize);
  for (const Case& c : cases) {
    std::vector<FixedPoint> v;
    for (const auto& p : c.pixels) v.push_back({int64_t(p[0]) * 256, int64_t(p[1]) * 256});
    EXPECT_EQ(IsConvex(v), c.convex) << c.name << ": the definition";
    cpu::PolygonExtent e;
    const bool measured = cpu::MeasureConvexPolygon(v, e);
    EXPECT_EQ(measured, c.convex) << c.name << ": the one-pass rule";
    if (!measured) continue;
    CountingSink fan, whole;
    cpu::FillPolygonFan(v, kFrame, scratch, fan);
    cpu::FillConvexPolygon(v, e, kFrame, scratch, whole);
    for (int i = 0; i < kSize * kSize; ++i) {
      ASSERT_LE(fan.counts[i], 1) << c.name << " pixel " << i % kSize << "," << i / kSize;
      ASSERT_EQ(fan.counts[i], whole.counts[i]) << c.name << " pixel " << i % kSize << "," << i / kSize;
    }
  }
}

TEST(Coverage, AQuadSplitAnyWayCoversThePixelsOfOneFill) {
  std::mt19937 rng(11);
  std::vector<int32_t> scratch(2 * kSize);
  int compared = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    // Four random points split by a random diagonal into two triangles: together they cover
    // each pixel at most once (the shared diagonal is never covered twice nor missed).
    const bool grid = trial % 2 == 0;
    const FixedPoint a = RandomPoint(rng, grid), b = RandomPoint(rng, grid), c = RandomPoint(rng, grid);
    const FixedPoint d = RandomPoint(rng, grid);
    const FixedPoint t1[] = {a, b, c}, t2[] = {a, c, d};
    CountingSink pair;
    cpu::FillConvexPolygon(t1, kFrame, scratch, pair);
    cpu::FillConvexPolygon(t2, kFrame, scratch, pair);
    const FixedPoint quad[] = {a, b, c, d};
    if (!IsConvex(quad)) continue;
    const __int128 side1 = static_cast<__int128>(b.x - a.x) * (c.y - a.y) - static_cast<__int128>(b.y - a.y) * (c.x - a.x);
    const __int128 side2 = static_cast<__int128>(c.x - a.x) * (d.y - a.y) - static_cast<__int128>(c.y - a.y) * (d.x - a.x);
    if ((side1 > 0) != (side2 > 0) || side1 == 0 || side2 == 0) continue;
    CountingSink whole;
    cpu::FillConvexPolygon(quad, kFrame, scratch, whole);
    for (int i = 0; i < kSize * kSize; ++i) ASSERT_EQ(pair.counts[i], whole.counts[i]) << "trial " << trial;
    ++compared;
  }
  EXPECT_GT(compared, 100) << "enough of the random quads were convex";
}

TEST(Coverage, ALineCutIntoPiecesOrBandsCoversThePixelsOfTheWholeLineOnce) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> stepPart(-6, 6), pieces(2, 6);
  std::uniform_int_distribution<int64_t> offset(0, 255);
  for (int trial = 0; trial < 300; ++trial) {
    // Joints a whole step apart, the step a whole number of pixels each way, so every piece
    // lies on the one line; the start anywhere inside a pixel.
    const int64_t sx = stepPart(rng) * 256, sy = stepPart(rng) * 256;
    if (sx == 0 && sy == 0) continue;
    const int n = pieces(rng);
    const FixedPoint start{32 * 256 - sx * n / 2 + offset(rng) - 128, 32 * 256 - sy * n / 2 + offset(rng) - 128};
    const FixedPoint end{start.x + sx * n, start.y + sy * n};
    CountingSink whole, cut, banded;
    cpu::DrawThinLine(start, end, kFrame, whole);
    for (int k = 0; k < n; ++k)
      cpu::DrawThinLine({start.x + sx * k, start.y + sy * k}, {start.x + sx * (k + 1), start.y + sy * (k + 1)},
                        kFrame, cut);
    // And band by band (1 to 9 rows), as the drawing threads draw it.
    for (int32_t y0 = 0, h = 1; y0 < kSize; y0 += h, h = 1 + (y0 + trial) % 9)
      cpu::DrawThinLine(start, end, {0, y0, kSize, std::min(kSize, y0 + h)}, banded);
    for (int i = 0; i < kSize * kSize; ++i) {
      ASSERT_LE(cut.counts[i], 1) << "trial " << trial << " pixel " << i % kSize << "," << i / kSize;
      ASSERT_EQ(cut.counts[i], whole.counts[i]) << "trial " << trial << " pixel " << i % kSize << "," << i / kSize;
      ASSERT_EQ(banded.counts[i], whole.counts[i]) << "trial " << trial << " pixel " << i % kSize << "," << i / kSize;
    }
  }
}

using CpuBands = OffscreenDrawing;

TEST_P(CpuBands, AnyNumberOfThreadsDrawsTheSamePicture) {
  // Blended ovals, lines, points and a scaled image, many of them across every band seam.
  auto pixmap = TPixmap::Create(16, 16, Rgba8888, 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixmap->WritePixel(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40);
  auto image = LoadImageFile(pixmap, ImageFiltered);
  std::vector<Picture> pictures;
  for (const int threads : {1, 2, 3, 7}) {
    CpuRender2DDriver::Instance()->SetThreads(threads);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-50, 850), size(1, 300), shade(0, 255);
    SetBlendMode(BlendSolid);
    ClearFrame();
    SetBlendMode(BlendAlpha);
    for (int i = 0; i < 300; ++i) {
      SetDrawColor(int(shade(rng)), int(shade(rng)), int(shade(rng)));
      SetDrawAlpha(shade(rng) / 255);
      const float x = pos(rng), y = pos(rng) * 0.75f, w = size(rng), h = size(rng);
      switch (i % 4) {
        case 0: FillOval(x, y, w, h); break;
        case 1: DrawLineSegment(x, y, x + w - 150, y + h - 150); break;
        case 2: PlotPoint(x, y); break;
        default:
          SetDrawScale(w / 40, h / 40);
          DrawImageFrame(image, x, y, 0);
          SetDrawScale(1, 1);
      }
    }
    pictures.push_back(Read());
  }
  for (size_t i = 1; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].rgba, pictures[0].rgba) << "picture " << i;
  CpuRender2DDriver::Instance()->SetThreads(0);
}

INSTANTIATE_TEST_SUITE_P(Cpu, CpuBands, ::testing::Values(Render2DChoice::Cpu), DriverName);

}  // namespace
