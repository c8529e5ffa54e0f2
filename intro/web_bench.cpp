// The page's frame benchmark. bench/web/page_bench.py opens index.html?bench, which loads the module
// and nothing more, and calls intro_bench over the DevTools protocol; a user's page never calls it. intro_bench plays the plan the caller put in
// Module.benchPlan, [[first, warmUp, counted], ...] in ascending order of frames: the frames before
// each stretch run at the virtual 60 Hz clock without drawing, as in a capture; then warmUp +
// counted frames are drawn by the CPU driver onto the canvas, one per animation frame, and each
// counted one is timed from the start of its RunFrame until it is on the canvas:
// Module.benchFrame(stretch, frame, startMillis, workMillis). With realTime the plan is one stretch
// whose counted frames run on the page's clock, as a user's page plays them. No sound. At the end,
// Module.benchDone(error), error "" when the plan ran to its end.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/render2d_module.h"
#include "intro/scenes.h"
#include "intro/web_page.h"
#include "platform/platform.h"
#include "platform/web/web_platform.h"
#include "sound/output/open_audio_output.h"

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

WebPlatform& Platform() { return static_cast<WebPlatform&>(CurrentPlatform()); }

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
      const double until = emscripten_get_now() + kSkipSliceMillis;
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
  if (!ClaimPageForBenchmark()) {
    bench_done("the intro has started already");
    return;
  }
  try {
    StartBench(realTime != 0);
  } catch (const std::exception& e) {
    EndBench(e.what());
  }
}

}  // extern "C"
