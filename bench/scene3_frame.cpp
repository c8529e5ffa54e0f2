// One frame of scene 3: 506 filled ellipses (about 122,500 polygon vertices) and 253 steps of
// the sway and glow state. Measured with the drawing driver that draws nothing (the CPU cost of
// the figure's own arithmetic), as the GL driver's oval geometry alone, and with OpenGL on the
// offscreen platform (the whole frame as drawn, including Mesa's software rasteriser, which
// blends some 29 million ellipse pixels per frame before clipping), and with the CPU driver on
// one thread (its whole work: CPU time equals wall time, so the figure holds on a busy machine)
// and on one thread per core.
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/cpu/cpu_render2d_driver.h"
#include "platform/display.h"
#include "gfx/geometry.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/render2d.h"
#include "gfx/render2d_module.h"
#include "intro/scenes.h"

namespace {

// The offscreen display for one benchmark run; torn down at scope end.
class Scene3Display {
 public:
  enum class Driver { Null, OpenGL, Cpu };
  explicit Scene3Display(Driver driver) {
    OffscreenOptions options;
    options.withGL = driver == Driver::OpenGL;
    SetPlatform(std::make_unique<OffscreenPlatform>(options));
    UseNullRender2DDriver(driver == Driver::Null);
    ChooseRender2DDriver(driver == Driver::Cpu ? Render2DChoice::Cpu : Render2DChoice::OpenGL);
    StartRender2DModule();
    ok_ = OpenDisplay(800, 600, 32, 60, 0) != nullptr;
    state_ = std::make_unique<IntroState>();
    state_->W = 800;
    state_->H = 600;
    SetBlendMode(BlendAlpha);
  }
  ~Scene3Display() {
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
    UseNullRender2DDriver(false);
    ChooseRender2DDriver(Render2DChoice::Automatic);
  }
  bool ok() const { return ok_; }
  IntroState& state() { return *state_; }

 private:
  bool ok_ = false;
  std::unique_ptr<IntroState> state_;
};

void RunFrames(benchmark::State& bench, Scene3Display::Driver driver, int32_t threads = 0) {
  Scene3Display display(driver);
  if (driver == Scene3Display::Driver::Cpu) CpuRender2DDriver::Instance()->SetThreads(threads);
  if (!display.ok()) {
    bench.SkipWithError("no offscreen display");
    return;
  }
  for (auto _ : bench) {
    ClearFrame();
    DrawScene3(display.state());
    PresentFrame(0);  // with GL this waits for the frame to be finished
  }
  bench.SetItemsProcessed(bench.iterations() * 506);
  bench.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}

// The GL driver's oval geometry for one frame without GL: the vertex count of each of the 506
// boxes and the points on its unit circle scaled into the box.
void BM_Scene3OvalVertices(benchmark::State& bench) {
  int64_t vertices = 0;
  for (auto _ : bench) {
    vertices = 0;
    double sum = 0;
    for (int i = 1; i <= 11; ++i) {
      const float sizes[2] = {static_cast<float>(35 * i), static_cast<float>(36 * i + 100 / double(1.6f))};
      for (int j = 1; j <= 23; ++j) {
        for (float size : sizes) {
          const float r = size / 2;
          const int32_t n = OvalVertexCount(r, r);
          for (const UnitCirclePoint& p : UnitCircle(n)) sum += (r + p.cos * r) + (r + p.sin * r);
          vertices += n;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  bench.counters["vertices_per_frame"] = static_cast<double>(vertices);
}

void BM_Scene3FrameNullDriver(benchmark::State& bench) { RunFrames(bench, Scene3Display::Driver::Null); }
void BM_Scene3FrameOpenGL(benchmark::State& bench) { RunFrames(bench, Scene3Display::Driver::OpenGL); }
void BM_Scene3FrameCpuDriver(benchmark::State& bench) {
  RunFrames(bench, Scene3Display::Driver::Cpu, static_cast<int32_t>(bench.range(0)));
}

BENCHMARK(BM_Scene3OvalVertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene3FrameNullDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene3FrameCpuDriver)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Scene3FrameOpenGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
