// The platform refusing the full-screen mode, and focus moving away and back, through a window
// that refuses or accepts on command. On a real X server (tests/e2e/full_screen_focus.sh) only
// acceptance at 60 Hz, acceptance at another rate and the desktop coming back can be shown;
// refusing both ways needs this fake: the real window falls back to a scaled desktop instead.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "display/fake_platform.h"
#include "platform/display.h"
#include "platform/window_graphics.h"
#include "platform/input.h"
#include "platform/system_driver.h"

namespace {

using K = PlatformEvent::Kind;

class FullScreenRefusal : public FakeDisplayTest {
 protected:
  // Queues window messages and polls them as the intro does, by asking for Escape.
  void Deliver(std::initializer_list<K> kinds) {
    for (K kind : kinds) platform->pending.push_back(PlatformEvent{kind});
    IsKeyDown(27);
  }
};

// Focus back after a loss asks for the mode again, as at start-up: with the rate, then without.
TEST_F(FullScreenRefusal, RegainedFocusAsksWithTheRateThenWithout) {
  struct Case {
    const char* name;
    bool refuseRate;
    std::vector<int> ratesAskedOnRegain;
    int intervalAfter;  // 1 either way: a mode at another rate still shows whole frames
  };
  for (const Case& c : {Case{"rate accepted", false, {60}, 1}, Case{"rate refused", true, {60, 0}, 1}}) {
    SCOPED_TRACE(c.name);
    log = FakeLog{};
    ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
    Deliver({K::FocusLost});
    ASSERT_FALSE(log.modeInForce);
    log.refuseRate = c.refuseRate;
    log.modeRates.clear();
    Deliver({K::FocusGained});
    EXPECT_TRUE(log.modeInForce);
    EXPECT_EQ(log.modeRates, c.ratesAskedOnRegain);
    EXPECT_EQ(log.swapIntervalsSet.back(), c.intervalAfter);
    CloseDisplay();
    EXPECT_EQ(log.windowsLive, 0);
  }
}

// Refused both ways on the way back: nothing is in force to fall back on, so polling raises the
// error (the intro ends with it as its one line). The desktop keeps its own mode, the display
// stays closable, and input still works.
TEST_F(FullScreenRefusal, RefusedBothWaysOnRegainRaisesTheErrorFromPolling) {
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  Deliver({K::FocusLost});
  log.refuseAll = true;
  platform->pending.push_back(PlatformEvent{K::FocusGained});
  try {
    IsKeyDown(27);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "GLGraphicsDriver failed to set display mode");
  }
  EXPECT_FALSE(log.modeInForce);
  EXPECT_EQ(log.restores, 1);
  EXPECT_EQ(DisplayWidth(), 800);

  // The poll guard was released on the way out: later messages still arrive.
  PlatformEvent escape{K::KeyDown};
  escape.code = 27;
  platform->pending.push_back(escape);
  EXPECT_EQ(IsKeyDown(27), 1);

  // A later focus gain, with the mode offered again, switches back.
  log.refuseAll = false;
  Deliver({K::FocusLost, K::FocusGained});
  EXPECT_TRUE(log.modeInForce);

  CloseDisplay();
  EXPECT_EQ(log.restores, 2) << "closing gives the desktop its mode back once";
  EXPECT_EQ(log.windowsLive, 0);
}

// Focus notices that change nothing: a loss while no mode is in force, a windowed display.
TEST_F(FullScreenRefusal, FocusNoticesWithoutAModeInForceChangeNothing) {
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  Deliver({K::FocusLost, K::FocusLost});
  EXPECT_EQ(log.restores, 1);
  EXPECT_EQ(log.minimizes, 1);
  CloseDisplay();

  log = FakeLog{};
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
  Deliver({K::FocusLost, K::FocusGained});
  EXPECT_EQ(log.restores, 0);
  EXPECT_EQ(log.minimizes, 0);
  EXPECT_TRUE(log.modeRates.empty());
}

// The close button is recorded; the full-screen mode, the window and the presenting go on.
TEST_F(FullScreenRefusal, CloseRequestLeavesTheModeAndTheWindow) {
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  Deliver({K::CloseRequested});
  EXPECT_EQ(CurrentInputState().closeRequested, 1);
  EXPECT_TRUE(log.modeInForce);
  EXPECT_EQ(log.restores, 0);
  EXPECT_EQ(log.windowsLive, 1);
  const int swaps = log.swaps;
  PresentFrame(-1);
  EXPECT_EQ(log.swaps, swaps + 1);
}

}  // namespace
