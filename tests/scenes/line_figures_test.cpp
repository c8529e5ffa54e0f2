#include <algorithm>
#include <cmath>

#include "scene_fixture.h"
#include "support/numeric.h"

namespace {

using namespace scenetest;

class LineFigures : public SceneRun {};

TEST_F(LineFigures, Scene2ReachPeaksInFrame2806AndRunsOutIn4112) {
  Open(false);
  int peakFrame = 0, doneFrame = 0;
  float peakFrameEnd = 0;
  for (int frame = 1; frame <= 4200; ++frame) {
    const float before = s->reach;
    DrawScene2(*s);
    PresentFrame(-1);
    if (s->reachFalling == 1 && peakFrame == 0) {
      peakFrame = frame;
      peakFrameEnd = s->reach;
      EXPECT_LT(before, 10.0f);
    }
    if (s->scene2Done == 1 && doneFrame == 0) doneFrame = frame;
  }
  EXPECT_EQ(peakFrame, 2806);
  EXPECT_EQ(doneFrame, 4112);
  // The switch happened mid-frame and the falling steps already ran in that same frame.
  EXPECT_LT(peakFrameEnd, 10.0f);
  // The flag stays set while reach keeps falling below 0.
  EXPECT_EQ(s->scene2Done, 1);
  EXPECT_LT(s->reach, -0.5f);
}

TEST_F(LineFigures, Scene2RisingAndFallingStepsPerFrame) {
  Open(false);
  DrawScene2(*s);
  // Sum over i of 0.000001 * (i div 100), in float steps: about 0.0036.
  EXPECT_NEAR(s->reach, 0.0036, 0.0001);
  s->reach = 5;
  s->reachFalling = 1;
  DrawScene2(*s);
  EXPECT_NEAR(5 - s->reach, 0.0077, 0.0002);
  // driftTime follows the clock within the frame.
  EXPECT_EQ(s->driftTime, static_cast<float>(ElapsedMillis() * double(0.001f)));
}

TEST_F(LineFigures, Scene1SpinWrapsFrom359To0) {
  Open(false);
  DrawScene1(*s);
  EXPECT_EQ(s->spin, 1.0f);
  s->spin = 358;
  DrawScene1(*s);
  EXPECT_EQ(s->spin, 359.0f);
  DrawScene1(*s);
  EXPECT_EQ(s->spin, 0.0f);
}

// Scene 1 with a clock of 0 or past 2^31 ms: the square root's argument would not be positive.
// A negative clock draws what its magnitude draws and 0 what 1 ms draws, never NaN or infinity.
class Scene1Clock : public SceneRun {
 protected:
  Picture Render(int32_t clock) {
    Open(true, clock);
    s->spin = 41;
    ClearFrame();
    DrawScene1(*s);
    Picture p = Read();
    TearDown();
    return p;
  }
};

TEST_F(Scene1Clock, NonPositiveClockDrawsLikeItsPositiveCounterpart) {
  const Picture wrapped = Render(-2'000'000'000);
  const Picture before = Render(2'000'000'000);
  EXPECT_EQ(wrapped.rgba, before.rgba);
  const Picture zero = Render(0);
  const Picture one = Render(1);
  EXPECT_EQ(zero.rgba, one.rgba);
  // And something sensible is drawn: blue lines around the centre, nothing red or green.
  const int lit = one.Count([](int, int, const Rgba& c) { return c[2] > 0; });
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(one.Count([](int, int, const Rgba& c) { return c[0] > 0 || c[1] > 0; }), 0);
  EXPECT_GT(before.At(400, 300)[2], 0);
}

// Scene 4 at a clock where sin(clock * 0.01) is 1: every line is (0, 0, 127) and the bob figure
// stands on its 4-pixel grid with origin (332, 232).
TEST_F(LineFigures, Scene4LinesAreDarkBlueAndTheBobFigureSitsOnItsGrid) {
  Open(true, 9000);
  s->images.bob = SolidImage(32, 32, 0xFFFFFFFF);
  ClearFrame();
  DrawScene4(*s);
  EXPECT_EQ(s->driftTime, 180.0f);
  const Picture p = Read();
  // Bobs are 6.4 pixels wide: grid point (gx, gy) covers x from 332 + 4 gx to 338.4 + 4 gx.
  const auto inFigure = [](int x, int y) { return x >= 344 && x < 445 && y >= 244 && y < 335; };
  int lines = 0, other = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      if (inFigure(x, y)) continue;
      const Rgba c = p.At(x, y);
      if (IsBlack(c)) continue;
      if (c[0] == 0 && c[1] == 0 && c[2] == 127) {
        ++lines;
      } else {
        ++other;
      }
    }
  EXPECT_GT(lines, 5000);
  EXPECT_EQ(other, 0);
  // First point (13, 4) at (384, 248): half-alpha white over black or over a line.
  const Rgba first = p.At(386, 250);
  EXPECT_GE(first[0], 126);
  EXPECT_LE(first[0], 129);
  // Last point (21, 24) at (416, 328).
  EXPECT_GE(p.At(418, 330)[0], 126);
  // An eye hole: grid points 10 and 11 of rows 12 and 13 are empty, so (377, 285) has no bob.
  EXPECT_EQ(p.At(377, 285)[0], 0);
  // Left of the figure's left edge in row 14 (x = 4 there: 348): nothing white at x = 345.
  EXPECT_EQ(p.At(345, 290)[0], 0);
  EXPECT_GE(p.At(350, 290)[0], 126);
}

TEST_F(LineFigures, Scene4FigureMirrorsWhileTheSineIsNegative) {
  Open(true, 27000);  // sin(270) = -1
  s->images.bob = SolidImage(32, 32, 0xFFFFFFFF);
  ClearFrame();
  DrawScene4(*s);
  const Picture p = Read();
  // Point (13, 4) now at x = 332 - 52 = 280.
  EXPECT_GE(p.At(282, 250)[0], 126);
  EXPECT_EQ(p.At(386, 250)[0], 0);
}

}  // namespace
