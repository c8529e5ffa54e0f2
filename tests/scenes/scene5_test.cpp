#include <cmath>
#include <vector>

#include "scene_fixture.h"

namespace {

using namespace scenetest;

class Landscape : public SceneRun {
 protected:
  void Images() {
    s->images.sky = SolidImage(800, 300, 0xFF0000FF);
    s->images.sun = SolidImage(64, 64, 0xFFFFFF00);
    s->images.cloud = SolidImage(100, 64, 0xFFFFFFFF);
    s->images.meadow = SolidImage(800, 300, 0xFF00FF00);
    s->images.endPicture = SolidImage(400, 300, 0xFFFF0000);
    // Cell f of the sunflower strip is red 20 f + 10.
    s->images.sunflowerStrip = SolidStrip(64, 64, 12, [](int f) { return 0xFF000000u | uint32_t(f * 20 + 10) << 16; });
  }
  void StartScene() {
    s->sceneIndex = 5;
    s->fadeAlpha = 1;
    s->fadeState = 0;
    s->sunflowerTickMillis = static_cast<float>(ElapsedMillis());
    Images();
  }
};

TEST_F(Landscape, BandAlphaReaches0_30099967After300Frames) {
  Open(false);
  for (int frame = 1; frame <= 300; ++frame) {
    DrawColorBands(*s);
    if (frame == 299) {
      EXPECT_EQ(s->bandFull, 0);
    }
  }
  EXPECT_EQ(s->bandAlpha, 0.30099967f);
  EXPECT_EQ(s->bandFull, 1);
  for (int frame = 0; frame < 50; ++frame) DrawColorBands(*s);
  EXPECT_EQ(s->bandAlpha, 0.30099967f);
  // 75 bands a frame, each stepping the phase by 0.003.
  EXPECT_NEAR(s->bandPhaseRed, 350 * 75 * 0.003, 0.05);
  EXPECT_EQ(s->bandPhaseGreen, static_cast<float>(s->bandPhaseRed + double(0.003f)));
  // Colors lie between 78 and 178.
  for (int y = 1; y <= 593; y += 8) {
    ASSERT_GE(s->bandRed[y], 78.0f);
    ASSERT_LE(s->bandBlue[y], 178.0f);
  }
}

TEST_F(Landscape, EndPictureSlidesFor2001FramesAndRestsNear100) {
  Open(false);
  StartScene();
  int moves = 0;
  for (int frame = 1; frame <= 2100; ++frame) {
    const float before = s->endY;
    RunScene5(*s);
    PresentFrame(-1);
    if (s->endY != before) ++moves;
  }
  EXPECT_EQ(moves, 2001);
  EXPECT_NEAR(s->endY, 100.1, 0.01);
  EXPECT_GE(s->endY, 100.0f);
  EXPECT_EQ(s->scrollStopped, 1);
  EXPECT_EQ(s->fadeState, 1) << "revealed after 1001 frames";
}

TEST_F(Landscape, CloudPastTheRightEdgeComesBackAtMinus100) {
  Open(false);
  StartScene();
  s->cloudX[9] = 799.99f;
  s->cloudY[9] = 137;
  RunScene5(*s);
  EXPECT_EQ(s->cloudX[9], -100.0f);
  EXPECT_EQ(s->cloudY[9], 137.0f);
  RunScene5(*s);
  EXPECT_EQ(s->cloudX[9], static_cast<float>(-100 + double(s->cloudSpeed[9])));
}

TEST_F(Landscape, SunflowersStepEvery151MsThrough1To11) {
  Open(false);
  StartScene();
  std::vector<int> changes;
  int previous = s->sunflowerFrame, framesSinceChange = 0;
  for (int frame = 1; frame <= 260; ++frame) {
    RunScene5(*s);
    PresentFrame(-1);
    ++framesSinceChange;
    if (s->sunflowerFrame != previous) {
      changes.push_back(s->sunflowerFrame);
      if (changes.size() > 1) {
        EXPECT_EQ(framesSinceChange, 10) << "a step per more than 150 ms";
      }
      framesSinceChange = 0;
      previous = s->sunflowerFrame;
    }
  }
  ASSERT_GE(changes.size(), 25u);
  for (size_t k = 0; k < 25; ++k) EXPECT_EQ(changes[k], 1 + int(k % 11)) << k;
}

// Rendered with the reveal done: the meadow covers the lower half (drawn at 200/255 in the near
// clouds' grey), the sunflowers stand in it with the right pair running backwards.
TEST_F(Landscape, RenderedMeadowAndSunflowers) {
  Open(true);
  StartScene();
  s->fadeState = 1;  // revealed
  s->sunflowerFrame = 3;
  s->sunflowerTickMillis = static_cast<float>(ElapsedMillis());
  ClearFrame();
  RunScene5(*s);
  const Picture p = Read();
  const Rgba meadow = {0, 200, 0, 255};
  int meadowPixels = 0, total = 0;
  for (int y = 300; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool flower = y >= 477 && y < 564 &&
                          ((x >= 50 && x < 114) || (x >= 200 && x < 264) || (x >= 500 && x < 564) ||
                           (x >= 650 && x < 714));
      if (flower) continue;
      ++total;
      const Rgba c = p.At(x, y);
      meadowPixels += (c[0] == meadow[0] && c[1] == meadow[1] && c[2] == meadow[2]) ? 1 : 0;
    }
  // The stars are drawn too, but at alpha just below 0 in the call that hides them.
  EXPECT_EQ(meadowPixels, total);
  // Left flowers show frame 3, right ones frame 8, scaled by 200/255.
  const auto red = [&](int x, int y) { return static_cast<int>(p.At(x, y)[0]); };
  EXPECT_NEAR(red(80, 530), (3 * 20 + 10) * 200 / 255, 1);
  EXPECT_NEAR(red(230, 510), (3 * 20 + 10) * 200 / 255, 1);
  EXPECT_NEAR(red(530, 510), (8 * 20 + 10) * 200 / 255, 1);
  EXPECT_NEAR(red(680, 530), (8 * 20 + 10) * 200 / 255, 1);
  // The end picture starts above the screen: rows 0 to 199 at x = 200 to 599 are red.
  EXPECT_NEAR(red(400, 150), 200, 1);
  EXPECT_TRUE(p.At(400, 250)[0] < 100);
}

}  // namespace
