// Pixels whose centres lie exactly on a primitive's edge, and the other small rules where GL
// decides: which side takes a tie is the rasteriser's rule, and both drivers follow GL's. Each
// case once was a difference between the two drivers, found by drawing random frames with both.
#include <functional>

#include "render2d/offscreen_drawing.h"

namespace {

using TieRules = OffscreenDrawing;

struct TieCase {
  const char* what;
  std::function<void()> draw;
  Box lit;  // exactly these pixels turn white
};

TEST_P(TieRules, EachTieGoesToTheSideGLGivesIt) {
  const TieCase cases[] = {
      {"a point on a pixel's left edge lights that pixel", [] { PlotPoint(10.5f, 20.0f); }, {11, 20, 12, 21}},
      {"a point on a pixel's bottom edge lights that pixel", [] { PlotPoint(10.0f, 20.5f); }, {10, 20, 11, 21}},
      {"a point on a corner lights the pixel above and right of it", [] { PlotPoint(10.5f, 20.5f); },
       {11, 20, 12, 21}},
      {"a point a hair left of the frame lights nothing", [] { PlotPoint(-0.5f - 1.0f / 512, 20.0f); }, {}},
      {"a point a hair below the frame lights nothing", [] { PlotPoint(20.0f, kHeight - 0.5f + 1.0f / 1024); }, {}},
      {"a point on the frame's left edge lights its first column", [] { PlotPoint(-0.5f, 20.0f); }, {0, 20, 1, 21}},
      {"a rectangle whose top and bottom lie on row centres keeps its bottom row",
       [] { FillRect(10.0f, 20.5f, 5.0f, 5.0f); }, {10, 21, 15, 26}},
      {"a rectangle whose sides lie on column centres keeps its left column",
       [] { FillRect(10.5f, 20.0f, 5.0f, 5.0f); }, {10, 20, 15, 25}},
  };
  for (const TieCase& c : cases) {
    ClearFrame();
    c.draw();
    const Picture pic = Read();
    EXPECT_EQ(pic.Extent(IsWhite), c.lit) << c.what;
    const Box b = c.lit;
    EXPECT_EQ(pic.Count([](int, int, const Rgba& p) { return IsWhite(p); }), (b.x1 - b.x0) * (b.y1 - b.y0)) << c.what;
  }
}

TEST_P(TieRules, AWidthOfZeroOrLessLeavesTheWidthAsItWas) {
  SetDrawLineWidth(3.0f);
  DrawLineSegment(10, 30, 40, 30, 0);
  const Box wide = Read().Extent(IsWhite);
  ASSERT_EQ(wide.y1 - wide.y0, 3);
  for (const float refused : {0.0f, -2.0f}) {
    ClearFrame();
    SetDrawLineWidth(3.0f);
    SetDrawLineWidth(refused);
    DrawLineSegment(10, 30, 40, 30, 0);
    EXPECT_EQ(Read().Extent(IsWhite), wide) << "width " << refused;
  }
}

// A rectangle reaching far beyond the frame on both sides covers the frame's whole width. The CPU
// driver clips such polygons in double; llvmpipe agrees up to vertices 10^9 pixels out, and
// beyond that loses half the rectangle or all of it, so the farthest case is the CPU driver's only.
TEST_P(TieRules, ARectangleFarBeyondBothSidesCoversTheWholeWidth) {
  const struct {
    float far;
    float scaleX;
    bool glToo;
  } cases[] = {{1e6f, 1.0f, true}, {1e9f, 1.0f, true}, {1e9f, -1.4375f, true}, {1e10f, 1.0f, false},
               {1e10f, -1.4375f, false}};
  for (const auto& c : cases) {
    if (!c.glToo && GetParam() == Render2DChoice::OpenGL) continue;
    ClearFrame();
    SetDrawScale(c.scaleX, 1.0f);
    // Mirrored, the width runs from the left end back across the frame.
    if (c.scaleX < 0)
      FillRect(-c.far, 20.0f, -c.far, 20.0f);
    else
      FillRect(-c.far, 20.0f, 2 * c.far, 20.0f);
    SetDrawScale(1.0f, 1.0f);
    EXPECT_EQ(Read().Extent(IsWhite), (Box{0, 20, kWidth, 40})) << c.far << " scaled by " << c.scaleX;
  }
}

INSTANTIATE_FOR_BOTH_DRIVERS(TieRules);

}  // namespace
