// intro_renderer_limit: what Mesa's software OpenGL needs at least for the frames of each part
// of the intro. Chosen frames are recorded call by call as the drawing layer sends them, then
// replayed in the cheapest form that draws the same pixels (gl_recording.h) and timed to
// glFinish; the replay's pixels are compared with the frame's own. Between the recorded frames
// the intro's own frames are timed the same way (frame start to glFinish), so the two figures
// come from the same minutes on the same machine.
//
//   intro_renderer_limit [--frames N] [--every K] [--replays R]
#include <GL/gl.h>

#include <cstdio>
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
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--frames") o.frames = std::stoi(argv[i + 1]);
    else if (a == "--every") o.every = std::stoi(argv[i + 1]);
    else if (a == "--replays") o.replays = std::stoi(argv[i + 1]);
  }
  return o;
}

const char* PartName(int32_t scene) {
  static const char* names[] = {"opening", "scene0", "scene1", "scene2", "scene3", "scene4", "scene5"};
  return names[scene + 1];
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  try {
    const auto windows = ChooseWindows(FindSceneStarts(), options.warmUp, options.frames);
    IntroRun run;
    enum class Mode { Off, Time, Record } mode = Mode::Off;
    double wall0 = 0;
    std::vector<double> ours, limit;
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
          const double t0 = WallMillis();
          replay.Run();
          glFinish();
          limit.push_back(WallMillis() - t0);
        }
        ++recorded;
        same += run.ReadPixels() == drawn;
        draws += replay.DrawCalls();
        vertices += int64_t(frame.vertices.size());
        calls += frame.glCalls;
        unsupported += frame.unsupported;
      }
    });

    std::printf("# part | recorded same-pixels | renderer limit ms: median | intro finished ms here: median | "
                "per recorded frame: draws vertices our-GL-calls\n");
    for (const FrameWindow& w : windows) {
      while (run.Frame() < w.first - 1 && run.Step()) {
      }
      run.Draw(true);
      for (int32_t i = 0; i < w.warmUp; ++i) run.Step();
      ours.clear();
      limit.clear();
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
      const Spread l = SpreadOf(limit), o = SpreadOf(ours);
      const int32_t n = recorded ? recorded : 1;
      std::printf("limit %s | %d %d | %.2f | %.2f | %lld %lld %lld%s\n", PartName(w.scene), recorded, same, l.median,
                  o.median, static_cast<long long>(draws / n), static_cast<long long>(vertices / n),
                  static_cast<long long>(calls / n), unsupported ? " (unsupported calls seen)" : "");
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "intro_renderer_limit: %s\n", e.what());
    return 1;
  }
  return 0;
}
