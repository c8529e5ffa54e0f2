// A frame the window cannot show is an error, never a silently skipped present: on a window
// system that gives a window without GL no surface (as a Wayland compositor can), the intro would
// otherwise play its music with nothing on screen and no way to reach it.
#include <gtest/gtest.h>

#include <string>

#include "display/fake_platform.h"
#include "gfx/render2d.h"
#include "gfx/render2d_module.h"
#include "platform/display.h"
#include "platform/presentation.h"

namespace {

class FramePresentation : public FakeDisplayTest {
 protected:
  void SetUp() override {
    FakeDisplayTest::SetUp();
    ChooseRender2DDriver(Render2DChoice::Cpu);
    StartRender2DModule();
  }
  void TearDown() override {
    FakeDisplayTest::TearDown();
    ChooseRender2DDriver(Render2DChoice::Automatic);
  }
};

TEST_F(FramePresentation, PixelSurfaceShowsEveryFrameHandedOver) {
  ASSERT_TRUE(OpenRender2DDisplay(800, 600, 32, 60, 0)) << LastDisplayError();
  const int atOpen = log.pixelFrames;  // making the display current presents it twice
  EXPECT_EQ(atOpen, 2);
  for (int i = 0; i < 3; ++i) {
    ClearFrame();
    FillRect(10, 10, 20, 20);
    PresentFrame(-1);
  }
  EXPECT_EQ(log.pixelFrames, atOpen + 3);
  EXPECT_EQ(log.swaps, log.pixelFrames);
}

// The failure comes through PresentFrame with the window system's reason as its one line.
TEST_F(FramePresentation, AFrameThatCannotBeShownThrowsItsReason) {
  ASSERT_TRUE(OpenRender2DDisplay(800, 600, 32, 60, 0)) << LastDisplayError();
  const int swapsBefore = log.swaps;
  log.surfaceFailure = "the window has no surface to show the frame: no framebuffer";
  ClearFrame();
  try {
    PresentFrame(-1);
    FAIL() << "a frame that could not be shown was reported as shown";
  } catch (const PresentError& e) {
    EXPECT_EQ(std::string(e.what()), log.surfaceFailure);
  }
  EXPECT_EQ(log.swaps, swapsBefore);  // nothing was shown in its place
  CloseDisplay();
  EXPECT_EQ(log.windowsLive, 0);
}

// A window that cannot show even the first cleared frames is a display that did not open: null,
// the reason in LastDisplayError, and no window left behind.
TEST_F(FramePresentation, AWindowThatCannotShowItsFirstFrameDoesNotOpen) {
  log.surfaceFailure = "the window has no surface to show the frame: no framebuffer";
  EXPECT_FALSE(OpenRender2DDisplay(800, 600, 32, 60, 0));
  EXPECT_EQ(LastDisplayError(), log.surfaceFailure);
  EXPECT_EQ(log.windowsLive, 0);
  EXPECT_EQ(DisplayWidth(), 0);
  log.surfaceFailure.clear();
  EXPECT_TRUE(OpenRender2DDisplay(800, 600, 32, 60, 0)) << LastDisplayError();
}

}  // namespace
