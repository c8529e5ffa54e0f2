// The real platform: without a display server it must refuse at once, naming what is missing,
// instead of letting SDL pick a driver that shows nothing; with one, windows are centred.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_window.h"

namespace {

// Unsets an environment variable for the scope of a test.
class Unset {
 public:
  explicit Unset(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
    unsetenv(name);
  }
  ~Unset() {
    if (old_) setenv(name_, old_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlPlatform, RefusesToOpenWindowsWithoutADisplay) {
  Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  auto platform = MakeSdlPlatform();
  std::string why;
  WindowRequest request;
  request.width = 800;
  request.height = 600;
  EXPECT_FALSE(platform->CreateWindow(request, why));
  EXPECT_EQ(why, "no display: set DISPLAY or WAYLAND_DISPLAY");
  // Polling without video is harmless.
  int events = 0;
  platform->PollEvents([&](const PlatformEvent&) { ++events; });
  EXPECT_EQ(events, 0);
}

// Needs an X server without a window manager, which could place the window itself, such as
// Xvfb (run under xvfb-run); skipped elsewhere, and inside a desktop session.
TEST(SdlPlatform, WindowIsCentredByHalvingEachSize) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  const char* desktopSession = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktopSession && *desktopSession) GTEST_SKIP() << "a desktop's window manager places windows";
  Unset driver("SDL_VIDEODRIVER");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_Rect desktop{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
  // Odd sizes are where halving each size differs from halving the difference.
  for (const auto& [w, h] : {std::pair{641, 481}, std::pair{640, 480}}) {
    WindowRequest request;
    request.width = w;
    request.height = h;
    request.flags = 2;
    std::string why;
    auto window = SdlWindow::Create(request, why);
    ASSERT_TRUE(window) << why;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->Handle(), &x, &y);
    EXPECT_EQ(x, desktop.x + desktop.w / 2 - w / 2) << w << " x " << h;
    EXPECT_EQ(y, desktop.y + desktop.h / 2 - h / 2) << w << " x " << h;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
