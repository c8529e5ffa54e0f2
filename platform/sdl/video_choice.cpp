/*
 * Turns a snapshot of the environment into either a refusal or a driver to request, plus the
 * settings to quote if that request fails. The choice depends on the snapshot alone.
 */
#include "platform/sdl/video_choice.h"

#include <cstdlib>

namespace {
std::string Variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

DisplaySettings DisplaySettings::FromEnvironment() {
  return {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("XDG_RUNTIME_DIR"), Variable("SDL_VIDEODRIVER")};
}

VideoChoice ChooseVideo(const DisplaySettings& s) {
  VideoChoice choice;
  if (s.x.empty() && s.wayland.empty() && s.chosen.empty()) {
    choice.refusal = "no display: set DISPLAY or WAYLAND_DISPLAY";
    return choice;
  }
  std::string wayland = s.wayland;
  // Without XDG_RUNTIME_DIR a Wayland socket name cannot be found, and the Wayland library would
  // say so on stderr in a line of its own.
  if (!wayland.empty() && wayland.front() != '/' && s.runtimeDir.empty() && s.chosen.empty()) {
    if (s.x.empty()) {
      choice.refusal = "no display: cannot open WAYLAND_DISPLAY=" + wayland + " (XDG_RUNTIME_DIR is not set)";
      return choice;
    }
    // X remains, so the Wayland name is dropped instead of refused; it then stays out of `named`
    // too.
    wayland.clear();
  }
  // True when exactly one display is left: DISPLAY=:1 alone gives "x11", while both set, or a
  // chosen driver, leave `driver` empty.
  if (s.chosen.empty() && s.x.empty() != wayland.empty()) choice.driver = s.x.empty() ? "wayland" : "x11";
  auto name = [&](const char* variable, const std::string& value) {
    if (value.empty()) return;
    choice.named += (choice.named.empty() ? "" : ", ") + std::string(variable) + "=" + value;
  };
  name("DISPLAY", s.x);
  name("WAYLAND_DISPLAY", wayland);
  name("SDL_VIDEODRIVER", s.chosen);
  return choice;
}
