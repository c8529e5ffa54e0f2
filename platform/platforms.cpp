#include "platform/platform.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace {
// The one platform of the process.
std::unique_ptr<Platform>& Current() {
  static std::unique_ptr<Platform> platform;
  return platform;
}
}  // namespace

// A browser build runs in the page and nowhere else; every other build on the window system.
#ifdef __EMSCRIPTEN__
std::vector<std::string> PlatformNames() { return {"web"}; }

std::unique_ptr<Platform> MakePlatform(const std::string& name) {
  if (name == "web") return MakeWebPlatform();
  return nullptr;
}
#else
std::vector<std::string> PlatformNames() { return {"sdl"}; }

std::unique_ptr<Platform> MakePlatform(const std::string& name) {
  if (name == "sdl") return MakeSdlPlatform();
  return nullptr;
}
#endif

Platform& CurrentPlatform() {
  auto& current = Current();
  if (!current) {
    for (const auto& name : PlatformNames()) {
      current = MakePlatform(name);
      if (current) break;
    }
  }
  return *current;
}

std::unique_ptr<Platform> SetPlatform(std::unique_ptr<Platform> platform) {
  auto previous = std::move(Current());
  Current() = std::move(platform);
  return previous;
}
