#include <algorithm>
#include <vector>

#include "scene_fixture.h"

namespace {

using namespace scenetest;

class BobPicture : public SceneRun {
 protected:
  void StartScene() {
    s->sceneIndex = 0;
    s->introPhase = 2;
    s->images.bob = SolidImage(32, 32, 0xFFFFFFFF);
  }
};

// Fade-in over 100 frames, then one fade-out step per more than 100 ms: 674 of them.
TEST_F(BobPicture, FadesInOver100FramesAndOutIn674ClockSteps) {
  Open(false);
  StartScene();
  int frame = 0, phase3Frame = 0, steps = 0, lastStepFrame = 0, endFrame = 0;
  float endMark = 0;
  std::vector<int32_t> stepClocks;
  while (s->sceneIndex == 0 && frame < 6000) {
    ++frame;
    const float alphaBefore = s->dotAlpha;
    const int32_t clock = ElapsedMillis();
    RunScene0(*s);
    if (frame == 100) {
      EXPECT_EQ(s->dotAlpha, 1.00999939f);
    }
    if (frame <= 100) {
      EXPECT_EQ(s->introPhase, 2) << frame;
    }
    if (s->introPhase == 3 && phase3Frame == 0) phase3Frame = frame;
    if (s->dotAlpha < alphaBefore) {
      ++steps;
      lastStepFrame = frame;
      stepClocks.push_back(clock);
      EXPECT_NEAR(alphaBefore - s->dotAlpha, 0.0015, 1e-7);
    }
    if (s->sceneIndex == 1) {
      endFrame = frame;
      endMark = s->sceneStartMillis;
      EXPECT_EQ(endMark, static_cast<float>(clock));
    }
    PresentFrame(-1);
  }
  EXPECT_EQ(phase3Frame, 101);
  EXPECT_EQ(steps, 674);
  EXPECT_EQ(endFrame, lastStepFrame);
  EXPECT_LE(s->dotAlpha, 0.0f);
  EXPECT_GT(s->dotAlpha, -0.0015f);
  // The first step falls in frame 101 (the tick still holds the start-up time); the rest at
  // least 101 ms apart, which at 16-17 ms per frame is every seventh frame.
  ASSERT_EQ(stepClocks.size(), 674u);
  for (size_t k = 1; k < stepClocks.size(); ++k) ASSERT_GE(stepClocks[k] - stepClocks[k - 1], 101) << k;
  EXPECT_EQ(endFrame, 101 + 673 * 7);
  EXPECT_EQ(s->introPhase, 3);
}

// Entry 0 leads the breathing: the direction flips on its scale, and the spacing follows.
TEST_F(BobPicture, BreathingFollowsEntryZero) {
  Open(false);
  StartScene();
  float maxScale = 0, maxSpacing = 0;
  int firstShrinkFrame = 0;
  for (int frame = 1; frame <= 1600; ++frame) {
    RunScene0(*s);
    PresentFrame(-1);
    maxScale = std::max(maxScale, s->dotScale[0]);
    maxSpacing = std::max(maxSpacing, s->dotSpacing);
    if (s->dotShrinking == 1 && firstShrinkFrame == 0) {
      firstShrinkFrame = frame;
      // In that frame entry 0 passed 1 and was taken back; every later entry already shrank.
      EXPECT_LT(s->dotScale[0], 1.0f);
      EXPECT_LT(s->dotScale[893], s->dotScale[0]);
    }
    for (int i : {0, 400, 893}) {
      ASSERT_GE(s->dotScale[i], 0.298f);
      ASSERT_LE(s->dotScale[i], 1.0f);
    }
  }
  // About 700 frames each way, the spacing running from 8 to about 48.9 and back.
  EXPECT_NEAR(firstShrinkFrame, 700, 3);
  EXPECT_NEAR(maxSpacing, 48.9, 0.3);
  EXPECT_LT(maxScale, 1.0f);
  EXPECT_GT(maxScale, 0.998f);
  EXPECT_EQ(s->dotShrinking, 0) << "grown again after about 1400 frames";
}

// Rendered: bobs tinted by type, the picture's top rows in the orange-yellow of type 2 and the
// type-5 cells with red clamped to 0, over black.
TEST_F(BobPicture, RenderedPictureIsTintedByType) {
  Open(true);
  StartScene();
  s->dotAlpha = 1.0f;
  s->introPhase = 2;
  // Spread the picture: the scale of frame 0 is 0.3 (9.6-pixel bobs on an 8-pixel grid).
  ClearFrame();
  RunScene0(*s);
  const Picture p = Read();
  const int orange = p.Count([](int, int, const Rgba& c) { return c[0] > 200 && c[1] > 120 && c[2] < 100; });
  const int blueish = p.Count([](int, int, const Rgba& c) { return c[0] == 0 && c[1] == 0 && c[2] > 90; });
  // Type 5 in rows 22 to 30 (entries 630 on): red clamped to 0, green 62 - i / 20, blue 126 - i / 20.
  const int type5 = p.Count([](int, int, const Rgba& c) {
    return c[0] == 0 && c[1] >= 17 && c[1] <= 31 && c[2] >= 81 && c[2] <= 95;
  });
  EXPECT_GT(orange, 2000);
  EXPECT_GT(blueish, 1000);
  EXPECT_GT(type5, 50);
  // Nothing at all at the screen's far corners.
  EXPECT_TRUE(IsBlack(p.At(5, 595)));
  EXPECT_TRUE(IsBlack(p.At(795, 595)));
}

}  // namespace
