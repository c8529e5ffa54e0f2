// The intro in a browser page (web/index.html). The page loads the module and calls intro_start on
// the first click or key: start-up runs then, inside the page's gesture so that sound may start,
// and the intro plays from its first frame, one frame per animation frame. intro_escape ends it as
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
#include <vector>

#include "gfx/render2d_module.h"
#include "intro/scenes.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/web/page_status.h"
#include "platform/web/web_platform.h"
#include "sound/output/open_audio_output.h"
#include "support/exit_actions.h"

namespace {

// The clock in the first frame, as intro-capture has it.
constexpr int32_t kFirstFrameMillis = 3'600'000;
// Frames run without drawing in one animation frame of a capture, for at most this long.
constexpr double kCaptureSliceMillis = 12.0;

struct Run {
  std::unique_ptr<IntroState> state;
  int64_t frame = 0;         // frames run
  int64_t captureFrame = 0;  // 0 while playing
  double frameMillis = 0;     // the time frames took to run and show, in total
  bool escape = false;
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
    const double until = emscripten_get_now() + kCaptureSliceMillis;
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

void Start(int32_t capture) {
  Run& r = TheRun();
  r.captureFrame = capture;
  r.state = std::make_unique<IntroState>();
  if (capture > 0) {
    UseCaptureAudioOutput();
    UseNullRender2DDriver(true);
  }
  Startup(*r.state);
  if (Platform().Millis() != kFirstFrameMillis) throw std::logic_error("start-up moved the clock by an unexpected amount");
  if (capture > 0) {
    Platform().RunFrames(CaptureFrames);
    return;
  }
  Platform().StartRealClock();
  ReportPageState(PageState::Playing);
  Platform().RunFrames(PlayFrame);
}

}  // namespace

extern "C" {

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

int main() {
  // The page's platform, with the virtual clock start-up runs on; the rest waits for the page.
  CurrentPlatform();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The page's frame benchmark (bench/web/page_bench.py calls it over the DevTools protocol; the page
// itself never does, so a user's page is unchanged). intro_bench plays the plan the caller put in
// Module.benchPlan, [[first, warmUp, counted], ...] in ascending order of frames: the frames before
// each stretch run at the virtual 60 Hz clock without drawing, as in a capture; then warmUp +
// counted frames are drawn by the CPU driver onto the canvas, one per animation frame, and each
// counted one is timed from the start of its RunFrame until it is on the canvas:
// Module.benchFrame(stretch, frame, startMillis, workMillis). With realTime the plan is one stretch
// whose counted frames run on the page's clock, as a user's page plays them. No sound. At the end,
// Module.benchDone(error), error "" when the plan ran to its end.

EM_JS(int, bench_plan_size, (), { return Array.isArray(Module["benchPlan"]) ? Module["benchPlan"].length : 0; });
EM_JS(double, bench_plan_value, (int stretch, int field), {
  const value = Number(Module["benchPlan"][stretch][field]);
  return Number.isFinite(value) ? value : -1;
});
EM_JS(void, bench_frame, (int stretch, double frame, double start, double work), {
  if (Module["benchFrame"]) Module["benchFrame"](stretch, frame, start, work);
});
EM_JS(void, bench_done, (const char* error), {
  if (Module["benchDone"]) Module["benchDone"](UTF8ToString(error));
});

namespace {

struct BenchStretch {
  int64_t first = 0;  // the first frame drawn, warm-up included
  int32_t warmUp = 0;
  int32_t counted = 0;
};

struct Bench {
  std::vector<BenchStretch> plan;
  size_t stretch = 0;  // the stretch being skipped to or drawn
  bool realTime = false;
  bool drawing = false;
  bool over = false;
  std::unique_ptr<IntroState> state;
  int64_t frame = 0;  // frames run
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

std::vector<BenchStretch> ReadBenchPlan(bool realTime) {
  std::vector<BenchStretch> plan;
  int64_t next = 1;
  for (int i = 0, n = bench_plan_size(); i < n; ++i) {
    const double first = bench_plan_value(i, 0), warmUp = bench_plan_value(i, 1), counted = bench_plan_value(i, 2);
    if (first < double(next) || warmUp < 0 || counted < 1 || first > 1e7 || warmUp > 1e5 || counted > 1e5)
      throw std::invalid_argument("benchPlan[" + std::to_string(i) +
                                  "] is not [first, warmUp, counted] after the stretch before it");
    plan.push_back({int64_t(first), int32_t(warmUp), int32_t(counted)});
    next = plan.back().first + plan.back().warmUp + plan.back().counted;
  }
  if (plan.empty()) throw std::invalid_argument("Module.benchPlan holds no stretch of frames");
  if (realTime && plan.size() != 1) throw std::invalid_argument("a real-time benchmark plays one stretch");
  return plan;
}

void EndBench(const std::string& error) {
  Bench& b = TheBench();
  b.over = true;
  Platform().StopFrames();
  bench_done(error.c_str());
}

void BenchDrawing(bool on) {
  Bench& b = TheBench();
  // Opening a display presents two cleared frames, which must not move the virtual clock.
  Platform().HoldClock(true);
  ReopenDisplayOn(on ? CpuRender2DDriverInstance() : NullRender2DDriverInstance());
  Platform().HoldClock(false);
  b.drawing = on;
}

void BenchStep() {
  Bench& b = TheBench();
  if (b.over) return;
  try {
    const BenchStretch& s = b.plan[b.stretch];
    if (!b.drawing) {
      const double until = emscripten_get_now() + kCaptureSliceMillis;
      while (b.frame < s.first - 1 && emscripten_get_now() < until) {
        ++b.frame;
        RunFrame(*b.state);
      }
      // The stretch's first frame comes with the next animation frame, as every drawn one does.
      if (b.frame == s.first - 1) BenchDrawing(true);
      return;
    }
    const int64_t counted = b.frame + 1 - (s.first + s.warmUp);  // 0 for the first counted frame
    if (b.realTime && counted == 0) Platform().StartRealClock();
    const double start = emscripten_get_now();
    ++b.frame;
    RunFrame(*b.state);
    const double work = emscripten_get_now() - start;
    if (counted >= 0) bench_frame(int(b.stretch), double(b.frame), start, work);
    if (counted + 1 < s.counted) return;
    BenchDrawing(false);
    if (++b.stretch == b.plan.size()) EndBench("");
  } catch (const ProgramExit&) {
    EndBench("the intro ended at frame " + std::to_string(b.frame) + ", before the plan did");
  } catch (const std::exception& e) {
    EndBench(e.what());
  }
}

void StartBench(bool realTime) {
  Bench& b = TheBench();
  b.realTime = realTime;
  b.plan = ReadBenchPlan(realTime);
  b.state = std::make_unique<IntroState>();
  UseCaptureAudioOutput();
  UseNullRender2DDriver(true);
  Startup(*b.state);
  Platform().RunFrames(BenchStep);
}

}  // namespace

extern "C" {

// Runs the plan in Module.benchPlan (above); realTime 1 plays its one stretch on the page's clock.
// Only on a page whose intro has not started, and only once.
EMSCRIPTEN_KEEPALIVE void intro_bench(int32_t realTime) {
  Run& r = TheRun();
  if (r.started) {
    bench_done("the intro has started already");
    return;
  }
  // Neither a click nor a second call starts another run beside this one.
  r.started = true;
  try {
    StartBench(realTime != 0);
  } catch (const std::exception& e) {
    EndBench(e.what());
  }
}

}  // extern "C"
