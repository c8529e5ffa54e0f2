#pragma once
// The browser page, through SDL2's emscripten back ends: the page's canvas is the one window and
// shows frames drawn in memory through SDL's window surface (there is no OpenGL 1.1 in a browser,
// so only the CPU drawing driver has a window here); keys and the mouse come from SDL's handlers.
//
// A page cannot block: the intro runs one frame per animation frame of the page (RunFrames), and
// the animation frame is the vertical blank, so presenting never waits and the window reports a
// 60 Hz blank. On a display that refreshes faster, animation frames that come before the next
// frame of a 60 Hz schedule are let pass. A hidden page gets no animation frames; shown again it
// continues as after a late frame on the desktop: the clock has run on, frames pick up from there.
//
// The clock is virtual at first, moving 16, 17, 17 ms per presented frame as the offscreen
// platform's does, so start-up and a captured run see the same times as intro-capture. Once
// started it runs on with the page's clock from the value it had. A page cannot end its process:
// ExitProcess stops the frames, tells the page the intro has ended and throws ProgramExit, which
// the frame's caller catches.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"

class WebPlatform : public Platform {
 public:
  // `bootMillis`: the virtual clock before the first presented frame.
  explicit WebPlatform(int32_t bootMillis);
  ~WebPlatform() override;

  std::string Name() const override { return "web"; }
  int32_t Millis() override;
  // Returns at once: nothing may block a page, and a display on the animation frame never waits.
  void Sleep(int32_t ms) override;
  // Windows without GL only: the canvas, sized to the request.
  std::unique_ptr<PlatformWindow> CreateWindow(const WindowRequest& request, std::string& why) override;
  void PollEvents(const std::function<void(const PlatformEvent&)>& emit) override;
  void WaitEvents(const std::function<void(const PlatformEvent&)>& emit) override;
  void MoveMouse(int x, int y) override;
  void SetCursorVisible(bool visible) override;
  // No GL at all.
  bool OnlySoftwareGL() override { return true; }
  void FramePresented() override;
  [[noreturn]] void ExitProcess(int code) override;

  // From now on the clock runs with the page's, on from its present value.
  void StartRealClock();
  // While held, presented frames do not move the virtual clock (a display reopened midway).
  void HoldClock(bool hold) { holding_ = hold; }

  // Calls `frame` once per animation frame (more often is the caller's own business) until
  // StopFrames or ExitProcess. With the real clock, animation frames that come early for a
  // 60 Hz schedule are skipped.
  void RunFrames(std::function<void()> frame);
  void StopFrames();

 private:
  static void AnimationFrame(void* self);
  int32_t bootMillis_;
  int64_t virtualElapsed_ = 0;
  int64_t presented_ = 0;
  bool holding_ = false;
  bool realClock_ = false;
  double realStart_ = 0;  // the page's clock when the real clock started, ms
  double nextDue_ = 0;    // the 60 Hz schedule's next frame on the page's clock, ms
  bool videoStarted_ = false;
  bool running_ = false;
  std::function<void()> frame_;
};

// The web platform with the virtual clock of intro-capture's first frame.
std::unique_ptr<Platform> MakeWebPlatform();
