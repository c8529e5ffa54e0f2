#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "gfx/null/null_render2d_driver.h"
#include "gfx/render2d_graphics.h"
#include "scene_fixture.h"
#include "support/numeric.h"

namespace {

using namespace scenetest;

class EllipseRings : public SceneRun {};

// The value the sway target gets from the next random draw, without consuming it.
float PeekTarget(double bound, int drawsBefore = 0) {
  const int32_t saved = CurrentRandomState();
  for (int k = 0; k < drawsBefore; ++k) RandomUnit();
  const auto v = static_cast<float>(RandomRange(-bound, bound));
  SeedRandom(saved);
  return v;
}

TEST_F(EllipseRings, FirstFrameReplacesBothTargetsAtTheFirstInnerStep) {
  Open(false);
  const float xTarget = PeekTarget(850), yTarget = PeekTarget(650, 1);
  const int32_t before = CurrentRandomState();
  DrawScene3(*s);
  const int32_t after = CurrentRandomState();
  EXPECT_EQ(s->swayXTarget, xTarget);
  EXPECT_EQ(s->swayYTarget, yTarget);
  // Exactly those two draws in the whole frame.
  SeedRandom(before);
  RandomUnit();
  RandomUnit();
  EXPECT_EQ(after, CurrentRandomState());
  // The first step replaced the targets without moving; the other 252 steps each moved 0.001.
  EXPECT_NEAR(s->swayX, xTarget < 0 ? -0.252 : 0.252, 2e-6);
  EXPECT_NEAR(s->swayY, yTarget < 0 ? -0.252 : 0.252, 2e-6);
}

TEST_F(EllipseRings, TargetIsReplacedWhenValueAndTargetTruncateAlike) {
  struct Case {
    float value, target;
    bool replaced;
    float valueAfter;  // after the whole frame, when not replaced
  };
  const Case cases[] = {
      {0.7f, -0.4f, true, 0},     // both truncate to 0
      {-0.5f, 0.5f, true, 0},     // likewise, from the other side
      {5.0f, 5.0f, true, 0},      // equal: no step, then a new target
      {3.0f, 7.0f, false, 3.253f},  // 253 steps up
      {-2.0f, -9.0f, false, -2.253f},
  };
  for (const auto& c : cases) {
    Open(false);
    s->swayX = c.value;
    s->swayXTarget = c.target;
    s->swayY = 0;
    s->swayYTarget = 500;  // far away: no vertical draws
    const float fresh = PeekTarget(850);
    DrawScene3(*s);
    if (c.replaced) {
      EXPECT_EQ(s->swayXTarget, fresh) << c.value << " -> " << c.target;
      // Equal values do not step in the first iteration: 252 steps toward the new target.
      if (c.value == c.target) {
        EXPECT_NEAR(s->swayX, c.value + (fresh < c.value ? -0.252 : 0.252), 1e-4);
      }
    } else {
      EXPECT_EQ(s->swayXTarget, c.target);
      EXPECT_NEAR(s->swayX, c.valueAfter, 1e-4);
    }
    TearDown();
  }
}

TEST_F(EllipseRings, GlowRunsThroughRingsOneToElevenThenRestartsAtTwo) {
  Open(false);
  std::vector<int32_t> sequence = {s->glowIndex};
  for (int frame = 0; frame < 200; ++frame) {
    DrawScene3(*s);
    PresentFrame(-1);
    ASSERT_GE(s->glowIndex, 2 - (sequence.size() < 3 ? 1 : 0));
    ASSERT_LE(s->glowIndex, 11);
    for (int r = 1; r <= 11; ++r) ASSERT_LT(s->ringGlow[r], 200.0f);
    if (s->glowIndex != sequence.back()) sequence.push_back(s->glowIndex);
  }
  ASSERT_GE(sequence.size(), 20u);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(sequence[k], k + 1);
  // After 11 comes 2, never 1.
  for (size_t k = 11; k < sequence.size(); ++k) EXPECT_EQ(sequence[k], 2 + int((k - 11) % 10)) << k;
  // A ring's glow needs about five frames (41.7 per frame) before it passes on.
  EXPECT_EQ(s->ringGlow[0], 0.0f);
}

// One rendered frame: 506 translucent ellipses with green 0, over black.
TEST_F(EllipseRings, RenderedFrameIsTranslucentRedAndBlueRings) {
  Open(true);
  // Some glow on ring 3 so its strong ellipses turn blue.
  s->ringGlow[3] = 150;
  s->glowIndex = 3;
  ClearFrame();
  DrawScene3(*s);
  const Picture p = Read();
  int lit = 0, maxRed = 0, maxBlue = 0, maxGreen = 0;
  std::set<int> reds;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgba c = p.At(x, y);
      lit += IsBlack(c) ? 0 : 1;
      maxRed = std::max<int>(maxRed, c[0]);
      maxGreen = std::max<int>(maxGreen, c[1]);
      maxBlue = std::max<int>(maxBlue, c[2]);
      reds.insert(c[0]);
    }
  EXPECT_EQ(maxGreen, 0);
  // Blending colors of red at most 79 and blue at most 20 over black never goes beyond them.
  EXPECT_LE(maxRed, 79);
  EXPECT_GT(maxRed, 40);  // many layers pile up
  EXPECT_LE(maxBlue, 20);
  EXPECT_GT(maxBlue, 5);  // ring 3's glow of 150 gives its strong ellipses blue 15
  EXPECT_GT(lit, 800 * 600 / 3);
  EXPECT_GT(reds.size(), 20u) << "translucent layers give many levels";
}

// Draws nothing and keeps where each ellipse went: the left end of its polygon, which at scale 1
// is the vertex at 180 degrees, exactly its drawing position.
class OvalRecorder : public NullRender2DDriver {
 public:
  std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                            int32_t flags) override {
    auto graphics = NullRender2DDriver::CreateGraphics(width, height, depth, hertz, flags);
    if (auto context = std::dynamic_pointer_cast<Render2DGraphics>(graphics)) context->_driver = this;
    return graphics;
  }
  bool DrawsPrimitives() const override { return true; }
  void DrawPolygon(std::span<const DevicePoint> points) override {
    float left = points[0].x;
    for (const DevicePoint& p : points) left = std::min(left, p.x);
    xs.push_back(left);
  }
  std::vector<float> xs;
};

// The sway angle and the ring's offset are added in double: 510 + 2^-15 and 510 sum with 3 to the
// same float (513), but not to the same double, so the first ellipse lands apart by the sway's
// slope over 2^-15 degrees (about 7e-5 px, some ten float steps at its x of about 100).
TEST_F(EllipseRings, SwayAngleIsSummedInDouble) {
  const float swayA = 510.0f + 1.0f / 32768, swayB = 510.0f;
  ASSERT_EQ(swayA + 3, swayB + 3) << "the float sums must coincide for this test to mean anything";
  float firstX[2];
  for (int run = 0; run < 2; ++run) {
    Open(false);
    OvalRecorder recorder;
    SelectGraphicsDriver(&recorder, DisplayDoubleBuffered);
    ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
    s->swayX = run == 0 ? swayA : swayB;
    s->swayXTarget = 850;  // far: no new target in this frame
    s->swayYTarget = 650;
    DrawScene3(*s);
    ASSERT_EQ(recorder.xs.size(), 506u);
    firstX[run] = recorder.xs[0];
    TearDown();
  }
  const double slope = CosDegrees(10) * 300 * -SinDegrees(513) * (3.14159265358979 / 180);
  EXPECT_NEAR(firstX[0] - firstX[1], slope / 32768, 1.5e-5);
  EXPECT_GT(std::abs(firstX[0] - firstX[1]), 4e-5);
}

}  // namespace
