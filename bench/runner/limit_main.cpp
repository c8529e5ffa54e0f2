// intro_renderer_limit: what Mesa's software OpenGL needs at least for the frames of each part
// of the intro. Chosen frames are recorded call by call as the drawing layer sends them, then
// replayed in the cheapest form that draws the same pixels (gl_recording.h) and timed to
// glFinish; the replay's pixels are compared with the frame's own. Between the recorded frames
// the intro's own frames are timed the same way (frame start to glFinish), so the two figures
// come from the same minutes on the same machine.
//
//   intro_renderer_limit [--frames N] [--every K] [--replays R] [--only PART]
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/runner/gl_recording.h"
#include "bench/runner/intro_run.h"

namespace {

struct Options {
  int32_t frames = 60;  // intro frames timed per part
  int32_t every = 10;   // of which every K-th is recorded and replayed
  int32_t replays = 5;
  int32_t warmUp = 10;
  std::string only;  // one part by name, e.g. scene3
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--frames") o.frames = std::stoi(argv[i + 1]);
    else if (a == "--every") o.every = std::stoi(argv[i + 1]);
    else if (a == "--replays") o.replays = std::stoi(argv[i + 1]);
    else if (a == "--only") o.only = argv[i + 1];
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  try {
    const auto windows = ChooseWindows(FindSceneStarts(), options.warmUp, options.frames);
    IntroRun run;
    enum class Mode { Off, Time, Record } mode = Mode::Off;
    double wall0 = 0;
    std::vector<double> ours, limit, limitCpu;
    int32_t recorded = 0, same = 0;
    int64_t draws = 0, vertices = 0, calls = 0, unsupported = 0;
    run.OnPresent([&] {
      if (mode == Mode::Time) {
        glFinish();
        ours.push_back(WallMillis() - wall0);
      } else if (mode == Mode::Record) {
        const RecordedFrame frame = StopGLRecording();
        glFinish();
        const std::vector<uint8_t> drawn = run.ReadPixels();
        const GLReplay replay(frame);
        glFinish();
        for (int32_t r = 0; r < options.replays; ++r) {
          const double t0 = WallMillis(), c0 = ThreadCpuMillis();
          replay.Run();
          limitCpu.push_back(ThreadCpuMillis() - c0);
          glFinish();
          limit.push_back(WallMillis() - t0);
        }
        ++recorded;
        const std::vector<uint8_t> replayed = run.ReadPixels();
        same += replayed == drawn;
        if (std::getenv("BENCH_DIFF") && replayed != drawn && replayed.size() == drawn.size()) {
          size_t count = 0, first = 0;
          for (size_t k = 0; k < drawn.size(); k += 4)
            if (std::memcmp(&drawn[k], &replayed[k], 4) != 0 && count++ == 0) first = k;
          std::fprintf(stderr, "frame %lld: %zu pixels differ, first at (%zu, %zu): %d %d %d vs %d %d %d\n",
                       static_cast<long long>(run.Frame()), count, (first / 4) % 800, (first / 4) / 800, drawn[first],
                       drawn[first + 1], drawn[first + 2], replayed[first], replayed[first + 1], replayed[first + 2]);
          for (const auto* which : {&drawn, &replayed}) {
            const std::string name = std::string(std::getenv("BENCH_DIFF")) + "/" + std::to_string(run.Frame()) +
                                     (which == &drawn ? "_ours.ppm" : "_replay.ppm");
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
              std::fprintf(f, "P6 800 600 255\n");
              for (size_t k = 0; k < which->size(); k += 4) std::fwrite(&(*which)[k], 1, 3, f);
              std::fclose(f);
            }
          }
        }
        draws += replay.DrawCalls();
        vertices += int64_t(frame.vertices.size());
        calls += frame.glCalls;
        unsupported += frame.unsupported;
      }
    });

    std::printf("# part | recorded same-pixels | renderer limit ms: median, its submission CPU ms: median | intro finished ms here: median | "
                "per recorded frame: draws vertices our-GL-calls\n");
    for (const FrameWindow& w : windows) {
      if (!options.only.empty() && options.only != PartName(w.scene)) continue;
      while (run.Frame() < w.first - 1 && run.Step()) {
      }
      run.Draw(true);
      for (int32_t i = 0; i < w.warmUp; ++i) run.Step();
      ours.clear();
      limit.clear();
      limitCpu.clear();
      recorded = same = 0;
      draws = vertices = calls = unsupported = 0;
      for (int32_t i = 0; i < w.measured; ++i) {
        const bool record = (i % options.every) == options.every / 2;
        mode = record ? Mode::Record : Mode::Time;
        if (record) StartGLRecording();
        wall0 = WallMillis();
        if (!run.Step()) break;
      }
      mode = Mode::Off;
      run.Draw(false);
      const Spread l = SpreadOf(limit), lc = SpreadOf(limitCpu), o = SpreadOf(ours);
      const int32_t n = recorded ? recorded : 1;
      std::printf("limit %s | %d %d | %.2f %.3f | %.2f | %lld %lld %lld%s\n", PartName(w.scene), recorded, same,
                  l.median, lc.median, o.median, static_cast<long long>(draws / n), static_cast<long long>(vertices / n),
                  static_cast<long long>(calls / n), unsupported ? " (unsupported calls seen)" : "");
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "intro_renderer_limit: %s\n", e.what());
    return 1;
  }
  return 0;
}
