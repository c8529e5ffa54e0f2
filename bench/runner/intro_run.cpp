/*
 * Runs the intro offscreen one frame at a time and supplies the clocks, memory figures and
 * statistics to measure it. A run installs its own platform, starts the intro on the null driver
 * and puts the earlier platform back when destroyed. Draw switches between the null driver and the
 * chosen one by reopening the display, and presents during a step call the hook. A run without
 * drawing finds where each scene starts, and the stretches of frames to time are worked out from
 * those starts.
 */
#include "bench/runner/intro_run.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/display.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/render2d.h"
#include "gfx/render2d_driver.h"
#include "gfx/render2d_module.h"
#include "intro/scenes.h"
#include "runner/offscreen_intro.h"
#include "sound/output/open_audio_output.h"
#include "support/random.h"

// The offscreen platform with a hook at each present and a clock that can be held still while
// a display is reopened (opening one presents cleared frames that must not count).
class IntroRun::HookPlatform : public OffscreenPlatform {
 public:
  explicit HookPlatform(OffscreenOptions options) : OffscreenPlatform(options) {}
  void FramePresented() override {
    if (holding) return;
    if (hook) hook();
    OffscreenPlatform::FramePresented();
  }
  bool holding = false;
  PresentHook hook;
};

IntroRun::IntroRun(Render2DChoice drawWith) : state_(std::make_unique<IntroState>()), drawWith_(drawWith) {
  // Drawn on the CPU, no window needs GL and no GL library is loaded.
  OffscreenOptions options;
  options.withGL = DrawsWithGL();
  auto platform = std::make_unique<HookPlatform>(options);
  // SetPlatform takes ownership, so this raw pointer is good only until the destructor puts
  // previous_ back.
  platform_ = platform.get();
  previous_ = SetPlatform(std::move(platform));
  ResetRandomState();
  UseCaptureAudioOutput();
  UseNullRender2DDriver(true);
  Startup(*state_);
}

IntroRun::~IntroRun() {
  CloseDisplay();
  SetPlatform(std::move(previous_));
  UseNullRender2DDriver(false);
}

bool IntroRun::Step() {
  if (ended_) return false;
  // Counted before the frame runs, so a hook called during it reads this frame's number from
  // Frame().
  ++frame_;
  try {
    RunFrame(*state_);
  } catch (const ProgramExit&) {
    ended_ = true;
  }
  return !ended_;
}

void IntroRun::Draw(bool on) {
  if (on == drawing_) return;
  platform_->holding = true;
  try {
    Render2DDriver* driver = DrawsWithGL() ? GLRender2DDriverInstance() : CpuRender2DDriverInstance();
    ReopenDisplayOn(on ? driver : NullRender2DDriverInstance());
  } catch (...) {
    platform_->holding = false;
    throw;
  }
  platform_->holding = false;
  // Set only after the reopening has succeeded, so that after an exception the same Draw call
  // tries again.
  drawing_ = on;
}

void IntroRun::OnPresent(PresentHook hook) { platform_->hook = std::move(hook); }

std::vector<uint8_t> IntroRun::ReadPixels() { return platform_->ReadWindowPixels(); }

// The run stays on the null driver, so logicMillis holds the logic's time alone, with frame 1 at
// element 0. An index jumping from 0 to 2 gives scenes 1 and 2 the same start; a scene not reached
// keeps 0.
std::array<int64_t, 6> FindSceneStarts(std::vector<double>* logicMillis, int64_t* heapAfterStartupKb) {
  std::array<int64_t, 6> starts{};
  IntroRun run;
  if (heapAfterStartupKb) *heapAfterStartupKb = HeapInUseKb();
  int32_t seen = -1;
  // Past scene 5's start far enough for its stretch of frames too.
  for (int64_t extra = 4000; extra > 0;) {
    const double t0 = ThreadCpuMillis();
    if (!run.Step()) break;
    if (logicMillis) logicMillis->push_back(ThreadCpuMillis() - t0);
    if (seen == 5) {
      --extra;
      continue;
    }
    // A scene's block first draws in the frame after the one that changed the index.
    for (int32_t k = seen + 1; k <= std::min(run.State().sceneIndex, 5); ++k) starts[k] = run.Frame() + 1;
    seen = run.State().sceneIndex;
  }
  return starts;
}

// Takes -1 (the opening) to 5.
const char* PartName(int32_t scene) {
  static const char* names[] = {"opening", "scene0", "scene1", "scene2", "scene3", "scene4", "scene5"};
  return names[scene + 1];
}

// With 10 + 300 frames and starts at 1000 and 3000, the opening's window begins at 690 and ends
// right before scene 0, whose own window begins at 2000 - 155 = 1845.
std::array<FrameWindow, 7> ChooseWindows(const std::array<int64_t, 6>& starts, int32_t warmUp, int32_t measured) {
  std::array<FrameWindow, 7> windows{};
  const int64_t span = warmUp + measured;
  windows[0] = {-1, std::max<int64_t>(1, starts[0] - span), warmUp, measured};
  for (int k = 0; k < 5; ++k) windows[k + 1] = {k, (starts[k] + starts[k + 1]) / 2 - span / 2, warmUp, measured};
  windows[6] = {5, starts[5] + 1200, warmUp, measured};
  return windows;
}

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  // Nearest rank, counted from 1: ten values give ceil(9.9) = 10, the largest.
  const size_t rank = static_cast<size_t>(std::ceil(0.99 * double(n)));
  s.p99 = values[std::clamp<size_t>(rank, 1, n) - 1];
  return s;
}

namespace {
double Millis(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

double WallMillis() { return Millis(CLOCK_MONOTONIC); }
double ThreadCpuMillis() { return Millis(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCpuMillis() { return Millis(CLOCK_PROCESS_CPUTIME_ID); }

int64_t PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  // stoll skips the blanks after the six-character label and stops at the unit; without such a
  // line the result is 0.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

int64_t HeapInUseKb() {
  const struct mallinfo2 m = mallinfo2();
  // Blocks that glibc maps separately, as it does for large ones, are counted in hblkhd and not in
  // uordblks.
  return int64_t((m.uordblks + m.hblkhd) / 1024);
}
