// The real platform without a display server: it must refuse at once, naming what is missing,
// instead of letting SDL pick a driver that shows nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "gfx/sdl/sdl_platform.h"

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

}  // namespace
