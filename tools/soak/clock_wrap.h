#pragma once
// Running the intro across the wrap of the 32-bit millisecond clock: the platform boots just
// below 2^31 ms so that the clock turns negative in the middle of a scene. Frames near the wrap
// are drawn with OpenGL, the others with the driver that draws nothing; both sit behind a
// checking driver that records any NaN or infinity handed to the back end.
#include <cstdint>
#include <stdexcept>

#include "platform/display.h"
#include "gfx/render2d.h"
#include "gfx/render2d_module.h"
#include "runner/offscreen_intro.h"
#include "tools/soak/checking_driver.h"

// The offscreen intro with both drivers behind checkers, switched between frames.
class CheckedIntro {
 public:
  explicit CheckedIntro(int32_t bootMillis)
      : gl_(GLRender2DDriverInstance()), null_(NullRender2DDriverInstance()),
        intro_(std::make_unique<OffscreenIntro>(Options(bootMillis))) {
    Use(false);
  }
  ~CheckedIntro() { intro_.reset(); }  // closes the display while the checkers still exist

  static OffscreenIntroOptions Options(int32_t bootMillis) {
    OffscreenIntroOptions options;
    options.bootMillis = bootMillis;
    return options;
  }
  OffscreenIntro& Intro() { return *intro_; }
  // Carries the drawing state over, as a display of its own starts from the initial one.
  void Use(bool drawWithGL) { ReopenDisplayOn(drawWithGL ? static_cast<Render2DDriver*>(&gl_) : &null_); }
  int64_t NonFiniteCalls() const { return gl_.Seen().nonFiniteCalls + null_.Seen().nonFiniteCalls; }
  std::string FirstNonFinite() const {
    return gl_.Seen().nonFiniteCalls ? gl_.Seen().firstNonFinite : null_.Seen().firstNonFinite;
  }
  const CheckingRender2DDriver& GL() const { return gl_; }
  const CheckingRender2DDriver& Null() const { return null_; }

 private:
  CheckingRender2DDriver gl_;
  CheckingRender2DDriver null_;
  std::unique_ptr<OffscreenIntro> intro_;
};

struct ClockWrapRun {
  int32_t sceneAtWrap = -1;
  int32_t lastScene = -1;
  int64_t wrapFrame = -1;       // the first frame that read a negative clock
  int64_t framesRun = 0;
  int64_t framesDrawnWithGL = 0;
  int64_t nonFiniteCalls = 0;
  std::string firstNonFinite;
  int64_t calls = 0;  // drawing and state calls through both drivers
  bool ended = false;
};

// Boots `millisBeforeWrap` ms below 2^31, runs `frames` frames and draws with OpenGL the frames
// from `drawAround` before the wrap to `drawAround` after it.
inline ClockWrapRun RunAcrossClockWrap(int32_t millisBeforeWrap, int64_t frames, int64_t drawAround) {
  // 60 frames take 1000 ms: the frame count at which the clock wraps, give or take one.
  const int64_t wrapAt = int64_t{millisBeforeWrap} * 60 / 1000;
  CheckedIntro run(static_cast<int32_t>(INT32_MAX - millisBeforeWrap + 1));
  ClockWrapRun result;
  bool drawing = false;
  for (int64_t frame = 1; frame <= frames; ++frame) {
    const bool draw = frame >= wrapAt - drawAround && frame <= wrapAt + drawAround;
    if (draw != drawing) run.Use(drawing = draw);
    const bool before = ElapsedMillis() >= 0;
    if (!run.Intro().Step()) {
      result.ended = true;
      break;
    }
    ++result.framesRun;
    if (drawing) ++result.framesDrawnWithGL;
    if (before && ElapsedMillis() < 0 && result.wrapFrame < 0) {
      result.wrapFrame = frame;
      result.sceneAtWrap = run.Intro().State().sceneIndex;
    }
  }
  result.nonFiniteCalls = run.NonFiniteCalls();
  result.firstNonFinite = run.FirstNonFinite();
  result.calls = run.GL().Seen().calls + run.Null().Seen().calls;
  result.lastScene = run.Intro().State().sceneIndex;
  return result;
}
