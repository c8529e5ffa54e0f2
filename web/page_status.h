// Reports the intro's progress to the page around it (web/index.html), which shows it and keeps it
// in window.intro for people and tests. Only for emscripten builds.
#pragma once

#include <emscripten.h>

enum class PageState { Playing, Ended, Captured, Error };

// state: what the intro is doing; frame: frames drawn so far; soundPlaying: whether the audio output
// is running (the browser may hold it until the page is clicked); error: the one line shown for Error.
inline void ReportPageStatus(PageState state, int frame, bool soundPlaying, const char* error = "") {
  static const char* const names[] = {"playing", "ended", "captured", "error"};
  // clang-format off
  EM_ASM({
    if (Module.introStatus) Module.introStatus(UTF8ToString($0), $1, $2 ? "playing" : "silent", UTF8ToString($3));
  }, names[static_cast<int>(state)], frame, soundPlaying ? 1 : 0, error);
  // clang-format on
}

// Whether the browser's audio context behind SDL's audio device runs (not held by autoplay rules).
inline bool PageAudioRunning() {
  return EM_ASM_INT({
    const sdl = Module["SDL2"];
    return sdl && sdl.audioContext && sdl.audioContext.state === "running" ? 1 : 0;
  }) != 0;
}
