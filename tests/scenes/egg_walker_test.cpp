#include <vector>

#include "scene_fixture.h"

namespace {

using namespace scenetest;

class EggWalker : public SceneRun {
 protected:
  struct Step {
    int32_t frame, phase;
    float x;
  };
  // Calls the walker once per presented frame until it has left, recording what each call drew.
  std::vector<Step> Walk(int maxFrames) {
    std::vector<Step> steps;
    for (int f = 0; f < maxFrames && s->eggX < 864; ++f) {
      DrawEggWalker(*s);
      steps.push_back({s->eggFrame, s->eggPhase, s->eggX});
      PresentFrame(-1);
    }
    return steps;
  }
};

TEST_F(EggWalker, WalksInAnimatesPausesOnFrame47AndWalksOut) {
  Open(false);
  s->images.eggStrip = SolidStrip(4, 4, 59, [](int) { return 0xFFFFFFFFu; });
  s->eggTick = static_cast<float>(ElapsedMillis() - 30'000);  // start-up was long before scene 4
  const auto steps = Walk(4000);
  ASSERT_FALSE(steps.empty());
  ASSERT_GE(steps.back().x, 864.0f) << "the egg leaves within the run";

  // The walk starts in the first call, since the tick holds the start-up time.
  EXPECT_EQ(steps[0].x, 2.0f);
  EXPECT_EQ(steps[0].frame, 1);

  int previousPhase = 0, pauseFrames = 0;
  std::vector<int> secondAnimation;
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& st = steps[k];
    EXPECT_NE(st.frame, 59) << "call " << k;
    EXPECT_GE(st.frame, 0);
    EXPECT_LE(st.frame, 58);
    EXPECT_GE(st.phase, previousPhase) << "phases never go back";
    previousPhase = st.phase;
    if (st.phase == 0 && st.x < 400) {
      EXPECT_LE(st.frame, 7);
    }
    if (st.phase == 1) {
      EXPECT_EQ(st.frame, 47);
      EXPECT_EQ(st.x, 400.0f);
      ++pauseFrames;
    }
    if (st.phase == 2) secondAnimation.push_back(st.frame);
    if (st.phase == 3) {
      EXPECT_LE(st.frame, 7);
    }
  }
  // A pause of more than 4500 ms: 271 frames at 60 per second (the step that sets phase 1 counts).
  EXPECT_GE(pauseFrames, 270);
  EXPECT_LE(pauseFrames, 272);
  // Frames 48 to 58 each show for exactly one display frame once the first 200 ms have passed.
  std::vector<int> tail;
  for (int f : secondAnimation)
    if (f >= 48) tail.push_back(f);
  EXPECT_EQ(tail, (std::vector<int>{48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58}));
  // About 13 s in and 15 s out at one 2-pixel step per fourth frame; the first animation runs
  // from walk frame 0 (200 steps) to 47 at one frame per 13, then the pause and 12 + 11 frames.
  EXPECT_NEAR(static_cast<double>(steps.size()), (200 + 232) * 4 + 47 * 13 + 271 + 12 + 11, 12);
}

TEST_F(EggWalker, DrawsNothingOnceGone) {
  Open(false);
  s->eggX = 864;
  s->eggFrame = 3;
  s->eggPhase = 3;
  const float tick = s->eggTick;
  PresentFrame(-1);
  DrawEggWalker(*s);
  EXPECT_EQ(s->eggX, 864.0f);
  EXPECT_EQ(s->eggFrame, 3);
  EXPECT_EQ(s->eggTick, tick);
}

// The sprite is drawn in its own colors at (eggX, 56), frame eggFrame.
TEST_F(EggWalker, DrawsTheCurrentFrameAtTheTop) {
  Open(true);
  // Cell f is red f * 4 + 10, so the drawn frame can be read off the picture.
  s->images.eggStrip = SolidStrip(64, 64, 59, [](int f) { return 0xFF000000u | uint32_t(f * 4 + 10) << 16; });
  s->eggX = 100;
  s->eggFrame = 46;
  s->eggPhase = 0;
  s->eggTick = static_cast<float>(ElapsedMillis());  // no step this call
  SetDrawColor(255, 255, 255);
  ClearFrame();
  DrawEggWalker(*s);
  const Picture p = Read();
  EXPECT_EQ(p.At(100, 56)[0], 46 * 4 + 10);
  EXPECT_EQ(p.At(163, 119)[0], 46 * 4 + 10);
  EXPECT_TRUE(IsBlack(p.At(99, 56)));
  EXPECT_TRUE(IsBlack(p.At(164, 56)));
  EXPECT_TRUE(IsBlack(p.At(100, 55)));
  EXPECT_TRUE(IsBlack(p.At(100, 120)));
}

}  // namespace
