// The real platform when the display it is pointed at does not answer: one line that names the
// setting and SDL's reason, and no window. SDL is asked for the named server alone, so it neither
// tries other back ends (which print about themselves) nor settles on one that shows nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/video_choice.h"

namespace {

class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Env() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A display number no X server listens on.
std::string UnusedDisplay() {
  for (int n = 200;; ++n) {
    struct stat st{};
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0) return ":" + std::to_string(n);
  }
}

// Asks the real platform for a window on `display`; 0 when it refuses with one line naming it.
int RefusedNamingTheDisplay(const std::string& display) {
  Env x("DISPLAY", display.c_str()), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  auto platform = MakeSdlPlatform();
  WindowRequest request;
  request.width = 800;
  request.height = 600;
  request.fullScreen = true;
  std::string why;
  const bool refused = !platform->CreateWindow(request, why);
  std::fprintf(stderr, "[%s]\n", why.c_str());
  const bool named = why.rfind("no display: cannot open DISPLAY=" + display + " (", 0) == 0;
  return refused && named && why.find('\n') == std::string::npos ? 0 : 1;
}

// In a child process, left without exit-time checks: SDL's failed start keeps its session-bus
// connection, which a leak checker would count against us.
TEST(SdlDisplayRefusal, UnreachableXServerIsNamedInOneLine) {
  const std::string unused = UnusedDisplay();
  EXPECT_EXIT(std::_Exit(RefusedNamingTheDisplay(unused)), ::testing::ExitedWithCode(0), "no display: cannot open");
}

TEST(VideoChoice, TheNamedServerAloneOrAReasonWhyNone) {
  struct Case {
    DisplaySettings settings;
    std::string refusal, driver, named;
  };
  const Case cases[] = {
      {{}, "no display: set DISPLAY or WAYLAND_DISPLAY", "", ""},
      {{":1", "", "", ""}, "", "x11", "DISPLAY=:1"},
      {{"", "wayland-0", "/run/user/0", ""}, "", "wayland", "WAYLAND_DISPLAY=wayland-0"},
      // Both named: SDL's own order.
      {{":1", "wayland-0", "/run/user/0", ""}, "", "", "DISPLAY=:1, WAYLAND_DISPLAY=wayland-0"},
      // A Wayland socket name cannot be found without XDG_RUNTIME_DIR; a full path can.
      {{"", "wayland-0", "", ""}, "no display: cannot open WAYLAND_DISPLAY=wayland-0 (XDG_RUNTIME_DIR is not set)", "", ""},
      {{":1", "wayland-0", "", ""}, "", "x11", "DISPLAY=:1"},
      {{"", "/run/w/wayland-0", "", ""}, "", "wayland", "WAYLAND_DISPLAY=/run/w/wayland-0"},
      // A driver chosen by hand is SDL's to find.
      {{"", "", "", "kmsdrm"}, "", "", "SDL_VIDEODRIVER=kmsdrm"},
      {{"", "wayland-0", "", "wayland"}, "", "", "WAYLAND_DISPLAY=wayland-0, SDL_VIDEODRIVER=wayland"},
  };
  for (const Case& c : cases) {
    const VideoChoice choice = ChooseVideo(c.settings);
    const std::string label = c.settings.x + "|" + c.settings.wayland + "|" + c.settings.runtimeDir + "|" + c.settings.chosen;
    EXPECT_EQ(choice.refusal, c.refusal) << label;
    EXPECT_EQ(choice.driver, c.driver) << label;
    EXPECT_EQ(choice.named, c.named) << label;
  }
}

}  // namespace
