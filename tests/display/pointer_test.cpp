// The hidden pointer on a window system that reports no movement when the pointer is put where it
// already is (or cannot be put anywhere): it is hidden from the first frame all the same.
#include <gtest/gtest.h>

#include "display/fake_platform.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/system_driver.h"

namespace {

using K = PlatformEvent::Kind;
using Pointer = FakeDisplayTest;

TEST_F(Pointer, HiddenFromTheStartThoughCentringReportedNoMovement) {
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  ASSERT_EQ(log.mouseMoves, 1) << "the full-screen display centres the pointer";
  HidePointer();
  EXPECT_FALSE(log.cursorVisible);
  // Leaving shows it; coming back over the window (without moving on it) hides it again.
  for (K kind : {K::MouseLeft, K::MouseEntered}) {
    platform->pending.push_back(PlatformEvent{kind});
    SystemDriver().Poll();
    EXPECT_EQ(log.cursorVisible, kind == K::MouseLeft);
  }
  ShowPointer();
  EXPECT_TRUE(log.cursorVisible);
}

TEST_F(Pointer, AWindowNeverCentresThePointerSoItStaysShownUntilItComesOver) {
  ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
  EXPECT_EQ(log.mouseMoves, 0);
  platform->pending.push_back(PlatformEvent{K::MouseLeft});  // wherever an earlier display left it
  SystemDriver().Poll();
  HidePointer();
  EXPECT_TRUE(log.cursorVisible) << "the pointer is somewhere else on the desktop";
  platform->pending.push_back(PlatformEvent{K::MouseEntered});
  SystemDriver().Poll();
  EXPECT_FALSE(log.cursorVisible);
}

}  // namespace
