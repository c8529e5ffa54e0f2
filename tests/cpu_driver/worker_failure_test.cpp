// A drawing thread's failure in the middle of the intro: it reaches the intro's own thread in
// the frame that failed (where the intro's failure handling ends the program with one line),
// every other band ends first, and nothing hangs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "gfx/cpu/cpu_render2d_driver.h"
#include "harness/harness.h"

namespace {

TEST(CpuDrawingThreads, AWorkersFailureReachesTheCallerAndTheNextFrameDraws) {
  OffscreenIntroOptions options;
  options.drawWith = Render2DChoice::Cpu;
  OffscreenIntro intro(options);
  CpuRender2DDriver::Instance()->SetThreads(3);
  intro.Render(700);
  CpuRender2DDriver::Instance()->FailNextFrame("a band ran out of memory");
  try {
    intro.Step();
    FAIL() << "the failure must surface in the frame that failed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "a band ran out of memory");
  }
  // Every band ended; the pool is still whole and the next frame is drawn in full.
  EXPECT_TRUE(intro.Step());
  const Picture next = intro.LastPicture();
  ASSERT_FALSE(next.rgba.empty());
  EXPECT_GT(next.Count(0, 0, 800, 600, [](Rgba p) { return !IsBlack(p); }), 10000);
  CpuRender2DDriver::Instance()->SetThreads(0);
}

}  // namespace
