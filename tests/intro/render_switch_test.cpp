// The harness draws a frame by running the frames before it with the driver that draws
// nothing and switching to OpenGL just before it. That must give the frame a run drawn with
// OpenGL from start-up on presents.
#include <gtest/gtest.h>

#include "harness/harness.h"

TEST(RenderSwitch, FrameMatchesAFullOpenGLRun) {
  // Band, rule, logo at rest, the first characters of the scroller, scene 0 fading in, stars.
  constexpr int64_t kFrame = 760;
  OffscreenIntroOptions full;
  full.drawFromStart = true;
  OffscreenIntro reference(full);
  reference.RunTo(kFrame);
  const Picture expected = reference.LastPicture();
  ASSERT_FALSE(expected.Empty());

  OffscreenIntro switched;
  const Picture got = switched.Render(kFrame);
  ASSERT_FALSE(got.Empty());
  ASSERT_EQ(got.width, 800);
  ASSERT_EQ(got.height, 600);
  int64_t differing = 0;
  for (size_t i = 0; i < got.rgba.size(); i += 4)
    if (got.rgba[i] != expected.rgba[i] || got.rgba[i + 1] != expected.rgba[i + 1] ||
        got.rgba[i + 2] != expected.rgba[i + 2])
      ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(switched.State().logoDrop, reference.State().logoDrop);
}
