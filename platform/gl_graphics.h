#pragma once
// The OpenGL display driver: one platform window with its GL context per graphics, the
// full-screen mode switching that follows the window's focus, and the buffer flip. The CPU
// drawing driver uses the same window handling with windows that have no GL context.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/platform.h"

struct GLContextRecord {
  enum Kind : int32_t { Attached = 1, Windowed = 2, FullScreen = 3 };
  int32_t kind = Windowed;
  int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  std::unique_ptr<TPlatformWindow> window;
};

struct GLDriverState;

class TGLGraphics : public TGraphics {
 public:
  TGLGraphics(std::shared_ptr<GLDriverState> state, std::unique_ptr<GLContextRecord> record);
  ~TGLGraphics() override;
  TGraphicsDriver* Driver() override;
  void GetSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz, int32_t& flags) override;
  // Destroys the window and its context; a second call does nothing.
  void Close() override;
  // Null once closed.
  GLContextRecord* Record() const { return record_.get(); }

 private:
  std::shared_ptr<GLDriverState> state_;
  std::unique_ptr<GLContextRecord> record_;
};

class TGLGraphicsDriver : public TGraphicsDriver {
 public:
  TGLGraphicsDriver();
  std::vector<TGraphicsMode> GraphicsModes() override;
  // Foreign windows are not supported: always null.
  std::shared_ptr<TGraphics> AttachGraphics(void* windowHandle, int32_t flags) override;
  // Depth 0: a window; other depths: full screen with the mode switched. Throws
  // std::runtime_error when the window or context cannot be made or the mode is refused.
  std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                            int32_t flags) override;
  // The same window handling for a drawing driver that makes its pictures without GL: the
  // window has no GL context and shows what PresentPixels hands it.
  std::shared_ptr<TGraphics> CreatePixelGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                                 int32_t flags);
  // Hands the current window its next picture (windows without GL); nothing without one.
  void PresentPixels(const uint8_t* rgba, int width, int height, int pitch);
  void SetGraphics(const std::shared_ptr<TGraphics>& graphics) override;
  void Flip(int32_t sync) override;

  // The window handling that follows input translation: focus switches full-screen modes.
  void HandleWindowEvent(const PlatformEvent& event);
  // Whether the current context's window is known to present on a 60 Hz vertical blank without
  // timing it (true when no GL context is current, e.g. under a drawing driver that makes none).
  bool CurrentVerticalBlankIs60Hz();
  // False when the blank is known not to be at 60 Hz: the mode in force was taken without its
  // rate, or the window says so.
  bool CurrentVerticalBlankMayBe60Hz();
  // Presents a black frame with swap interval 1, for timing the blank before the first frame.
  void FlipBlack();
  // The swap interval last set (-1 before any).
  int32_t SwapInterval() const;

 private:
  std::shared_ptr<TGraphics> MakeGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                          int32_t flags, bool withGL);
  std::shared_ptr<GLDriverState> state_;
};

// The single instance, made on first use.
TGLGraphicsDriver* GLGraphicsDriver();
