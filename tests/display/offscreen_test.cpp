// The offscreen platform under the GL display driver: real GL contexts, the virtual clock and
// scripted keys.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/window_graphics.h"
#include "platform/input.h"
#include "platform/offscreen/offscreen_platform.h"

namespace {

// Installs an offscreen platform for a test, drives it through the display calls or a window of
// its own, then checks its log, clock, key state and pixels. Install has to come first, because it
// makes the platform that later calls reach and selects the driver that opens displays on it.
// Ownership goes to SetPlatform, so the fixture's pointer and the returned reference only borrow
// the platform. TearDown unwinds in the opposite order, closing the display while its driver and
// platform are still in place.
class Offscreen : public ::testing::Test {
 protected:
  OffscreenPlatform& Install(OffscreenOptions options = {}) {
    // The raw pointer is taken before the move, which leaves p empty.
    auto p = std::make_unique<OffscreenPlatform>(options);
    platform = p.get();
    SetPlatform(std::move(p));
    SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
    return *platform;
  }
  void TearDown() override {
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
  }
  OffscreenPlatform* platform = nullptr;
};

TEST_F(Offscreen, FullScreenDisplayDrawsIntoAFramebufferReadBackAsPresented) {
  auto& p = Install();
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0)) << LastDisplayError();
  EXPECT_EQ(DisplayWidth(), 800);
  EXPECT_TRUE(p.Log().modeInForce);
  EXPECT_EQ(p.Log().modeHertz, 60);
  p.SetCaptureOnSwap(true);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 599, 1, 1);  // GL's bottom-up rows: this is the picture's top-left pixel
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  PresentFrame(-1);
  const auto& frame = p.LastSwappedFrame();
  ASSERT_EQ(frame.size(), 800u * 600u * 4u);
  EXPECT_EQ(frame[0], 0);  // top-left is blue
  EXPECT_EQ(frame[2], 255);
  // Byte offset of column 400 in row 300, at four bytes a pixel: (240000 + 400) * 4 = 961600. Red
  // is at that offset and blue two bytes on.
  const size_t mid = (300 * 800 + 400) * 4;
  EXPECT_EQ(frame[mid], 255);  // elsewhere red
  EXPECT_EQ(frame[mid + 2], 0);
  EXPECT_EQ(p.ReadWindowPixels(), frame);
  EXPECT_EQ(p.Log().sleeps, 0) << "full screen paces on the (virtual) vertical blank";
}

TEST_F(Offscreen, RequestedWindowSizeIsTheFramebufferSize) {
  auto& p = Install();
  // Depth 0 asks for a window rather than full screen, so no display mode may be in force
  // afterwards.
  ASSERT_TRUE(OpenDisplay(320, 200, 0, 0, 0)) << LastDisplayError();
  EXPECT_EQ(DisplayWidth(), 320);
  EXPECT_EQ(DisplayHeight(), 200);
  EXPECT_EQ(p.ReadWindowPixels().size(), 320u * 200u * 4u);
  EXPECT_FALSE(p.Log().modeInForce);
}

TEST_F(Offscreen, RefusalsGiveNoDisplay) {
  struct Case {
    const char* name;
    OffscreenOptions options;
    const char* error;
  };
  OffscreenOptions noWindows, noModes;
  noWindows.refuseWindows = true;
  noModes.refuseAllModes = true;
  for (const auto& c : {Case{"windows", noWindows, "the offscreen platform was told to refuse windows"},
                        Case{"modes", noModes, "GLGraphicsDriver failed to set display mode"}}) {
    // Every case gets a fresh platform, so the live-window count read below belongs to this
    // attempt alone.
    auto& p = Install(c.options);
    EXPECT_FALSE(OpenDisplay(800, 600, 32, 60, 0)) << c.name;
    EXPECT_EQ(LastDisplayError(), c.error) << c.name;
    EXPECT_EQ(p.Log().windowsLive, 0) << c.name;
    EXPECT_EQ(DisplayWidth(), 0) << c.name;
  }
}

TEST_F(Offscreen, WithoutGLTheDisplayStillOpensAndPresents) {
  OffscreenOptions options;
  options.withGL = false;
  auto& p = Install(options);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  for (int i = 0; i < 3; ++i) PresentFrame(-1);
  EXPECT_EQ(p.FramesPresented(), 3);
  EXPECT_TRUE(p.ReadWindowPixels().empty());
}

TEST_F(Offscreen, APictureIsWrittenOverOnlyWhenNobodyElseHoldsIt) {
  // A window without GL keeps the buffer its pixels were copied into; the capture tool reads
  // that buffer on other threads while the next frames are handed over. Held by nobody else, it
  // takes the next picture: one frame-sized buffer, not two.
  auto& p = Install();
  p.SetCaptureOnSwap(true);
  WindowRequest request;
  request.withGL = false;
  request.width = 4;
  request.height = 2;
  std::string why;
  const auto window = p.CreateWindow(request, why);
  ASSERT_TRUE(window) << why;
  constexpr int kPitch = 20;  // wider than a row: the padding is not part of the picture
  const auto present = [&](uint8_t level) {
    // This buffer dies when the lambda returns, so the frames compared later must be copies. The
    // 0xEE padding would show up in them if a row were copied by its pitch of 20 bytes instead of
    // its 16 bytes of pixels.
    std::vector<uint8_t> drawn(2 * kPitch, 0xEE);
    for (int y = 0; y < 2; ++y) std::fill_n(drawn.begin() + y * kPitch, 16, level);
    window->SetPixels(drawn.data(), 4, 2, kPitch);
    window->Swap();
    return p.SharedSwappedFrame();
  };
  const auto filled = [](uint8_t level) { return std::vector<uint8_t>(32, level); };
  auto first = present(1);
  const auto second = present(2);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, filled(1));
  EXPECT_EQ(*second, filled(2));
  EXPECT_EQ(p.LastSwappedFrame(), filled(2));
  EXPECT_EQ(p.ReadWindowPixels(), filled(2));
  first.reset();  // its buffer may now take a later picture; the held one stays as it was
  // The temporary pointer is released at the end of each statement, so a loop frame's buffer is
  // free again before the next one, while second stays held throughout.
  for (uint8_t level = 3; level < 6; ++level) EXPECT_EQ(*present(level), filled(level));
  EXPECT_EQ(*second, filled(2));
  // Only the address is kept: the owning pointer is gone after this statement, so picture 7 must
  // land in the same buffer as picture 6.
  const std::vector<uint8_t>* alone = present(6).get();
  EXPECT_EQ(present(7).get(), alone);
  EXPECT_EQ(p.LastSwappedFrame(), filled(7));
  EXPECT_EQ(*second, filled(2));
}

TEST_F(Offscreen, VirtualClockAdvances16_17_17PerPresentedFrame) {
  OffscreenOptions options;
  options.withGL = false;
  options.bootMillis = 10'000'000;
  Install(options);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  const int32_t start = ElapsedMillis();
  EXPECT_EQ(start, 10'000'000);
  std::vector<int32_t> steps;
  int32_t last = start;
  for (int i = 0; i < 60; ++i) {
    PresentFrame(-1);
    steps.push_back(ElapsedMillis() - last);
    last = ElapsedMillis();
  }
  EXPECT_EQ((std::vector<int32_t>(steps.begin(), steps.begin() + 6)), (std::vector<int32_t>{16, 17, 17, 16, 17, 17}));
  // Three frames take 16 + 17 + 17 = 50 ms, so 60 frames take 20 * 50 = 1000 ms with no drift.
  EXPECT_EQ(last - start, 1000);
}

TEST_F(Offscreen, VirtualClockWrapsLikeA32BitCounter) {
  OffscreenOptions options;
  options.withGL = false;
  options.bootMillis = INT32_MAX - 10;
  auto& p = Install(options);
  p.FramePresented();
  // The first step is 16 ms: ten reach INT32_MAX, the eleventh wraps to INT32_MIN and five more
  // remain.
  EXPECT_EQ(p.Millis(), INT32_MIN + 5);
}

TEST_F(Offscreen, ScriptedKeysArriveWhileTheirFrameIsDrawn) {
  OffscreenOptions options;
  options.withGL = false;
  auto& p = Install(options);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  p.ScriptKeyDown(27, 3);
  p.ScriptKeyUp(27, 5);
  std::vector<int32_t> seen;  // IsKeyDown(27) while drawing frames 1..6
  for (int frame = 1; frame <= 6; ++frame) {
    // Read before the frame is presented, so a key scripted for frame 3 must arrive once frame 2
    // has been presented. Released at 5, it reads as down in frames 3 and 4 only.
    seen.push_back(IsKeyDown(27));
    PresentFrame(-1);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 1, 1, 0, 0}));
  // Holding the key over two frames still counts as one hit.
  EXPECT_EQ(TakeKeyHits(27), 1);
}

TEST_F(Offscreen, ExitProcessThrowsProgramExit) {
  auto& p = Install();
  try {
    p.ExitProcess(3);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
    return;
  }
  // Reached only if ExitProcess returns instead of throwing.
  FAIL();
}

}  // namespace
