#pragma once
// Which display the environment names, and so which SDL video driver to ask for. Without a
// display server SDL would probe its back ends noisily and end on one that shows nothing; with
// one server named it is asked for that one alone. A console display (kmsdrm) can still be
// chosen with SDL_VIDEODRIVER.
#include <string>

struct DisplaySettings {
  std::string x;           // DISPLAY
  std::string wayland;     // WAYLAND_DISPLAY
  std::string runtimeDir;  // XDG_RUNTIME_DIR, where a Wayland socket name is looked up
  std::string chosen;      // SDL_VIDEODRIVER
  static DisplaySettings FromEnvironment();
};

struct VideoChoice {
  std::string refusal;  // not empty: no display can be had, and this is the one-line reason
  std::string driver;   // the SDL video driver to ask for alone; empty: SDL's own order
  std::string named;    // the settings that name the display, for a failure: "DISPLAY=:1"
};

VideoChoice ChooseVideo(const DisplaySettings& settings);
