/*
 * Passes the intro's state to the page's script and reads or resumes its audio context. The frame
 * count is kept here between reports, so it must be set before the report that should carry it.
 */
#include "platform/web/page_status.h"

#include <emscripten.h>

namespace {
int64_t frames = 0;

const char* Name(PageState state) {
  switch (state) {
    case PageState::Playing: return "playing";
    case PageState::Ended: return "ended";
    case PageState::Captured: return "captured";
    case PageState::Error: return "error";
  }
  return "error";
}
}  // namespace

void SetPageFrame(int64_t frame) { frames = frame; }

bool PageAudioRunning() {
  // A missing audio object or a device not yet ready gives 0.
  return EM_ASM_INT({
    const audio = Module["introAudio"];
    return audio && audio.ready && audio.context.state === "running" ? 1 : 0;
  }) != 0;
}

void ResumePageAudio() {
  EM_ASM({
    const audio = Module["introAudio"];
    if (audio && audio.context.state === "suspended") audio.context.resume();
  });
}

void ReportPageState(PageState state, const std::string& error) {
  const bool sound = state == PageState::Playing && PageAudioRunning();
  // clang-format off
  EM_ASM({
    if (Module["introStatus"]) Module["introStatus"](UTF8ToString($0), $1, $2 ? "playing" : "silent", UTF8ToString($3));
  }, Name(state), static_cast<double>(frames), sound ? 1 : 0, error.c_str());
  // clang-format on
}
