// The 32-bit millisecond clock wraps after 2^31 ms of uptime. A scene or an animation timer that
// was started before the wrap must still run out after it, at the frame it would have anyway.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/display.h"
#include "harness/harness.h"
#include "intro/clock.h"

namespace {

TEST(MillisSince, ReadsAcrossTheWrapAndKeepsRoundingAsItIs) {
  struct Case {
    double now, since, elapsed;
  } cases[] = {
      {1'000'400, 1'000'000, 400},                  // the usual case
      {1'000'000, 1'000'000, 0},
      {1'999'999'999, 2'000'000'000, -1},           // a float reading a little ahead of the clock
      {-2'147'483'548.0, 2'147'483'520.0, 228},     // 100 ms after the wrap, started 128 ms before it
      {-2'147'483'648.0, 2'147'483'647.0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(MillisSince(c.now, c.since), c.elapsed) << c.now << " - " << c.since;
}

struct WrapRun {
  std::array<int64_t, 6> change{};  // the frame in which sceneIndex became k
  int64_t wrapFrame = -1;           // the first frame that read a negative clock
};

WrapRun RunToScene5(int32_t boot) {
  OffscreenIntroOptions options;
  options.bootMillis = boot;
  OffscreenIntro intro(options);
  WrapRun run;
  while (intro.Frame() < 30'000 && intro.State().sceneIndex < 5 && intro.Step()) {
    if (run.wrapFrame < 0 && ElapsedMillis() < 0) run.wrapFrame = intro.Frame();
    const int32_t k = intro.State().sceneIndex;
    if (k >= 0 && run.change[k] == 0) run.change[k] = intro.Frame();
  }
  return run;
}

// Clock readings near 2^31 are stored as floats 128 ms apart, which slows the timers that step
// every 100 or 150 ms, so the wrapped runs are compared with a run whose clock is just as high
// but wraps only after scene 5 has begun.
TEST(ClockWrap, ScenesStillEndWhenTheClockWrapsInsideThem) {
  const WrapRun high = RunToScene5(INT32_MAX - 700'000);
  ASSERT_EQ(high.wrapFrame, -1);
  ASSERT_GT(high.change[5], 0);
  for (const int32_t scene : {1, 3, 4}) {
    SCOPED_TRACE(scene);
    // Halfway through the scene; 60 frames take 1000 ms, after start-up's two presents.
    const int64_t wrapAt = (high.change[scene] + high.change[scene + 1]) / 2;
    const WrapRun wrapped = RunToScene5(static_cast<int32_t>(INT32_MAX - (wrapAt + 2) * 1000 / 60));
    ASSERT_GT(wrapped.wrapFrame, wrapped.change[scene]);
    ASSERT_LT(wrapped.wrapFrame, high.change[scene + 1]);
    for (int k = scene + 1; k <= 5; ++k) EXPECT_NEAR(wrapped.change[k], high.change[k], 10) << "scene " << k;
  }
}

}  // namespace
