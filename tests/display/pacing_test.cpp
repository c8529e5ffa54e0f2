// Frame pacing, the display state and full-screen handling over a platform with a fake clock.
#include <gtest/gtest.h>

#include <numeric>

#include "display/fake_platform.h"
#include "platform/blank_judge.h"
#include "platform/display.h"
#include "platform/window_graphics.h"
#include "platform/system_driver.h"
#include "support/exit_actions.h"

namespace {

class DisplayFixture : public FakeDisplayTest {
 protected:
  void Present(int n, int32_t sync = -1) {
    for (int i = 0; i < n; ++i) PresentFrame(sync);
  }
};

using Pacing = DisplayFixture;

TEST_F(Pacing, WindowAt60HzWaitsOnA16_17_17Schedule) {
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
  Present(60);
  ASSERT_EQ(log.sleeps.size(), 60u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(log.sleeps[i], i % 3 == 0 ? 16 : 17) << "frame " << i + 1;
  EXPECT_EQ(std::accumulate(log.sleeps.begin(), log.sleeps.end(), 0), 1000);
  EXPECT_EQ(log.now, 6000);
  // Timed pacing presents without the vertical blank.
  EXPECT_EQ(log.swapIntervalsSet, std::vector<int>{0});
  EXPECT_EQ(log.swaps, 60);
}

TEST_F(Pacing, LateFrameMovesTheSchedule) {
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
  Present(1);  // due at 5016
  log.now += 16 + 17 + 30;  // 30 ms past the next due time (5033)
  log.sleeps.clear();
  Present(1);
  EXPECT_TRUE(log.sleeps.empty()) << "a late frame is presented at once";
  const int32_t presentedAt = log.now;
  Present(1);
  ASSERT_EQ(log.sleeps.size(), 1u);
  // Due 17 ms after the late frame (the third step of 16, 17, 17), not earlier.
  EXPECT_EQ(log.sleeps[0], 17);
  EXPECT_EQ(log.now, presentedAt + 17);
}

TEST_F(Pacing, ScheduleSurvivesTheCounterWrapping) {
  log.now = INT32_MAX - 20;
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
  Present(3);
  EXPECT_EQ(log.sleeps, (std::vector<int32_t>{16, 17, 17}));
}

TEST_F(Pacing, NeverWaitsWithoutARateOrForSync0) {
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 0, 0));
  Present(10);
  EXPECT_TRUE(log.sleeps.empty());
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
  Present(10, 0);
  EXPECT_TRUE(log.sleeps.empty());
  EXPECT_EQ(log.swapIntervalsSet.back(), 0);
  Present(1, 1);
  EXPECT_EQ(log.swapIntervalsSet.back(), 1);
  EXPECT_TRUE(log.sleeps.empty());
}

TEST_F(Pacing, FullScreenWaitsForTheVerticalBlankNotTheClock) {
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  EXPECT_TRUE(log.modeInForce);
  Present(30);
  EXPECT_TRUE(log.sleeps.empty());
  EXPECT_EQ(WindowGraphicsDriver()->SwapInterval(), 1);
  EXPECT_EQ(log.swaps, 30);
  // The interval is set once, not per frame.
  EXPECT_LE(log.swapIntervalsSet.size(), 2u);
}

TEST_F(Pacing, FullScreenWithoutA60HzBlankFallsBackToTheTimedSchedule) {
  log.blankKnown60 = false;
  log.swapModel.refreshHz = 0;  // swaps never wait, as on a virtual X server
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  EXPECT_EQ(CurrentPacing(), ::Pacing::Timed);
  Present(3);
  EXPECT_EQ(log.sleeps, (std::vector<int32_t>{16, 17, 17}));
  // Where swap control exists, the timed schedule still waits for the blank.
  EXPECT_EQ(WindowGraphicsDriver()->SwapInterval(), 1);
  // Never a swap that does not wait under the timed schedule, so never a new look at the blank.
  Present(3000);
  EXPECT_EQ(CurrentPacing(), ::Pacing::Timed);
  EXPECT_EQ(log.sleeps.size(), 3003u);
}

// Screens the display knows nothing about beforehand: it times its blank when it opens and keeps
// watching. Each frame takes 3 ms of drawing. A 60 Hz blank, however the driver queues frames or
// however slow its first swap, ends in vertical-blank pacing; other rates end in the timed
// schedule, still waiting for the blank (interval 1), and show 60 frames a second.
TEST_F(Pacing, FullScreenJudgesItsBlankByTimingIt) {
  struct Case {
    const char* name;
    SwapModel model;
    ::Pacing expected;
  };
  const Case cases[] = {
      {"60 Hz", {60, 0, 0}, ::Pacing::VerticalBlank},
      {"59.94 Hz", {59.94, 0, 0}, ::Pacing::VerticalBlank},
      {"60 Hz, two frames queued ahead", {60, 2, 0}, ::Pacing::VerticalBlank},
      {"60 Hz, three frames queued ahead", {60, 3, 0}, ::Pacing::VerticalBlank},
      {"60 Hz, slow first swap", {60, 0, 250}, ::Pacing::VerticalBlank},
      {"60 Hz, queued ahead and slow first swap", {60, 3, 400}, ::Pacing::VerticalBlank},
      {"75 Hz", {75, 0, 0}, ::Pacing::Timed},
      {"75 Hz, queued ahead", {75, 2, 0}, ::Pacing::Timed},
      {"120 Hz", {120, 0, 0}, ::Pacing::Timed},
      {"144 Hz", {144, 0, 0}, ::Pacing::Timed},
      {"no blank at all", {0, 0, 0}, ::Pacing::Timed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log = FakeLog{};
    log.blankKnown60 = false;
    log.swapModel = c.model;
    ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
    EXPECT_EQ(CurrentPacing(), c.expected) << "when it opens";
    EXPECT_GT(log.blackFrames, 0) << "the blank is timed with black frames, not the intro's";
    int32_t at600 = 0;
    for (int i = 0; i < 1200; ++i) {
      log.now += 3;
      PresentFrame(-1);
      if (i == 600) log.sleeps.clear(), at600 = log.now;
    }
    EXPECT_EQ(CurrentPacing(), c.expected) << "after 20 s";
    EXPECT_EQ(WindowGraphicsDriver()->SwapInterval(), 1);
    if (c.expected == ::Pacing::VerticalBlank) {
      EXPECT_TRUE(log.sleeps.empty());
    } else {
      // The last 599 frames took 599 / 60 s, less what one new look at the blank, presenting
      // at the blank's own rate, saved.
      const int look = BlankJudge::kWarmUp + BlankJudge::kMeasured + 1;
      const double saved = c.model.refreshHz > 0 ? look * (1000 / 60.0 - 1000 / c.model.refreshHz) : 0;
      EXPECT_GE(log.sleeps.size(), static_cast<size_t>(599 - look));
      EXPECT_LE(log.now - at600, 599 * 1000 / 60 + 20);
      EXPECT_GE(log.now - at600, 599 * 1000 / 60 - saved - 20);
    }
    CloseDisplay();
  }
}

// The evidence changes during the run: a screen that goes from 75 to 60 Hz (the mode switched
// again) is paced by its blank soon after; one whose blank stops waiting (no more swap control)
// goes to the timed schedule within a second, never running ahead for long.
TEST_F(Pacing, FullScreenFollowsTheBlankWhenItChanges) {
  log.blankKnown60 = false;
  log.swapModel = {75, 0, 0};
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  ASSERT_EQ(CurrentPacing(), ::Pacing::Timed);
  Present(100);
  log.swapModel.refreshHz = 60;
  int frames = 0;
  while (CurrentPacing() != ::Pacing::VerticalBlank && frames < 3000) {
    log.now += 3;
    PresentFrame(-1);
    ++frames;
  }
  EXPECT_EQ(CurrentPacing(), ::Pacing::VerticalBlank);
  EXPECT_LE(frames, 1200) << "a new look at the blank within 20 s";

  log.swapModel.refreshHz = 0;
  const int32_t start = log.now;
  frames = 0;
  while (CurrentPacing() != ::Pacing::Timed && frames < 3000) {
    log.now += 3;
    PresentFrame(-1);
    ++frames;
  }
  EXPECT_EQ(CurrentPacing(), ::Pacing::Timed);
  EXPECT_LE(frames, 2 * (BlankJudge::kWarmUp + BlankJudge::kMeasured));
  Present(60);
  EXPECT_GE(log.now - start, 1000) << "the 60 frames after the switch take a second";
}

TEST_F(Pacing, EveryPresentedFrameReachesThePlatform) {
  Present(1);  // no display at all: nothing to flip, the frame still counts
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
  Present(2, -1);
  Present(2, 0);
  Present(2, 1);
  EXPECT_EQ(log.framesPresented, 7);
}

using DisplayState = DisplayFixture;

TEST_F(DisplayState, SettingsExistOnlyWhileADisplayIsOpen) {
  EXPECT_EQ(DisplayWidth(), 0);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  EXPECT_EQ(DisplayWidth(), 800);
  EXPECT_EQ(DisplayHeight(), 600);
  EXPECT_EQ(DisplayDepth(), 32);
  EXPECT_EQ(DisplayHertz(), 60);
  CloseDisplay();
  EXPECT_EQ(DisplayWidth(), 0);
  EXPECT_EQ(DisplayHeight(), 0);
  EXPECT_EQ(DisplayHertz(), 0);
  EXPECT_EQ(log.windowsLive, 0);
  EXPECT_FALSE(CurrentGraphics());
}

TEST_F(DisplayState, GraphicsSequenceSkipsZero) {
  SetGraphicsSequence(-1);
  SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
  EXPECT_EQ(GraphicsSequence(), 1);
  SetGraphicsSequence(INT32_MAX);
  SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
  EXPECT_EQ(GraphicsSequence(), INT32_MIN);
}

TEST_F(DisplayState, SecondOpenClosesTheFirstAndBumpsTwice) {
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 0, 0));
  const int32_t before = GraphicsSequence();
  ASSERT_TRUE(OpenDisplay(320, 240, 0, 0, 0));
  EXPECT_EQ(GraphicsSequence(), before + 2);
  EXPECT_EQ(log.windowsLive, 1);
  EXPECT_EQ(DisplayWidth(), 320);
}

TEST_F(DisplayState, FailedCreationGivesNullAndLeavesNothingCurrent) {
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 0, 0));
  log.refuseWindows = true;
  const int32_t before = GraphicsSequence();
  EXPECT_FALSE(OpenDisplay(640, 480, 0, 0, 0));
  EXPECT_EQ(LastDisplayError(), "fake: no windows");
  // The earlier display is closed by the attempt; nothing else changes.
  EXPECT_EQ(GraphicsSequence(), before + 1);
  EXPECT_EQ(DisplayWidth(), 0);
  EXPECT_EQ(log.windowsLive, 0);
  Present(1);  // harmless with nothing open
}

// A driver that cannot make a display and says nothing about why.
class SilentRefusal : public TGraphicsDriver {
 public:
  std::vector<TGraphicsMode> GraphicsModes() override { return {}; }
  std::shared_ptr<TGraphics> AttachGraphics(void*, int32_t) override { return nullptr; }
  std::shared_ptr<TGraphics> CreateGraphics(int32_t, int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
  void SetGraphics(const std::shared_ptr<TGraphics>&) override {}
  void Flip(int32_t) override {}
};

TEST_F(DisplayState, FailureReasonBelongsToTheLastAttempt) {
  log.refuseWindows = true;
  EXPECT_FALSE(OpenDisplay(640, 480, 0, 0, 0));
  EXPECT_EQ(LastDisplayError(), "fake: no windows");
  SilentRefusal silent;
  SelectGraphicsDriver(&silent, DisplayDoubleBuffered);
  EXPECT_FALSE(OpenDisplay(640, 480, 0, 0, 0));
  EXPECT_EQ(LastDisplayError(), "the display could not be created");
  log.refuseWindows = false;
  SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
  EXPECT_TRUE(OpenDisplay(640, 480, 0, 0, 0));
  EXPECT_EQ(LastDisplayError(), "");
}

TEST_F(DisplayState, ContextIsMadeCurrentOnlyWhenItChanges) {
  auto graphics = OpenDisplay(640, 480, 0, 0, 0);
  ASSERT_TRUE(graphics);
  const int made = log.makeCurrents;
  EXPECT_GE(made, 1);
  MakeGraphicsCurrent(graphics);
  MakeGraphicsCurrent(graphics);
  EXPECT_EQ(log.makeCurrents, made);
  MakeGraphicsCurrent(nullptr);
  EXPECT_EQ(log.releases, 1);
  EXPECT_EQ(DisplayWidth(), 0);
  Present(1, 1);  // nothing current: no swap
  EXPECT_EQ(log.swaps, 0);
  MakeGraphicsCurrent(graphics);
  EXPECT_EQ(log.makeCurrents, made + 1);
  EXPECT_EQ(DisplayWidth(), 640);
}

using FullScreen = DisplayFixture;

TEST_F(FullScreen, RefusedRateIsRetriedWithoutIt) {
  log.refuseRate = true;
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  EXPECT_EQ(log.modeRates, (std::vector<int>{60, 0}));
  EXPECT_TRUE(log.modeInForce);
  // Any rate: the frames follow the timed schedule, and still wait for the blank.
  EXPECT_EQ(log.swapIntervalsSet, std::vector<int>{1});
  EXPECT_EQ(CurrentPacing(), ::Pacing::Timed);
}

TEST_F(FullScreen, RefusedModeFailsWithTheErrorText) {
  log.refuseAll = true;
  EXPECT_FALSE(OpenDisplay(800, 600, 32, 60, 0));
  EXPECT_EQ(LastDisplayError(), "GLGraphicsDriver failed to set display mode");
  EXPECT_EQ(log.windowsLive, 0);
  EXPECT_EQ(DisplayWidth(), 0);
}

TEST_F(FullScreen, FocusLossRestoresTheDesktopAndFocusGainSwitchesBack) {
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  DispatchPlatformEvent({PlatformEvent::Kind::FocusLost});
  EXPECT_FALSE(log.modeInForce);
  EXPECT_EQ(log.minimizes, 1);
  EXPECT_EQ(log.swapIntervalsSet.back(), 0);
  DispatchPlatformEvent({PlatformEvent::Kind::FocusGained});
  EXPECT_TRUE(log.modeInForce);
  EXPECT_EQ(log.swapIntervalsSet.back(), 1);
  // A repeated focus notice does not ask for the mode again.
  const size_t requests = log.modeRates.size();
  DispatchPlatformEvent({PlatformEvent::Kind::FocusGained});
  EXPECT_EQ(log.modeRates.size(), requests);
}

TEST_F(FullScreen, EndProgramRestoresTheDesktopMode) {
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  try {
    EndProgram();
    FAIL() << "EndProgram returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_FALSE(log.modeInForce);
  EXPECT_EQ(log.windowsLive, 0);
  EXPECT_EQ(DisplayWidth(), 0);
}

}  // namespace
