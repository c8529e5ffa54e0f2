#pragma once
// The intro run offscreen at the virtual 60 Hz clock for the benchmarks: every frame's logic
// runs, and chosen stretches of frames are drawn with OpenGL or the CPU driver (the rest with
// the driver that draws nothing). Unlike the capture tool's runner it lets the benchmark act at the moment a
// frame is presented, before anything else happens to it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/render2d_module.h"
#include "intro/state.h"

class Platform;

// The first frame (counting from 1) of scene 0 to 5, from a run that draws nothing. With
// `logicMillis`, also this thread's CPU time of every frame of that run (index 0 is frame 1):
// the intro's own logic with a drawing driver that does nothing; with `heapAfterStartupKb`, the
// heap in use once start-up is done (everything the intro keeps, without any GL).
std::array<int64_t, 6> FindSceneStarts(std::vector<double>* logicMillis = nullptr,
                                       int64_t* heapAfterStartupKb = nullptr);

// A stretch of frames of one part of the intro: the opening (index -1) or a scene.
struct FrameWindow {
  int32_t scene = -1;
  int64_t first = 0;  // first frame drawn, warm-up included
  int32_t warmUp = 0;  // frames drawn before the measured ones
  int32_t measured = 0;
};

// For each part the same choice of frames: the last `measured` frames of the opening (band,
// scroller and the logo's drop), the middle of scenes 0 to 4, scene 5 once its reveal is over.
std::array<FrameWindow, 7> ChooseWindows(const std::array<int64_t, 6>& starts, int32_t warmUp, int32_t measured);
// "opening" for scene -1, else "sceneN": the names the table and --only use.
const char* PartName(int32_t scene);

class IntroRun {
 public:
  // Called by the platform right after the frame's buffer swap and before the clock moves on.
  using PresentHook = std::function<void()>;

  // drawWith: the driver Draw(true) draws with, OpenGL or Cpu.
  explicit IntroRun(Render2DChoice drawWith = Render2DChoice::OpenGL);
  ~IntroRun();
  IntroRun(const IntroRun&) = delete;
  IntroRun& operator=(const IntroRun&) = delete;

  IntroState& State() { return *state_; }
  int64_t Frame() const { return frame_; }
  // Runs the next frame; false once the program has ended.
  bool Step();
  // Draw with the chosen driver from the next frame on, or stop drawing; the drawing state
  // carries over.
  void Draw(bool on);
  bool DrawsWithGL() const { return drawWith_ != Render2DChoice::Cpu; }
  void OnPresent(PresentHook hook);
  // The frame just presented, RGBA, row 0 at the top (reads the framebuffer now).
  std::vector<uint8_t> ReadPixels();

 private:
  class HookPlatform;
  HookPlatform* platform_ = nullptr;
  std::unique_ptr<Platform> previous_;
  std::unique_ptr<IntroState> state_;
  int64_t frame_ = 0;
  bool drawing_ = false;
  bool ended_ = false;
  Render2DChoice drawWith_;
};

// Median and 99th percentile (nearest rank) of a list of values.
struct Spread {
  double median = 0, p99 = 0;
};
Spread SpreadOf(std::vector<double> values);

// Clocks in milliseconds: monotonic wall time, this thread's CPU time, and the CPU time of every
// thread of the process.
double WallMillis();
double ThreadCpuMillis();
double ProcessCpuMillis();
// Peak and current resident set of this process, kB, from /proc/self/status.
int64_t PeakResidentKb();
// Bytes the allocator has handed out and not had back, kB.
int64_t HeapInUseKb();
