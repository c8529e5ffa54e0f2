#pragma once
// The one abstraction for time and the platform. The same intro code runs on the real
// display at the real clock (platform/sdl) and offscreen at a virtual 60 Hz clock (platform/offscreen);
// it cannot tell which. Platforms are listed in one place, in order of preference
// (platform/platforms.cpp), and one is current for the whole process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the window system tells the program. Key codes are virtual-key codes (Escape 27,
// letters 65-90, digits 48-57, side-specific shift/control/alt 160-165); the platform maps
// its own keys onto them and reports code 0 for keys it cannot map.
struct PlatformEvent {
  enum class Kind {
    KeyDown,         // code, repeat
    KeyUp,           // code
    CharTyped,       // code = character
    FocusGained,     // the window was activated from another program
    FocusLost,       // the window lost activation to another program
    CloseRequested,  // the window's close button (or Alt+F4)
    MouseDown,       // code = button 1 left, 2 right, 3 middle; x, y
    MouseUp,         // code = button; x, y
    MouseMoved,      // code = button state; x, y
    MouseWheel,      // code = notches (positive away from the user)
    MouseLeft,       // the pointer left the window
    MouseEntered,    // the pointer came over the window (also when the window appears under it)
  };
  Kind kind;
  int code = 0;
  bool repeat = false;
  int x = 0, y = 0;
};

struct WindowRequest {
  int width = 0, height = 0;
  bool fullScreen = false;  // a borderless window over the whole display
  int depth = 0, hertz = 0;
  int flags = 0;            // graphics flags: 2 double buffer, 4 alpha, 8 depth, 16 stencil, 32 accum
  std::string title;
  // False: no GL context at all; the picture arrives as pixels (PlatformWindow::SetPixels).
  bool withGL = true;
};

// One window with its OpenGL compatibility context, or, made without GL, a window that shows
// pictures handed over as pixels.
class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;
  virtual void MakeCurrent() = 0;
  // Leaves no GL context current on this thread.
  virtual void ReleaseCurrent() {}
  // Shows the back buffer (GL) or the pixel surface (without GL). Throws PresentError
  // (platform/presentation.h) when the window system cannot show it.
  virtual void Swap() = 0;
  // 1 waits for the vertical blank, 0 does not; false when it cannot be set.
  virtual bool SetSwapInterval(int interval) = 0;
  virtual void ClientSize(int& width, int& height) = 0;
  // Display-mode switching for a full-screen window: true when the mode is in force
  // (hertz 0: any rate). Where the platform cannot switch modes, the window shows the
  // picture scaled to fit the desktop instead, and still answers true.
  virtual bool SetDisplayMode(int width, int height, int depth, int hertz) = 0;
  virtual void RestoreDesktopMode() = 0;
  virtual void Minimize() = 0;
  // True when presenting with interval 1 is known to wait for a 60 Hz vertical blank without
  // timing it (a virtual display whose clock is its blank). False when it is not known: the
  // display then times presented frames to find out (platform/blank_judge.h).
  virtual bool VerticalBlankIs60Hz() = 0;
  // Windows without GL: the picture the next Swap shows, width x height RGBA bytes, row 0 at the
  // top, `pitch` bytes a row. The pixels are copied (or shown) before this returns. Throws
  // PresentError when the window has no surface to take them, or for a picture of another size.
  virtual void SetPixels(const uint8_t* rgba, int width, int height, int pitch) = 0;
  // False when the blank is known not to be at 60 Hz (the mode reports another rate, or the swap
  // interval cannot be set), so that timing it is pointless.
  virtual bool VerticalBlankMayBe60Hz() { return true; }
  // Fills the back buffer with black, for frames presented only to time the blank.
  virtual void ClearBackBuffer() {}
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::string Name() const = 0;

  // The system's millisecond counter since boot, as a wrapping signed 32-bit value.
  virtual int32_t Millis() = 0;
  virtual void Sleep(int32_t ms) = 0;

  // Null (with a one-line reason in `why`) when no window or GL context can be made.
  virtual std::unique_ptr<PlatformWindow> CreateWindow(const WindowRequest& request, std::string& why) = 0;
  // Hands every pending window-system message to `emit`, without waiting.
  virtual void PollEvents(const std::function<void(const PlatformEvent&)>& emit) = 0;
  // Blocks until a message arrives (or a short while passes), then polls.
  virtual void WaitEvents(const std::function<void(const PlatformEvent&)>& emit) = 0;
  virtual void MoveMouse(int x, int y) = 0;
  virtual void SetCursorVisible(bool visible) = 0;

  // True when any GL context made here could only be a software renderer (no GPU driver can
  // serve this display), known without loading a GL library.
  virtual bool OnlySoftwareGL() { return false; }

  // Called by PresentFrame once per presented frame, whatever the drawing driver.
  // The virtual clock advances 16, 17, 17 ms here.
  virtual void FramePresented() {}
  // Ends the process with this exit code; the offscreen platform throws ProgramExit instead,
  // so a test can watch the intro end.
  [[noreturn]] virtual void ExitProcess(int code) = 0;
};

struct ProgramExit {
  int code;
};

// The current platform; on first use without SetPlatform, the first platform of the list
// that can be made (the real window system).
Platform& CurrentPlatform();
// Makes `platform` current; returns the previous one.
std::unique_ptr<Platform> SetPlatform(std::unique_ptr<Platform> platform);

// The platforms a program may run on, in order of preference. The offscreen platform is not
// among them: a program without a display must fail, not play unseen. Tests install it with
// SetPlatform.
std::vector<std::string> PlatformNames();
// Null for an unknown name.
std::unique_ptr<Platform> MakePlatform(const std::string& name);
