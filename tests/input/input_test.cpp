// Key, character and mouse tables fed by platform messages through the system driver.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/window_graphics.h"
#include "platform/input.h"
#include "platform/offscreen/offscreen_platform.h"
#include "platform/system_driver.h"

namespace {

using K = PlatformEvent::Kind;

PlatformEvent Key(K kind, int code, bool repeat = false) {
  PlatformEvent e{kind};
  e.code = code;
  e.repeat = repeat;
  return e;
}

// The code is the button number for presses and releases, and the signed number of steps for the
// wheel.
PlatformEvent Mouse(K kind, int code, int x = 0, int y = 0) {
  PlatformEvent e{kind};
  e.code = code;
  e.x = x;
  e.y = y;
  return e;
}

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenOptions options;
    options.withGL = false;
    auto p = std::make_unique<OffscreenPlatform>(options);
    // The raw pointer is taken before the move empties p, because the tests go on queueing events
    // and reading the log through it. It stays usable until TearDown replaces the platform.
    platform = p.get();
    SetPlatform(std::move(p));
    SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
    ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  }
  void TearDown() override {
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
  }
  // Queues and returns; the tables change when a later query such as IsKeyDown, or PollSystem,
  // drains the queue. Events given in one call therefore arrive in the same poll.
  void Send(std::initializer_list<PlatformEvent> events) {
    for (const auto& e : events) platform->QueueEvent(e);
  }
  OffscreenPlatform* platform = nullptr;
};

using Keys = InputFixture;

TEST_F(Keys, HeldKeyIsDownInEveryPollButHitOnce) {
  Send({Key(K::KeyDown, 27)});
  for (int frame = 0; frame < 100; ++frame) {
    ASSERT_EQ(IsKeyDown(27), 1) << frame;
    // Auto-repeat arrives while the key is held; it adds no hits.
    Send({Key(K::KeyDown, 27, true)});
  }
  // Taking the hits resets the count but not the down state: one real press gives 1, then 0, while
  // the key still reads as held. The last repeat is still queued at this point and must add
  // nothing.
  EXPECT_EQ(TakeKeyHits(27), 1);
  EXPECT_EQ(TakeKeyHits(27), 0);
  EXPECT_EQ(IsKeyDown(27), 1);
}

TEST_F(Keys, PressAndReleaseBetweenQueriesIsAHitButNotHeld) {
  EXPECT_EQ(IsKeyDown(65), 0);
  Send({Key(K::KeyDown, 65), Key(K::KeyUp, 65), Key(K::KeyDown, 65), Key(K::KeyUp, 65)});
  EXPECT_EQ(IsKeyDown(65), 0);
  EXPECT_EQ(TakeKeyHits(65), 2);
}

TEST_F(Keys, CodesOutsideTheTablesAreIgnored) {
  Send({Key(K::KeyDown, 0), Key(K::KeyDown, 256), Key(K::KeyDown, -5)});
  for (int32_t key : {-1, 0, 256, 1000}) {
    EXPECT_EQ(IsKeyDown(key), 0) << key;
    EXPECT_EQ(TakeKeyHits(key), 0) << key;
  }
  const auto& s = CurrentInputState();
  // A code cut to eight bits would show up here: 256 would land in slot 0 and -5 in slot 251.
  for (int k = 0; k < 256; ++k) ASSERT_EQ(s.keyPressCounts[k], 0) << k;
}

TEST_F(Keys, LosingFocusClearsEveryTable) {
  Send({Key(K::KeyDown, 27), Mouse(K::MouseDown, 1, 5, 5), Mouse(K::MouseWheel, 2), Key(K::CharTyped, 'a')});
  ASSERT_EQ(IsKeyDown(27), 1);
  Send({Key(K::FocusLost, 0)});
  // This query also delivers the focus event, so it has to come before the direct reads of s,
  // which do not poll.
  EXPECT_EQ(IsKeyDown(27), 0);
  const auto& s = CurrentInputState();
  EXPECT_EQ(s.appSuspended, 1);
  EXPECT_EQ(TakeKeyHits(27), 0);
  EXPECT_EQ(IsMouseDown(1), 0);
  EXPECT_EQ(TakeMouseHits(1), 0);
  EXPECT_EQ(s.mouseZ, 0);
  EXPECT_EQ(TakeChar(), 0);
  // Focus back: still clear, no longer suspended.
  Send({Key(K::FocusGained, 0)});
  EXPECT_EQ(IsKeyDown(27), 0);
  EXPECT_EQ(s.appSuspended, 0);
}

TEST_F(Keys, CloseRequestIsRecordedAndTheDisplayStays) {
  Send({Key(K::CloseRequested, 0)});
  // The result is unused; the call polls, which moves the close request from the queue into the
  // input state.
  IsKeyDown(27);
  EXPECT_EQ(CurrentInputState().closeRequested, 1);
  EXPECT_EQ(DisplayWidth(), 800);
}

TEST_F(Keys, CharacterRingDropsThe257th) {
  // No value is 0, since TakeChar returns 0 for an empty ring. The entry for i = 255 is 1 + 55 =
  // 56 and is the last one kept; the one for i = 256, a 57, finds the ring full.
  for (int i = 0; i < 257; ++i) platform->QueueEvent(Key(K::CharTyped, 1 + i % 200));
  std::vector<int32_t> taken;
  for (int32_t c; (c = TakeChar()) != 0;) taken.push_back(c);
  ASSERT_EQ(taken.size(), 256u);
  EXPECT_EQ(taken.front(), 1);
  EXPECT_EQ(taken.back(), 1 + 255 % 200);
  // Room again once taken.
  Send({Key(K::CharTyped, 'z')});
  EXPECT_EQ(TakeChar(), 'z');
}

TEST_F(Keys, ModifierMaskFollowsTheSideSpecificKeys) {
  std::vector<int32_t> masks;
  const int hook = AddInputHook([&](const InputEvent& e) {
    if (e.id == KeyPressed || e.id == KeyReleased) masks.push_back(e.modifiers);
  });
  // Bit 1 is shift, 2 control and 4 alt, whichever side. Releasing 160 leaves 1 because 161 is
  // still held; 163 makes it 1 + 2 = 3, releasing 161 leaves 2, and 165 gives 2 + 4 = 6.
  Send({Key(K::KeyDown, 160), Key(K::KeyDown, 161), Key(K::KeyUp, 160), Key(K::KeyDown, 163), Key(K::KeyUp, 161),
        Key(K::KeyDown, 165)});
  IsKeyDown(0);
  RemoveInputHook(hook);
  EXPECT_EQ(masks, (std::vector<int32_t>{1, 1, 1, 3, 2, 6}));
}

TEST_F(Keys, PollingInsideAHookDoesNotReenter) {
  const int hook = AddInputHook([&](const InputEvent& e) {
    if (e.id == KeyPressed && e.data == 65) {
      // Key 66 is queued while the poll that delivers 65 is still running. The nested PollSystem
      // must return without delivering it, and it waits for the next outer poll.
      platform->QueueEvent(Key(K::KeyDown, 66));
      PollSystem();
    }
  });
  Send({Key(K::KeyDown, 65)});
  EXPECT_EQ(IsKeyDown(65), 1);
  EXPECT_EQ(CurrentInputState().keyDown[66], 0) << "delivered by a nested poll";
  EXPECT_EQ(IsKeyDown(66), 1);
  RemoveInputHook(hook);
}

TEST(InputLifecycle, TablesStayEmptyWithoutAnOpenDisplay) {
  OffscreenOptions options;
  options.withGL = false;
  auto owned = std::make_unique<OffscreenPlatform>(options);
  auto& p = *owned;
  SetPlatform(std::move(owned));
  SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
  p.QueueEvent(Key(K::KeyDown, 27));
  EXPECT_EQ(IsKeyDown(27), 0) << "before OpenDisplay";
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  p.QueueEvent(Key(K::KeyDown, 65));
  EXPECT_EQ(IsKeyDown(65), 1);
  CloseDisplay();
  EXPECT_EQ(CurrentInputState().enabled, 0);
  EXPECT_EQ(IsKeyDown(65), 0) << "cleared by CloseDisplay";
  p.QueueEvent(Key(K::KeyDown, 66));
  EXPECT_EQ(IsKeyDown(66), 0) << "after CloseDisplay";
  EXPECT_EQ(TakeKeyHits(66), 0);
  SelectGraphicsDriver(nullptr, 0);
  SetPlatform(nullptr);
}

using MouseInput = InputFixture;

TEST_F(MouseInput, ButtonsPositionAndWheel) {
  // A press does not move the recorded position, so it stays at 10,20 and not 11,21. The wheel
  // adds up: 3 - 1 = 2.
  Send({Mouse(K::MouseMoved, 0, 10, 20), Mouse(K::MouseDown, 2, 11, 21), Mouse(K::MouseWheel, 3),
        Mouse(K::MouseWheel, -1), Mouse(K::MouseDown, 9)});
  EXPECT_EQ(IsMouseDown(2), 1);
  EXPECT_EQ(TakeMouseHits(2), 1);
  const auto& s = CurrentInputState();
  EXPECT_EQ(s.mouseX, 10);
  EXPECT_EQ(s.mouseY, 20);
  EXPECT_EQ(s.mouseZ, 2);
  Send({Mouse(K::MouseUp, 2)});
  EXPECT_EQ(IsMouseDown(2), 0);
}

TEST_F(MouseInput, HiddenPointerShowsAgainOutsideTheWindow) {
  EXPECT_EQ(platform->Log().mouseX, 400) << "OpenDisplay centres the pointer";
  EXPECT_EQ(platform->Log().mouseY, 300);
  HidePointer();
  EXPECT_FALSE(platform->Log().cursorVisible) << "the pointer was put over the full-screen window";
  Send({Mouse(K::MouseLeft, 0)});
  // The log is read without a query, so the poll is explicit. Leaving shows the cursor although
  // the hide request still stands, which is why moving back in hides it again.
  PollSystem();
  EXPECT_TRUE(platform->Log().cursorVisible);
  Send({Mouse(K::MouseMoved, 0, 6, 6)});
  PollSystem();
  EXPECT_FALSE(platform->Log().cursorVisible);
  ShowPointer();
  EXPECT_TRUE(platform->Log().cursorVisible);
}

}  // namespace
