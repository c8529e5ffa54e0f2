// intro_whole_run: the whole intro on the offscreen platform at the virtual 60 Hz clock, as the
// capture tool runs it: start-up, the opening, scenes 0 to 5 up to 6 s into scene 5, then Escape
// and the fade to white until the program ends.
//
//   intro_whole_run --memory [--threads N]
//       Every frame drawn by the CPU driver from start-up on (no GL loaded). Prints the frames,
//       the wall time, every frame's wall time (median, p99, worst, and the worst part's p99) and
//       the peak resident memory, beside that of the bare process before start-up, at the end of
//       start-up and after the scan that finds scene 5 (a run that draws nothing), and the heap in
//       use after start-up and at the end.
//   intro_whole_run --agreement N
//       Frames N, 2N, 3N ... of the same run drawn by OpenGL and by the CPU driver (each after a
//       run that draws nothing up to it). Prints, per frame, the share of pixels with every color
//       channel within 2 levels of the GL picture and the mean difference over the color channels,
//       then the worst of each and where.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/runner/intro_run.h"
#include "gfx/cpu/cpu_render2d_driver.h"
#include "gfx/render2d_module.h"
#include "runner/offscreen_intro.h"
#include "runner/picture_agreement.h"

namespace {

constexpr int kEscape = 27;

// The frame Escape goes down at: 6 s into scene 5, where the capture tool's whole run ends.
// Found by a run that draws nothing, in a child process, so that its start-up leaves nothing in
// this process's peak memory or heap.
int64_t EscapeFrame() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    int64_t frame = -1;
    try {
      frame = FindSceneStarts()[5] + 360;
    } catch (...) {
    }
    _exit(write(fds[1], &frame, sizeof frame) == sizeof frame ? 0 : 1);
  }
  close(fds[1]);
  int64_t frame = -1;
  const bool got = read(fds[0], &frame, sizeof frame) == sizeof frame;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got || frame <= 0) throw std::runtime_error("the run that finds scene 5 failed");
  return frame;
}

int Memory(int32_t threads) {
  const int64_t bareKb = PeakResidentKb();
  static_cast<CpuRender2DDriver*>(CpuRender2DDriverInstance())->SetThreads(threads);
  const int64_t escape = EscapeFrame();
  const int64_t afterScanKb = PeakResidentKb();  // the scan ran in a child: the bare process still
  OffscreenIntroOptions options;
  options.drawWith = Render2DChoice::Cpu;
  options.drawFromStart = true;
  const double t0 = WallMillis();
  OffscreenIntro intro(options);
  const int64_t startupPeakKb = PeakResidentKb(), startupHeapKb = HeapInUseKb();
  intro.PressKey(kEscape, escape);
  std::vector<double> all;
  std::map<int32_t, std::vector<double>> byPart;
  for (;;) {
    const double f0 = WallMillis();
    const int32_t part = intro.State().sceneIndex;
    if (!intro.Step()) break;
    const double ms = WallMillis() - f0;
    all.push_back(ms);
    byPart[std::min(part, 5)].push_back(ms);
  }
  const double seconds = (WallMillis() - t0) / 1e3;
  const Spread s = SpreadOf(all);
  double worstPartP99 = 0;
  int32_t worstPart = 0;
  for (const auto& [part, times] : byPart) {
    const double p99 = SpreadOf(times).p99;
    if (p99 > worstPartP99) worstPartP99 = p99, worstPart = part;
  }
  std::printf("wholerun frames %lld seconds %.1f exit %d frame_ms_median %.2f p99 %.2f max %.2f worst_part %s "
              "worst_part_p99 %.2f peak_rss_kb %lld bare_rss_kb %lld threads %d scan_peak_rss_kb %lld "
              "startup_peak_rss_kb %lld startup_heap_kb %lld end_heap_kb %lld\n",
              static_cast<long long>(intro.Frame()), seconds, intro.ExitCode(), s.median, s.p99,
              *std::max_element(all.begin(), all.end()), PartName(worstPart), worstPartP99,
              static_cast<long long>(PeakResidentKb()), static_cast<long long>(bareKb),
              static_cast<CpuRender2DDriver*>(CpuRender2DDriverInstance())->Threads(),
              static_cast<long long>(afterScanKb), static_cast<long long>(startupPeakKb),
              static_cast<long long>(startupHeapKb), static_cast<long long>(HeapInUseKb()));
  return 0;
}

// Every `every`-th frame of the whole run, drawn by one driver; part of each in `parts`.
std::map<int64_t, Picture> RenderEvery(Render2DChoice driver, int64_t every, int64_t escape,
                                       std::map<int64_t, int32_t>* parts) {
  OffscreenIntroOptions options;
  options.drawWith = driver;
  OffscreenIntro intro(options);
  intro.PressKey(kEscape, escape);
  std::map<int64_t, Picture> out;
  for (int64_t f = every;; f += every) {
    Picture picture = intro.Render(f);
    if (picture.Empty()) break;
    if (parts) (*parts)[f] = std::min(intro.State().sceneIndex, 5);
    out[f] = std::move(picture);
    intro.StopDrawing();
  }
  return out;
}

int AgreementRun(int64_t every) {
  const int64_t escape = EscapeFrame();
  const double t0 = WallMillis();
  std::map<int64_t, int32_t> parts;
  const auto cpu = RenderEvery(Render2DChoice::Cpu, every, escape, &parts);
  const auto gl = RenderEvery(Render2DChoice::OpenGL, every, escape, nullptr);
  if (cpu.size() != gl.size()) throw std::runtime_error("the two runs drew different numbers of frames");
  PictureAgreement worstShare, worstMean;
  int64_t worstShareAt = 0, worstMeanAt = 0;
  double sumShare = 0, sumMean = 0;
  int below = 0;
  for (const auto& [f, picture] : cpu) {
    const PictureAgreement r = ComparePictures(gl.at(f), picture);
    std::printf("# frame %6lld %-8s %.4f%% within 2 levels, mean difference %.4f, largest %d\n",
                static_cast<long long>(f), PartName(parts[f]), 100 * r.withinTwo, r.meanDifference, r.largest);
    if (r.withinTwo < worstShare.withinTwo || worstShareAt == 0) worstShare = r, worstShareAt = f;
    if (r.meanDifference > worstMean.meanDifference || worstMeanAt == 0) worstMean = r, worstMeanAt = f;
    sumShare += r.withinTwo;
    sumMean += r.meanDifference;
    if (!r.MeetsGoal()) ++below;
  }
  const double n = double(cpu.size());
  std::printf("agreement every %lld frames %zu worst_within2_pct %.4f at %lld %s worst_mean %.4f at %lld %s "
              "mean_within2_pct %.4f mean_mean %.4f frames_below_goal %d seconds %.1f\n",
              static_cast<long long>(every), cpu.size(), 100 * worstShare.withinTwo,
              static_cast<long long>(worstShareAt), PartName(parts[worstShareAt]), worstMean.meanDifference,
              static_cast<long long>(worstMeanAt), PartName(parts[worstMeanAt]), 100 * sumShare / n, sumMean / n, below,
              (WallMillis() - t0) / 1e3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int32_t threads = 0;
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--threads") threads = std::stoi(args[i + 1]);
    if (!args.empty() && args[0] == "--memory") return Memory(threads);
    if (args.size() >= 2 && args[0] == "--agreement") return AgreementRun(std::stoll(args[1]));
    std::fprintf(stderr, "usage: intro_whole_run --memory [--threads N] | --agreement N\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "intro_whole_run: %s\n", e.what());
    return 1;
  }
}
