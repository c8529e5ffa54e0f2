#include "platform/platform.h"

#include "platform/sdl/sdl_platform.h"

namespace {
// The one platform of the process.
std::unique_ptr<Platform>& Current() {
  static std::unique_ptr<Platform> platform;
  return platform;
}
}  // namespace

std::vector<std::string> PlatformNames() { return {"sdl"}; }

std::unique_ptr<Platform> MakePlatform(const std::string& name) {
  if (name == "sdl") return MakeSdlPlatform();
  return nullptr;
}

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
