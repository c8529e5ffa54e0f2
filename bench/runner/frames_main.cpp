// intro_frames: the frame cost of every part of the intro on the offscreen platform, 800 x 600,
// drawn by the CPU driver and by OpenGL (Mesa's software renderer here) in the same run, the CPU
// driver first. For the opening and each scene it draws a stretch of frames and times each one:
// the main thread's CPU time for the intro logic plus the submission (up to the buffer swap; for
// the CPU driver this includes the main thread's share of the bands, since it draws one), and
// the wall time until the frame is finished (GL: until glFinish returns; CPU: the bands are drawn
// and the picture handed to the window inside the swap). Also the process's peak resident memory
// (after the CPU driver's parts, before GL is loaded, and at the end) and the sizes of the
// decoded music and pictures.
//
//   intro_frames [--measured N] [--gl-measured N] [--warm-up N] [--hashes FILE] [--only PART]
//               [--driver cpu|gl|both] [--threads N]
// --gl-measured: frames per part for OpenGL (default: --measured); --threads: the CPU driver's
// drawing threads (0, the default: one per core).
//
// Output lines: "frames PART ..." for OpenGL, "cpuframes PART ..." for the CPU driver.
// With --hashes every drawn frame is read back (outside the timing) and its hash written, so
// two builds can be shown to draw the very same pixels.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/runner/intro_run.h"
#include "gfx/cpu/cpu_render2d_driver.h"
#include "gfx/render2d_module.h"
#include "gfx/pixmap.h"
#include "gfx/pixmap_loader.h"
#include "sound/sample_format.h"
#include "sound/sample_loader.h"

namespace {

struct Options {
  int32_t measured = 300;
  int32_t glMeasured = -1;  // frames per part drawn by OpenGL; -1: as many as the CPU driver's
  int32_t warmUp = 10;
  std::string hashes;
  std::string only;  // one part by name, e.g. scene3
  std::string driver = "both";
  int32_t threads = 0;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--measured") o.measured = std::stoi(argv[i + 1]);
    else if (a == "--gl-measured") o.glMeasured = std::stoi(argv[i + 1]);
    else if (a == "--warm-up") o.warmUp = std::stoi(argv[i + 1]);
    else if (a == "--hashes") o.hashes = argv[i + 1];
    else if (a == "--only") o.only = argv[i + 1];
    else if (a == "--driver") o.driver = argv[i + 1];
    else if (a == "--threads") o.threads = std::stoi(argv[i + 1]);
  }
  if (o.driver != "cpu" && o.driver != "gl" && o.driver != "both")
    throw std::invalid_argument("--driver is cpu, gl or both");
  return o;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Draws every part's stretch of frames with one driver and prints a line per part.
void TimeParts(const Options& options, const std::array<FrameWindow, 7>& windows, const std::vector<double>& logicOnly,
               Render2DChoice driver, std::ofstream& hashes, int64_t& heapPeakKb) {
  const bool gl = driver != Render2DChoice::Cpu;
  if (!gl) static_cast<CpuRender2DDriver*>(CpuRender2DDriverInstance())->SetThreads(options.threads);
  IntroRun run(driver);
  heapPeakKb = std::max(heapPeakKb, HeapInUseKb());
  bool timing = false;
  double cpu0 = 0, wall0 = 0, all0 = 0;
  std::vector<double> cpu, wall, finished, allThreads;
  run.OnPresent([&] {
    if (!timing) return;
    const double cpu1 = ThreadCpuMillis(), wall1 = WallMillis();
    // The CPU driver has drawn and handed over the picture by the time the swap reports it.
    if (gl) glFinish();
    const double wall2 = WallMillis();
    allThreads.push_back(ProcessCpuMillis() - all0);
    cpu.push_back(cpu1 - cpu0);
    wall.push_back(wall1 - wall0);
    finished.push_back(wall2 - wall0);
    if (const char* dump = std::getenv("BENCH_DUMP_FRAME"); dump && std::stoll(dump) == run.Frame()) {
      const std::vector<uint8_t> pixels = run.ReadPixels();
      if (FILE* f = std::fopen(gl ? "/tmp/dump-gl.ppm" : "/tmp/dump-cpu.ppm", "wb")) {
        std::fprintf(f, "P6 800 600 255\n");
        for (size_t k = 0; k + 3 < pixels.size(); k += 4) std::fwrite(&pixels[k], 1, 3, f);
        std::fclose(f);
      }
    }
    if (hashes.is_open())
      hashes << (gl ? "gl " : "cpu ") << run.Frame() << ' ' << std::hex << Fnv1a(run.ReadPixels()) << std::dec << '\n';
  });

  for (const FrameWindow& w : windows) {
    if (!options.only.empty() && options.only != PartName(w.scene)) continue;
    while (run.Frame() < w.first - 1 && run.Step()) {
    }
    run.Draw(true);
    for (int32_t i = 0; i < w.warmUp; ++i) run.Step();
    cpu.clear();
    wall.clear();
    finished.clear();
    allThreads.clear();
    timing = true;
    for (int32_t i = 0; i < w.measured; ++i) {
      cpu0 = ThreadCpuMillis();
      all0 = ProcessCpuMillis();
      wall0 = WallMillis();
      if (!run.Step()) break;
    }
    timing = false;
    heapPeakKb = std::max(heapPeakKb, HeapInUseKb());
    run.Draw(false);
    const Spread c = SpreadOf(cpu), l = SpreadOf(wall), f = SpreadOf(finished), a = SpreadOf(allThreads);
    const size_t from = std::min(logicOnly.size(), size_t(w.first + w.warmUp - 1));
    const Spread o = SpreadOf({logicOnly.begin() + from, logicOnly.begin() + std::min(logicOnly.size(), from + cpu.size())});
    std::printf("%s %s %zu %lld | %.3f %.3f | %.3f %.3f | %.2f %.2f | %.3f %.3f | %lld | %.3f %.3f\n",
                gl ? "frames" : "cpuframes", PartName(w.scene), cpu.size(), static_cast<long long>(w.first + w.warmUp),
                c.median, c.p99, l.median, l.p99, f.median, f.p99, o.median, o.p99,
                static_cast<long long>(HeapInUseKb()), a.median, a.p99);
    std::fflush(stdout);
  }
}

int Main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::vector<double> logicOnly;
  int64_t oursKb = 0;
  const auto starts = FindSceneStarts(&logicOnly, &oursKb);
  const auto windows = ChooseWindows(starts, options.warmUp, options.measured);
  const auto glWindows =
      ChooseWindows(starts, options.warmUp, options.glMeasured < 0 ? options.measured : options.glMeasured);
  std::ofstream hashes;
  if (!options.hashes.empty()) hashes.open(options.hashes);

  std::printf("# part frames first | logic+submission CPU ms: median p99 | wall ms: median p99 | finished ms: median p99 | logic alone (no drawing) CPU ms: median p99 | heap kB after | all threads' CPU ms: median p99\n");
  int64_t heapPeakKb = 0, cpuPeakKb = 0;
  if (options.driver != "gl") {
    TimeParts(options, windows, logicOnly, Render2DChoice::Cpu, hashes, heapPeakKb);
    cpuPeakKb = PeakResidentKb();
    std::printf("cpudriver threads %d peak_rss_kb %lld\n",
                static_cast<CpuRender2DDriver*>(CpuRender2DDriverInstance())->Threads(),
                static_cast<long long>(cpuPeakKb));
  }
  if (options.driver != "cpu") TimeParts(options, glWindows, logicOnly, Render2DChoice::OpenGL, hashes, heapPeakKb);
  const int64_t peakKb = PeakResidentKb();

  // The decoded data, measured after the peak was taken (decoding it again costs memory).
  int64_t pictureBytes = 0;
  for (const char* name : {"bob.png", "himmel.png", "mr_egg3.png", "plasmafont.png", "plasmafont2.png",
                           "qdx_logo_ok2.png", "sun.png", "sunflower_ani1.png", "theend.png", "wiese.png",
                           "wolke.png"}) {
    if (auto p = LoadPixmapFromUrl(std::string("incbin::") + name)) pictureBytes += int64_t(p->pitch) * p->height;
  }
  int64_t musicBytes = 0;
  if (auto sample = LoadAudioSampleFromUrl(std::string("incbin::eggi2.ogg")))
    musicBytes = int64_t(sample->length) * FrameBytesOf(sample->format);
  std::printf("memory peak_rss_kb %lld heap_peak_kb %lld music_bytes %lld pictures_bytes %lld "
              "heap_after_startup_without_gl_kb %lld\n",
              static_cast<long long>(peakKb), static_cast<long long>(heapPeakKb),
              static_cast<long long>(musicBytes), static_cast<long long>(pictureBytes),
              static_cast<long long>(oursKb));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "intro_frames: %s\n", e.what());
    return 1;
  }
}
