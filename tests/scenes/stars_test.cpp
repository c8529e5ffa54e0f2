#include <array>
#include <cmath>

#include "scene_fixture.h"

namespace {

using namespace scenetest;

class StarField : public SceneRun {
 protected:
  void AllAtCentre() {
    for (int k = 1; k <= kStarCount; ++k) {
      s->starX[k] = 400;
      s->starY[k] = 300;
    }
  }
  // The random state after `draws` unit values from `from`.
  static int32_t StateAfter(int32_t from, int draws) {
    const int32_t saved = CurrentRandomState();
    SeedRandom(from);
    for (int k = 0; k < draws; ++k) RandomUnit();
    const int32_t out = CurrentRandomState();
    SeedRandom(saved);
    return out;
  }
  // A float position that one outward step (centre coordinate c) moves to a float for which
  // `wanted` holds, searched from near `target`.
  static float LandsOn(float target, int c, const std::function<bool(float)>& wanted) {
    const auto start = static_cast<float>((target + c / 300.0) * 300.0 / 301.0);
    float up = start, down = start;
    for (int k = 0; k < 1000; ++k) {
      for (float x : {up, down}) {
        if (wanted(static_cast<float>(x - (c - double(x)) / 300.0))) return x;
      }
      up = std::nextafter(up, 1e9f);
      down = std::nextafter(down, -1e9f);
    }
    ADD_FAILURE() << "no float lands near " << target;
    return start;
  }
};

TEST_F(StarField, AStarAtTheCentreNeverMoves) {
  Open(false);
  AllAtCentre();
  for (int frame = 0; frame < 50; ++frame) DrawStarField(*s, 2);
  EXPECT_EQ(s->starX[7], 400.0f);
  EXPECT_EQ(s->starY[7], 300.0f);
}

// The tests are <= 0 and > 800 (> 600), made after the step. An exact 0 cannot come out of the
// step (it would need x = 400/301), so the low edge is checked from both sides.
TEST_F(StarField, RespawnTestsAreAtMostZeroAndBeyondTheSize) {
  const auto exactly = [](float v) { return [v](float m) { return m == v; }; };
  const auto justAbove = [](float v) { return [v](float m) { return m > v && m < v + 0.001f; }; };
  const auto justBelow = [](float v) { return [v](float m) { return m < v && m > v - 0.001f; }; };
  struct Case {
    const char* what;
    float xNear, yNear;
    std::function<bool(float)> x, y;
    bool newX, newY;
  };
  const Case cases[] = {
      {"x just above 0", 0, 150, justAbove(0), exactly(150), false, false},
      {"x just below 0", 0, 150, justBelow(0), exactly(150), true, false},
      {"x exactly 800", 800, 150, exactly(800), exactly(150), false, false},
      {"x just beyond 800", 800, 150, justAbove(800), exactly(150), true, false},
      {"y just above 0", 200, 0, exactly(200), justAbove(0), false, false},
      {"y just below 0", 200, 0, exactly(200), justBelow(0), false, true},
      {"y exactly 600", 200, 600, exactly(200), exactly(600), false, false},
      {"both out", 800, 600, justAbove(800), justAbove(600), true, true},
  };
  for (const auto& c : cases) {
    Open(false);
    AllAtCentre();
    s->starX[1] = LandsOn(c.xNear, 400, c.x);
    s->starY[1] = LandsOn(c.yNear, 300, c.y);
    const int32_t start = CurrentRandomState();
    DrawStarField(*s, 2);
    const int draws = 200 + (c.newX ? 1 : 0) + (c.newY ? 1 : 0);
    EXPECT_EQ(CurrentRandomState(), StateAfter(start, draws)) << c.what;
    if (!c.newX) {
      EXPECT_TRUE(c.x(s->starX[1])) << c.what;
    }
    if (!c.newY) {
      EXPECT_TRUE(c.y(s->starY[1])) << c.what;
    }
    TearDown();
  }
}

// Near the edges the distance to the centre needs more bits than a float holds; rounded to a
// float before the division it moves these stars to a neighbouring float.
TEST_F(StarField, OutwardStepIsEvaluatedInDouble) {
  Open(false);
  AllAtCentre();
  const std::array<std::array<float, 2>, 3> starts = {{
      {0x1.deb854p+0f, 0x1.3d70a6p+0f},  // about (1.87, 1.24)
      {0x1.c3334ap+2f, 0x1.2c290ap+3f},  // about (7.05, 9.38)
      {0x1.4e1482p+1f, 0x1.ea3d82p+1f},  // about (2.61, 3.83)
  }};
  for (size_t k = 0; k < starts.size(); ++k) {
    s->starX[k + 1] = starts[k][0];
    s->starY[k + 1] = starts[k][1];
  }
  DrawStarField(*s, 2);
  for (size_t k = 0; k < starts.size(); ++k) {
    const double x = starts[k][0], y = starts[k][1];
    const auto wantX = static_cast<float>(x - (400 - x) / 300.0);
    const auto wantY = static_cast<float>(y - (300 - y) / 300.0);
    EXPECT_EQ(s->starX[k + 1], wantX) << k;
    EXPECT_EQ(s->starY[k + 1], wantY) << k;
    // The case bites: a float distance gives other values.
    const float fx = starts[k][0], fy = starts[k][1];
    EXPECT_NE(wantX, static_cast<float>(fx - (400 - fx) / 300.0)) << k;
    EXPECT_NE(wantY, static_cast<float>(fy - (300 - fy) / 300.0)) << k;
  }
}

TEST_F(StarField, DrawsGreyThenXThenYPerStar) {
  Open(false);
  AllAtCentre();
  s->starX[1] = 0.5f;  // both coordinates leave the screen
  s->starY[1] = 0.5f;
  const int32_t start = CurrentRandomState();
  RandomRange(100, 200);
  const auto x = static_cast<float>(RandomRange(800, 0));
  const auto y = static_cast<float>(RandomRange(600, 0));
  SeedRandom(start);
  DrawStarField(*s, 2);
  EXPECT_EQ(s->starX[1], x);
  EXPECT_EQ(s->starY[1], y);
  EXPECT_GE(x, 0.0f);
  EXPECT_LT(x, 800.0f);
}

TEST_F(StarField, FadesInToJustAbove1AndOutUntilHidden) {
  Open(false);
  int calls = 0;
  while (s->starAlpha < 1) {
    DrawStarField(*s, 2);
    ++calls;
  }
  EXPECT_EQ(calls, 101);  // 100 steps of 0.01 in float stop at 0.99999934
  EXPECT_GT(s->starAlpha, 1.0f);
  EXPECT_LT(s->starAlpha, 1.011f);
  DrawStarField(*s, 2);  // no further rise
  EXPECT_LT(s->starAlpha, 1.011f);

  // Mode 1 in scenes 1 and 2 leaves the alpha alone.
  s->sceneIndex = 1;
  const float full = s->starAlpha;
  DrawStarField(*s, 1);
  EXPECT_EQ(s->starAlpha, full);

  // Scene 3 fades out; the call that hides the field still draws (200 grey draws).
  s->sceneIndex = 3;
  int fadeCalls = 0;
  int32_t before = 0;
  while (s->starsHidden == 0) {
    before = CurrentRandomState();
    DrawStarField(*s, 1);
    ++fadeCalls;
  }
  EXPECT_EQ(fadeCalls, 102);
  EXPECT_LE(s->starAlpha, 0.0f);
  EXPECT_GT(s->starAlpha, -0.011f);
  EXPECT_NE(CurrentRandomState(), before);

  // Hidden: mode 1 does nothing at all, positions freeze.
  const float x1 = s->starX[1], alpha = s->starAlpha;
  const int32_t frozen = CurrentRandomState();
  DrawStarField(*s, 1);
  EXPECT_EQ(CurrentRandomState(), frozen);
  EXPECT_EQ(s->starX[1], x1);
  EXPECT_EQ(s->starAlpha, alpha);

  // Mode 2 unhides and draws at once, 0.01 above the last value.
  s->sceneIndex = 4;
  DrawStarField(*s, 2);
  EXPECT_EQ(s->starsHidden, 0);
  EXPECT_EQ(s->starAlpha, static_cast<float>(alpha + double(0.01f)));
  EXPECT_NE(CurrentRandomState(), frozen);
}

TEST_F(StarField, RenderedStarsAreGreyPoints) {
  Open(true);
  s->starAlpha = 0.99f;
  ClearFrame();
  DrawStarField(*s, 2);
  const Picture p = Read();
  int grey = 0, other = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgba c = p.At(x, y);
      if (IsBlack(c)) continue;
      if (c[0] == c[1] && c[1] == c[2] && c[0] >= 99 && c[0] <= 199) {
        ++grey;
      } else {
        ++other;
      }
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(grey, 190);  // 200 stars, a few may share a pixel
  EXPECT_LE(grey, 200);
}

}  // namespace
