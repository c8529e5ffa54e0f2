// intro_startup: the time from process start to the first presented frame of the intro
// offscreen, drawn by the CPU driver (no GL loaded) and by OpenGL (Mesa's software renderer,
// finished with glFinish), beside the time oggdec takes to decode the same music file to raw
// PCM; the three run in turn so all see the same machine load. Each time runs from just before
// the process is spawned. Also the peak resident memory of a process that only makes the
// offscreen GL context and draws one cleared frame.
//
//   intro_startup [--runs N] [--oggdec PATH] [--track FILE]
//   intro_startup --child cpu|gl (one start-up; prints the monotonic clock at the first frame)
//   intro_startup --empty-gl   (prints the peak resident memory of an empty GL process)
//   intro_startup --without-gl (prints the peak resident memory before and after a start-up
//                               that draws nothing: the intro's own memory at its peak; the
//                               summary takes the median of --runs of them)
#include <GL/gl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/runner/intro_run.h"
#include "platform/display.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/render2d.h"
#include "gfx/render2d_module.h"
#include "gfx/render2d_driver.h"
#include "intro/scenes.h"
#include "sound/output/open_audio_output.h"

extern char** environ;

namespace {

// Ends the process at the first frame the intro presents after start-up.
class FirstFramePlatform : public OffscreenPlatform {
 public:
  FirstFramePlatform(OffscreenOptions options, bool gl) : OffscreenPlatform(options), gl(gl) {}
  void FramePresented() override {
    if (armed) {
      if (gl) glFinish();
      std::printf("%.3f\n", WallMillis());
      std::fflush(stdout);
      _exit(0);
    }
    OffscreenPlatform::FramePresented();
  }
  bool gl;
  bool armed = false;
};

int Child(const std::string& driver) {
  const bool gl = driver == "gl";
  OffscreenOptions options;
  options.withGL = gl;
  auto platform = std::make_unique<FirstFramePlatform>(options, gl);
  FirstFramePlatform* p = platform.get();
  SetPlatform(std::move(platform));
  ChooseRender2DDriver(gl ? Render2DChoice::OpenGL : Render2DChoice::Cpu);
  UseCaptureAudioOutput();
  IntroState state;
  Startup(state);
  p->armed = true;
  RunFrame(state);
  return 1;  // the frame was never presented
}

// Start-up without GL (the drawing driver that draws nothing): the memory the intro itself
// needs at its peak, beside that of this process before anything was done.
int StartupWithoutGL() {
  const int64_t bare = PeakResidentKb();
  OffscreenOptions options;
  options.withGL = false;
  SetPlatform(std::make_unique<OffscreenPlatform>(options));
  UseNullRender2DDriver(true);
  UseCaptureAudioOutput();
  IntroState state;
  Startup(state);
  std::printf("%lld %lld\n", static_cast<long long>(bare), static_cast<long long>(PeakResidentKb()));
  std::fflush(stdout);
  _exit(0);
}

int EmptyGL() {
  SetPlatform(std::make_unique<OffscreenPlatform>());
  StartRender2DModule();
  if (!OpenDisplay(800, 600, 32, 60, 0)) return 1;
  ClearFrame();
  PresentFrame(0);
  glFinish();
  std::printf("%lld\n", static_cast<long long>(PeakResidentKb()));
  return 0;
}

// Runs argv; returns its standard output, and the wall time from just before the spawn to its end.
std::string Spawn(const std::vector<std::string>& args, double& millis) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const double t0 = WallMillis();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot run " + args[0]);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  millis = WallMillis() - t0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  // The child's own clock reading, when it gave one, is the end of the span.
  if (!text.empty() && args.size() > 1 && args[1] == "--child") millis = std::stod(text) - t0;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--child") return Child(args.size() > 1 ? args[1] : "cpu");
  if (!args.empty() && args[0] == "--empty-gl") return EmptyGL();
  if (!args.empty() && args[0] == "--without-gl") return StartupWithoutGL();
  int runs = 7;
  std::string oggdec = "oggdec", track = "assets/eggi2.ogg";
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--runs") runs = std::stoi(args[i + 1]);
    else if (args[i] == "--oggdec") oggdec = args[i + 1];
    else if (args[i] == "--track") track = args[i + 1];
  }
  try {
    const std::string self = "/proc/self/exe";
    char path[4096];
    const ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
    if (n <= 0) throw std::runtime_error("cannot find this program");
    path[n] = 0;
    std::vector<double> ours, oursGl, theirs;
    for (int i = 0; i < runs; ++i) {
      double ms = 0;
      Spawn({path, "--child", "cpu"}, ms);
      ours.push_back(ms);
      Spawn({path, "--child", "gl"}, ms);
      oursGl.push_back(ms);
      Spawn({oggdec, "--quiet", "--raw", "--bits", "16", "--endianness", "0", "--sign", "1", "--output", "/dev/null",
             track},
            ms);
      theirs.push_back(ms);
    }
    double ms = 0;
    std::string emptyKb = Spawn({path, "--empty-gl"}, ms);
    if (!emptyKb.empty() && emptyKb.back() == '\n') emptyKb.pop_back();
    // The resident counts the kernel keeps are approximate (per-core counts, folded in batches),
    // so one start-up's peak above the bare process varies by about 0.1 MB: the run with the
    // median difference of as many runs as the times had.
    std::vector<std::pair<long long, long long>> memory;  // bare, peak
    for (int i = 0; i < runs; ++i) {
      long long bare = 0, peak = 0;
      if (std::sscanf(Spawn({path, "--without-gl"}, ms).c_str(), "%lld %lld", &bare, &peak) == 2)
        memory.emplace_back(bare, peak);
    }
    if (memory.empty()) throw std::runtime_error("the start-up without GL printed no memory figures");
    std::sort(memory.begin(), memory.end(),
              [](const auto& a, const auto& b) { return a.second - a.first < b.second - b.first; });
    const auto& middle = memory[memory.size() / 2];
    const std::string withoutGlLine = std::to_string(middle.first) + " " + std::to_string(middle.second);
    const Spread o = SpreadOf(ours), g = SpreadOf(oursGl), t = SpreadOf(theirs);
    std::printf("startup runs %d first_frame_ms_median %.1f oggdec_ms_median %.1f first_frame_ms_min %.1f "
                "oggdec_ms_min %.1f empty_gl_peak_rss_kb %s bare_and_startup_without_gl_peak_rss_kb %s "
                "gl_first_frame_ms_median %.1f gl_first_frame_ms_min %.1f\n",
                runs, o.median, t.median, *std::min_element(ours.begin(), ours.end()),
                *std::min_element(theirs.begin(), theirs.end()), emptyKb.c_str(), withoutGlLine.c_str(), g.median,
                *std::min_element(oursGl.begin(), oursGl.end()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "intro_startup: %s\n", e.what());
    return 1;
  }
  return 0;
}
