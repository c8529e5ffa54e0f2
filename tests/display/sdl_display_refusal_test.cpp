// The real platform when the display it is pointed at does not answer: one line that names the
// setting and SDL's reason, and no window. SDL is asked for the named server alone, so it neither
// tries other back ends (which print about themselves) nor settles on one that shows nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "gfx/sdl/sdl_platform.h"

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

TEST(SdlDisplayRefusal, UnreachableServerIsNamedInOneLine) {
  const std::string unused = UnusedDisplay();
  struct Case {
    const char *x, *wayland, *runtimeDir;
    std::string expectedStart;
  };
  const Case cases[] = {
      {unused.c_str(), nullptr, nullptr, "no display: cannot open DISPLAY=" + unused + " ("},
      // A Wayland socket cannot be found without XDG_RUNTIME_DIR: refused before SDL tries.
      {nullptr, "wl-test", nullptr, "no display: cannot open WAYLAND_DISPLAY=wl-test (XDG_RUNTIME_DIR is not set)"},
      // ... and with an X server named too, only X is tried.
      {unused.c_str(), "wl-test", nullptr, "no display: cannot open DISPLAY=" + unused + " ("},
  };
  for (const Case& c : cases) {
    Env x("DISPLAY", c.x), wayland("WAYLAND_DISPLAY", c.wayland), runtime("XDG_RUNTIME_DIR", c.runtimeDir),
        driver("SDL_VIDEODRIVER", nullptr);
    auto platform = MakeSdlPlatform();
    WindowRequest request;
    request.width = 800;
    request.height = 600;
    request.fullScreen = true;
    std::string why;
    EXPECT_FALSE(platform->CreateWindow(request, why));
    EXPECT_EQ(why.rfind(c.expectedStart, 0), 0u) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
  }
}

}  // namespace
