// Escape: found held at a frame's exit check, it starts the fade to white; the program ends in
// the 201st exit frame with code 0, before that frame is presented.
#include <gtest/gtest.h>

#include "platform/offscreen/offscreen_platform.h"
#include "harness/harness.h"

namespace {
constexpr int kEscape = 27;
}

TEST(ExitOnEscape, EndsInThe201stExitFrame) {
  for (int64_t pressed : {1, 100, 680, 900}) {
    SCOPED_TRACE(pressed);
    OffscreenIntro intro;
    intro.PressKey(kEscape, pressed);
    intro.RunTo(pressed - 1);
    EXPECT_EQ(intro.State().exitRequested, 0);
    intro.RunTo(pressed);
    EXPECT_EQ(intro.State().exitRequested, 1);
    EXPECT_EQ(intro.State().exitAlpha, 0.005f);  // the first overlay had alpha 0

    intro.RunTo(pressed + 199);
    EXPECT_FALSE(intro.Ended());
    EXPECT_FALSE(intro.Step());
    EXPECT_TRUE(intro.Ended());
    EXPECT_EQ(intro.Frame(), pressed + 200);
    EXPECT_EQ(intro.ExitCode(), 0);
    // 200 exit frames were presented; the 201st was not.
    EXPECT_EQ(intro.Offscreen().FramesPresented(), 2 /* start-up's cleared frames */ + (pressed - 1) + 200);
  }
}

TEST(ExitOnEscape, FurtherPressesChangeNothing) {
  OffscreenIntro intro;
  intro.PressKey(kEscape, 50);
  intro.ReleaseKey(kEscape, 60);
  intro.PressKey(kEscape, 120);  // pressed again and then held to the end
  intro.RunTo(10'000);
  EXPECT_TRUE(intro.Ended());
  EXPECT_EQ(intro.Frame(), 50 + 200);
  EXPECT_EQ(intro.ExitCode(), 0);
}

TEST(ExitOnEscape, PressAndReleaseBetweenTwoChecksIsNotSeen) {
  OffscreenIntro intro;
  intro.PressKey(kEscape, 30);
  intro.ReleaseKey(kEscape, 30);
  intro.RunTo(300);
  EXPECT_FALSE(intro.Ended());
  EXPECT_EQ(intro.State().exitRequested, 0);
}

TEST(ExitOnEscape, LastPresentedFrameIsAlmostWhite) {
  constexpr int64_t kPressed = 700;  // the logo at rest, scene 0 under it
  OffscreenIntro intro;
  intro.PressKey(kEscape, kPressed);
  const Picture last = intro.Render(kPressed + 199);
  ASSERT_FALSE(last.Empty());
  EXPECT_FALSE(intro.Step());
  EXPECT_TRUE(intro.Ended());
  // White over alpha 0.995: every pixel, the logo's included, is at least 253 in every channel.
  EXPECT_EQ(last.Count(0, 0, 800, 600, [](Rgba p) { return !IsBrighterThan(p, 253); }), 0);
  // Midway the logo still shows through the white.
  OffscreenIntro halfway;
  halfway.PressKey(kEscape, kPressed);
  const Picture middle = halfway.Render(kPressed + 100);
  EXPECT_GT(middle.Count(0, 10, 800, 138, [](Rgba p) { return !IsBrighterThan(p, 200); }), 1000);
  EXPECT_EQ(middle.Count(0, 0, 800, 600, [](Rgba p) { return !IsBrighterThan(p, 120); }), 0);
}
