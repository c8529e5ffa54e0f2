#pragma once
// The window display driver of both drawing drivers: one platform window per graphics, the
// full-screen mode switching that follows the window's focus, and presenting the frame the way
// the window was made for (platform/presentation.h): a GL buffer swap for the OpenGL drawing
// driver's windows, a pixel surface for the CPU drawing driver's windows, which have no GL.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/presentation.h"

struct WindowRecord {
  enum Kind : int32_t { Attached = 1, Windowed = 2, FullScreen = 3 };
  int32_t kind = Windowed;
  int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  std::unique_ptr<PlatformWindow> window;
  std::unique_ptr<Presentation> presentation;
};

struct WindowDriverState;

class TWindowGraphics : public TGraphics {
 public:
  TWindowGraphics(std::shared_ptr<WindowDriverState> state, std::unique_ptr<WindowRecord> record);
  ~TWindowGraphics() override;
  TGraphicsDriver* Driver() override;
  void GetSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz, int32_t& flags) override;
  // Destroys the window and its context; a second call does nothing.
  void Close() override;
  // Null once closed.
  WindowRecord* Record() const { return record_.get(); }

 private:
  std::shared_ptr<WindowDriverState> state_;
  std::unique_ptr<WindowRecord> record_;
};

class TWindowGraphicsDriver : public TGraphicsDriver {
 public:
  TWindowGraphicsDriver();
  std::vector<TGraphicsMode> GraphicsModes() override;
  // Foreign windows are not supported: always null.
  std::shared_ptr<TGraphics> AttachGraphics(void* windowHandle, int32_t flags) override;
  // Depth 0: a window; other depths: full screen with the mode switched. Throws
  // std::runtime_error when the window or context cannot be made or the mode is refused.
  std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                            int32_t flags) override;
  // The same window handling for a drawing driver that makes its pictures without GL: the
  // window has no GL context and presents through a pixel surface (FlipPixels).
  std::shared_ptr<TGraphics> CreatePixelGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                                 int32_t flags);
  void SetGraphics(const std::shared_ptr<TGraphics>& graphics) override;
  // Presents the current window's frame: its back buffer, or for a pixel-surface window what
  // the surface holds. Nothing without a current window. Throws PresentError.
  void Flip(int32_t sync) override;
  // Presents `frame`, drawn in memory, on the current pixel-surface window. Throws PresentError.
  void FlipPixels(const FramePixels& frame, int32_t sync);

  // The window handling that follows input translation: focus switches full-screen modes.
  void HandleWindowEvent(const PlatformEvent& event);
  // Whether the current context's window is known to present on a 60 Hz vertical blank without
  // timing it (true when no GL context is current, e.g. under a drawing driver that makes none).
  bool CurrentVerticalBlankIs60Hz();
  // False when the blank is known not to be at 60 Hz: the mode in force was taken without its
  // rate, or the window says so.
  bool CurrentVerticalBlankMayBe60Hz();
  // Whether the point (client pixels) lies in the current window; false without one.
  bool CurrentWindowContains(int x, int y) const;
  // Presents a black frame with swap interval 1, for timing the blank before the first frame.
  void FlipBlack();
  // The swap interval last set (-1 before any).
  int32_t SwapInterval() const;

 private:
  std::shared_ptr<TGraphics> MakeGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                          int32_t flags, bool withGL);
  std::shared_ptr<WindowDriverState> state_;
};

// The single instance, made on first use.
TWindowGraphicsDriver* WindowGraphicsDriver();
