#pragma once
// A platform with no window system, for tests and tools: windows are offscreen GL framebuffers
// (or nothing at all), the clock is virtual and moves only when a frame is presented (16, 17,
// 17 ms, so 60 frames per second exactly), sleeping returns at once, keys come from a script
// keyed to presented frames, and ending the process throws ProgramExit.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

struct OffscreenOptions {
  // The clock's value before the first presented frame.
  int32_t bootMillis = 10'000'000;
  // False: windows have no GL context (for the drawing driver that draws nothing).
  bool withGL = true;
  // Failure injection: no window can be made; display modes with a rate, or any mode, are refused.
  bool refuseWindows = false;
  bool refuseModeWithRate = false;
  bool refuseAllModes = false;
};

class OffscreenPlatform : public Platform {
 public:
  explicit OffscreenPlatform(OffscreenOptions options = {});
  ~OffscreenPlatform() override;

  std::string Name() const override { return "offscreen"; }
  int32_t Millis() override;
  void Sleep(int32_t ms) override;
  std::unique_ptr<PlatformWindow> CreateWindow(const WindowRequest& request, std::string& why) override;
  void PollEvents(const std::function<void(const PlatformEvent&)>& emit) override;
  void WaitEvents(const std::function<void(const PlatformEvent&)>& emit) override;
  void MoveMouse(int x, int y) override;
  void SetCursorVisible(bool visible) override;
  void FramePresented() override;
  [[noreturn]] void ExitProcess(int code) override;

  // Frames presented so far; frame N is the N-th frame to be presented (counting from 1).
  int64_t FramesPresented() const;

  // Scripted keys: the event is delivered by the first poll made while frame `beforeFrame` is
  // being drawn (that is, once beforeFrame - 1 frames were presented), or later.
  void ScriptKeyDown(int code, int64_t beforeFrame);
  void ScriptKeyUp(int code, int64_t beforeFrame);
  // Any event, delivered by the next poll.
  void QueueEvent(const PlatformEvent& event);

  // Reading frames back. ReadWindowPixels reads the newest live window's framebuffer now (RGBA,
  // row 0 at the top), making its context current (the display's one window normally is); a
  // window without GL gives the last picture handed to it as pixels (empty before the first).
  std::vector<uint8_t> ReadWindowPixels();
  // With capture on, every Swap keeps the frame it presents, so a test can look at the frame as
  // presented after PresentFrame. A window without GL keeps the very buffer its pixels were
  // copied into (the one copy between the drawing driver and the capture); a GL window reads
  // its framebuffer back.
  void SetCaptureOnSwap(bool capture);
  const std::vector<uint8_t>& LastSwappedFrame() const;
  // The same frame, shared rather than copied. A kept frame is never written again (the next
  // picture goes into another buffer), so it may be read on any thread for as long as it is
  // held; its buffer is used again once every holder has let go. Null before the first.
  std::shared_ptr<const std::vector<uint8_t>> SharedSwappedFrame() const;

  // What the display layer asked of the platform, for tests.
  struct Record {
    int windowsCreated = 0, windowsLive = 0;
    int swaps = 0;
    int lastSwapInterval = -1, swapIntervalChanges = 0;
    int modeRequests = 0;  // every SetDisplayMode call, refused or not
    int modeWidth = 0, modeHeight = 0, modeDepth = 0, modeHertz = 0;  // last mode put in force
    bool modeInForce = false;
    int restores = 0, minimizes = 0;
    int sleeps = 0;
    int64_t sleptMillis = 0;
    bool cursorVisible = true;
    int mouseX = -1, mouseY = -1;
    WindowRequest lastRequest;
  };
  const Record& Log() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
