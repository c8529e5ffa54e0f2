#pragma once
// How a window shows a finished frame. There are two ways, and the drawing driver picks one when
// it makes its window (gfx/render2d_module.cpp opens the display through the one it needs):
//
//   GLBufferSwap  the frame was drawn into the window's GL back buffer; presenting swaps the
//                 buffers (on the vertical blank while the swap interval is 1).
//   PixelSurface  the frame was drawn in memory as RGBA bytes; presenting copies them to the
//                 window's pixel surface, scaled with black bars where the window is larger,
//                 and shows the surface.
//
// Error convention: a frame that cannot be shown throws PresentError, whose text is one line
// naming the window system's reason. Nothing is ever dropped silently: the intro ends with that
// line and exit code 1 (intro/main.cpp), since playing the music behind a window that shows
// nothing, with no way to reach it, is worse than stopping.
#include <cstdint>
#include <memory>
#include <stdexcept>

class PlatformWindow;

// One frame in memory: width x height RGBA bytes, row 0 at the top, `pitch` bytes a row.
struct FramePixels {
  const uint8_t* rgba = nullptr;
  int width = 0, height = 0, pitch = 0;
};

class PresentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Presentation {
 public:
  virtual ~Presentation() = default;
  // Shows the finished frame on `window`. `frame` holds the pixels of a frame drawn in memory;
  // null shows what the window already holds (its back buffer, or a surface cleared black).
  // Throws PresentError.
  virtual void Present(PlatformWindow& window, const FramePixels* frame) = 0;
};

std::unique_ptr<Presentation> MakeGLBufferSwap();
std::unique_ptr<Presentation> MakePixelSurface();
