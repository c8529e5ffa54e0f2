// The CPU driver against OpenGL on llvmpipe, on random programs of drawing calls: a short,
// seeded run of what scripts/fuzz.sh runs for long.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <utility>

#include "fuzz/draw_comparison.h"
#include "gfx/image.h"

namespace {

using namespace drawfuzz;

// A frame as ClearFrame leaves it at first: opaque black.
Picture Black(int width, int height) {
  Picture p{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0)};
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

// The open differences (docs/RELIABILITY.md) are a few pixels in a few frames in a thousand:
// an edge pixel of a rotated rectangle or a textured quad, a texel picked on the other side of a
// boundary. A rule that differs (a tie settled the other way, a blend rounded otherwise) shows in
// many frames or over many pixels.
constexpr int kFramesApartAtMost = 3;
constexpr int64_t kPixelsApartAtMost = 16;

TEST(RandomDrawing, SeededProgramsAgreeWithinTheirTolerance) {
  DriverComparison compare(80, 60);
  std::mt19937_64 random(20261216);
  std::vector<uint8_t> bytes(512);
  std::set<OpKind> kinds;
  int filtered = 0, nearest = 0, drawn = 0, apart = 0;
  for (int frame = 0; frame < 300; ++frame) {
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    const DrawProgram program = DrawProgram::FromBytes(bytes, compare.Width(), compare.Height());
    for (const Op& op : program.ops) kinds.insert(op.kind);
    filtered += program.DrawsFiltered();
    nearest += program.DrawsNearest();
    const auto r = compare.Compare(program);
    drawn += ComparePixels(r.cpu, Black(80, 60)).differing > 0;
    if (r.Agrees()) continue;
    ++apart;
    EXPECT_LE(r.difference.differing, kPixelsApartAtMost)
        << "frame " << frame << ": difference " << r.difference.largest << " at (" << r.difference.x << ", "
        << r.difference.y << ")\n"
        << program.ToCpp();
  }
  EXPECT_LE(apart, kFramesApartAtMost);
  // The programs reach every call, both filters, and mostly draw something.
  EXPECT_EQ(kinds.size(), size_t(OpKind::Image) + 1);
  EXPECT_GT(filtered, 30);
  EXPECT_GT(nearest, 30);
  EXPECT_GT(drawn, 100);
}

TEST(RandomDrawing, AProgramIsDrawnAlikeEachTime) {
  DriverComparison compare(80, 60);
  std::vector<uint8_t> bytes(512);
  std::mt19937_64 random(5);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  const DrawProgram program = DrawProgram::FromBytes(bytes, 80, 60);
  const Picture cpu = compare.DrawCpu(program);
  const Picture gl = compare.DrawGL(program);
  EXPECT_EQ(ComparePixels(compare.DrawCpu(program), cpu).largest, 0);
  EXPECT_EQ(ComparePixels(compare.DrawGL(program), gl).largest, 0);
}

TEST(RandomDrawing, AnyBytesMakeAProgramThatDraws) {
  DriverComparison compare(32, 24);
  const std::vector<std::vector<uint8_t>> inputs = {{}, {0}, std::vector<uint8_t>(64, 0xFF),
                                                    std::vector<uint8_t>(3, 0x80)};
  for (const auto& bytes : inputs) {
    const DrawProgram program = DrawProgram::FromBytes(bytes, 32, 24);
    EXPECT_TRUE(compare.Compare(program).Agrees()) << program.ToCpp();
  }
}

TEST(PixelComparison, FindsTheLargestDifferenceAndWhere) {
  struct Case {
    const char* what;
    int x, y, channel, delta;
    int largest;
    int64_t differing;
  };
  const Case cases[] = {
      {"identical", 0, 0, 0, 0, 0, 0},
      {"one red level", 3, 1, 0, 1, 1, 1},
      {"alpha alone", 0, 2, 3, 150, 150, 1},
      {"last pixel", 4, 2, 2, 9, 9, 1},
  };
  for (const Case& c : cases) {
    Picture a{5, 3, std::vector<uint8_t>(5 * 3 * 4, 100)};
    Picture b = a;
    b.rgba[(size_t(c.y) * 5 + c.x) * 4 + c.channel] += uint8_t(c.delta);
    const PixelDifference d = ComparePixels(a, b);
    EXPECT_EQ(d.largest, c.largest) << c.what;
    EXPECT_EQ(d.differing, c.differing) << c.what;
    if (c.delta) {
      EXPECT_EQ((std::pair{d.x, d.y}), (std::pair{c.x, c.y})) << c.what;
    }
  }
  EXPECT_THROW(ComparePixels(Picture{2, 2, std::vector<uint8_t>(16)}, Picture{4, 1, std::vector<uint8_t>(16)}),
               std::invalid_argument);
}

}  // namespace
