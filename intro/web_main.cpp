// The intro in a browser page (web/index.html). Once the module is loaded the page calls
// intro_prepare: start-up runs all but its last steps while the page waits for the user (nothing
// of it shows: the canvas stays black and the music is not started). The first click or key calls
// intro_start, inside the page's gesture so that sound may start: start-up finishes and the intro
// plays from its first frame, one frame per animation frame. intro_escape ends it as
// the Escape key does (the white fade, then the end); intro_stop ends it at once (the page is
// going away). Every end is reported to the page: "ended", "captured", or "error" with one line.
//
// intro_start(N) with N > 0 captures instead, as intro-capture --renderer cpu --pick N does: the
// virtual 60 Hz clock, no sound, frames 1 to N - 1 run without drawing (as many per animation frame
// as fit), frame N drawn and left on the canvas.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "gfx/render2d_module.h"
#include "intro/scenes.h"
#include "intro/web_page.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/web/page_status.h"
#include "platform/web/web_platform.h"
#include "sound/output/open_audio_output.h"
#include "support/exit_actions.h"

namespace {

// The clock in the first frame, as intro-capture has it.
constexpr int32_t kFirstFrameMillis = 3'600'000;

struct Run {
  std::unique_ptr<IntroState> state;
  int64_t frame = 0;         // frames run
  int64_t captureFrame = 0;  // 0 while playing
  double frameMillis = 0;     // the time frames took to run and show, in total
  bool escape = false;
  bool prepared = false;
  bool started = false;
  bool over = false;
};

Run& TheRun() {
  static Run run;
  return run;
}

WebPlatform& Platform() { return static_cast<WebPlatform&>(CurrentPlatform()); }

void Finish(PageState state, const std::string& error = "") {
  Run& r = TheRun();
  r.over = true;
  Platform().StopFrames();
  // A captured frame stays on the canvas (closing the display empties it). Any other end closes
  // the display and stops the sound while everything is still whole.
  if (state != PageState::Captured) RunExitActions();
  ReportPageState(state, error);
}

// Runs one step of the run; an end of the program or a failure ends the run and tells the page.
template <typename Step>
void Guarded(Step step) {
  Run& r = TheRun();
  if (r.over) return;
  try {
    step();
  } catch (const ProgramExit&) {
    // The platform has stopped the frames and told the page.
    r.over = true;
  } catch (const std::bad_alloc&) {
    // The browser would not grow the module's memory.
    Finish(PageState::Error, "the browser gave it too little memory");
  } catch (const std::exception& e) {
    Finish(PageState::Error, e.what());
  } catch (...) {
    Finish(PageState::Error, "unexpected failure");
  }
}

void RunOneFrame() {
  Run& r = TheRun();
  ++r.frame;
  SetPageFrame(r.frame);
  const double start = emscripten_get_now();
  RunFrame(*r.state);
  r.frameMillis += emscripten_get_now() - start;
}

void PlayFrame() {
  Guarded([] {
    Run& r = TheRun();
    // As a held Escape key found at the frame's exit check.
    if (r.escape) r.state->exitRequested = 1;
    RunOneFrame();
    ReportPageState(PageState::Playing);
  });
}

void CaptureFrames() {
  Guarded([] {
    Run& r = TheRun();
    const double until = emscripten_get_now() + kSkipSliceMillis;
    while (r.frame < r.captureFrame - 1) {
      RunOneFrame();
      if (emscripten_get_now() >= until) break;
    }
    if (r.frame < r.captureFrame - 1) return;
    // The drawing driver's display opens with two cleared frames that must not move the clock.
    Platform().HoldClock(true);
    ReopenDisplayOn(CpuRender2DDriverInstance());
    Platform().HoldClock(false);
    RunOneFrame();
    Finish(PageState::Captured);
  });
}

void CheckClockAfterStartup() {
  if (Platform().Millis() != kFirstFrameMillis) throw std::logic_error("start-up moved the clock by an unexpected amount");
}

void Prepare() {
  Run& r = TheRun();
  r.prepared = true;
  r.state = std::make_unique<IntroState>();
  PrepareStartup(*r.state);
}

void Start(int32_t capture) {
  Run& r = TheRun();
  r.captureFrame = capture;
  if (capture > 0) {
    if (r.prepared) throw std::logic_error("a capture cannot follow intro_prepare");
    r.state = std::make_unique<IntroState>();
    UseCaptureAudioOutput();
    UseNullRender2DDriver(true);
    Startup(*r.state);
    CheckClockAfterStartup();
    Platform().RunFrames(CaptureFrames);
    return;
  }
  if (!r.prepared) Prepare();
  // The audio device opened while the page waited; the browser lets it run from this gesture on.
  ResumePageAudio();
  FinishStartup(*r.state);
  CheckClockAfterStartup();
  Platform().StartRealClock();
  ReportPageState(PageState::Playing);
  Platform().RunFrames(PlayFrame);
}

}  // namespace

extern "C" {

// Runs start-up up to what would show or sound, while the page waits for its user. Only the first
// call counts, and none after intro_start or intro_bench; a failure ends the run with its line.
EMSCRIPTEN_KEEPALIVE void intro_prepare() {
  Run& r = TheRun();
  if (r.prepared || r.started) return;
  Guarded(Prepare);
}

// Starts the intro (0), or a capture of frame N (N > 0). Only the first call counts.
EMSCRIPTEN_KEEPALIVE void intro_start(int32_t capture) {
  Run& r = TheRun();
  if (r.started) return;
  r.started = true;
  if (capture < 0) capture = 0;
  Guarded([capture] { Start(capture); });
}

// Ends the intro as the Escape key does.
EMSCRIPTEN_KEEPALIVE void intro_escape() { TheRun().escape = true; }

// Ends the intro at once: the page is going away.
EMSCRIPTEN_KEEPALIVE void intro_stop() {
  Run& r = TheRun();
  if (r.started && !r.over) Finish(PageState::Ended);
}

// The intro's clock, in milliseconds, as the frames read it: for tests of its timing rules.
EMSCRIPTEN_KEEPALIVE int32_t intro_clock() { return CurrentPlatform().Millis(); }

// The mean time a frame took to run and show so far, in milliseconds (0 before the first).
EMSCRIPTEN_KEEPALIVE double intro_frame_millis() {
  const Run& r = TheRun();
  return r.frame > 0 ? r.frameMillis / double(r.frame) : 0;
}

}  // extern "C"

bool ClaimPageForBenchmark() {
  Run& r = TheRun();
  if (r.started || r.prepared) return false;
  // Neither a click nor a second call starts another run beside this one.
  r.started = true;
  return true;
}

int main() {
  // The page's platform, with the virtual clock start-up runs on; the rest waits for the page.
  CurrentPlatform();
  return 0;
}
