#pragma once
// The whole intro run offscreen at the virtual 60 Hz clock, for tests and the capture tool.
// Frames are drawn by the drawing driver that draws nothing until a picture is wanted; then the
// run switches to OpenGL, carrying the drawing state over, and draws from there on. Because
// everything the intro computes depends only on the clock and the frame count, a frame drawn
// after the switch is the frame a run drawn with OpenGL from the start would show.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "gfx/render2d_module.h"
#include "intro/state.h"
#include "runner/picture.h"

class OffscreenPlatform;
class Render2DDriver;
class Platform;

struct OffscreenIntroOptions {
  // The system clock's value before the first frame, milliseconds.
  int32_t bootMillis = 10'000'000;
  // The driver that draws the rendered frames: OpenGL or the CPU driver.
  Render2DChoice drawWith = Render2DChoice::OpenGL;
  // Draw from start-up on instead of switching when a frame is rendered.
  bool drawFromStart = false;
  // When set, the clock reads this in the first frame (start-up's presents come before it) and
  // bootMillis is ignored.
  std::optional<int32_t> firstFrameMillis;
};

class OffscreenIntro {
 public:
  // Installs the offscreen platform and the silent capture audio output, then runs start-up.
  explicit OffscreenIntro(OffscreenIntroOptions options = {});
  ~OffscreenIntro();
  OffscreenIntro(const OffscreenIntro&) = delete;
  OffscreenIntro& operator=(const OffscreenIntro&) = delete;

  IntroState& State() { return *state_; }
  const IntroState& State() const { return *state_; }
  OffscreenPlatform& Offscreen();

  // Runs the next frame; false once the program has ended (in that frame or before).
  bool Step();
  // Runs frames until `frame` frames have run or the program ends; returns Frame().
  int64_t RunTo(int64_t frame);
  // Runs frames until `done` holds after a frame; gives up after `limit` more frames.
  // Returns whether it held.
  bool RunUntil(const std::function<bool(const IntroState&)>& done, int64_t limit);

  // Frames run so far, counting from 1, including a frame in which the program ended.
  int64_t Frame() const { return frame_; }
  bool Ended() const { return ended_; }
  int ExitCode() const { return exitCode_; }

  // Key `code` is found held from the exit check of frame `frame` on, and released before frame
  // `frame`'s exit check in the second call.
  void PressKey(int code, int64_t frame);
  void ReleaseKey(int code, int64_t frame);

  // Switch to drawing (with the chosen driver), or back to the driver that draws nothing,
  // between frames.
  void StartDrawing();
  void StopDrawing();
  bool Drawing() const { return drawing_; }
  // Runs up to frame - 1 (without drawing unless already drawing), then draws frame `frame` and
  // returns it as presented. Empty when the program ends first.
  Picture Render(int64_t frame);
  // The frame most recently presented while drawing, copied.
  Picture LastPicture() const;
  // The same frame as the platform kept it, shared without a copy (empty as LastPicture is).
  SharedPicture PresentedPicture() const;

 private:
  class HoldingPlatform;
  HoldingPlatform* platform_ = nullptr;  // owned by the process-wide platform slot while we run
  std::unique_ptr<Platform> previousPlatform_;
  std::unique_ptr<IntroState> state_;
  int64_t frame_ = 0;
  int64_t startupPresents_ = 0;
  bool ended_ = false;
  int exitCode_ = -1;
  bool drawing_ = false;

  Render2DChoice drawWith_;
  void SwitchDriver(bool draw);
};
