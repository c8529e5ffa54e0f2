// The intro across the wrap of the 32-bit millisecond clock: booted just below 2^31 ms, the
// clock turns negative in the middle of scene 1, whose figure depends on it. Every value handed
// to the drawing back end stays finite, whether OpenGL draws (around the wrap) or nothing does.
#include <gtest/gtest.h>

#include <limits>

#include "tools/soak/clock_wrap.h"

namespace {

TEST(ClockWrap, MidSceneOneNothingNonFiniteReachesTheDrawingBackEnd) {
  // Scene 1 runs from frame 5492 to 7492; the wrap comes at about frame 6480.
  const ClockWrapRun run = RunAcrossClockWrap(108'000, 7'000, 10);
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.sceneAtWrap, 1);
  EXPECT_EQ(run.framesDrawnWithGL, 21);
  EXPECT_GT(run.calls, 0);
  EXPECT_EQ(run.nonFiniteCalls, 0) << "first in " << run.firstNonFinite;
}

// The checker itself: a NaN handed to the driver is counted once per call and named.
TEST(ClockWrap, TheCheckingDriverCountsNonFiniteArguments) {
  CheckingRender2DDriver checker(NullRender2DDriverInstance());
  checker.DrawLine({0, 0}, {1, 1});
  checker.DrawLine({0, std::numeric_limits<float>::quiet_NaN()}, {std::numeric_limits<float>::infinity(), 1});
  const DevicePoint points[] = {{0, 0}, {1, 1}, {2, -std::numeric_limits<float>::infinity()}};
  checker.DrawPolygon(points);
  EXPECT_EQ(checker.Seen().calls, 3);
  EXPECT_EQ(checker.Seen().nonFiniteCalls, 2);
  EXPECT_EQ(checker.Seen().firstNonFinite, "DrawLine");
}

}  // namespace
