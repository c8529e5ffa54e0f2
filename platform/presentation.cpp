#include "platform/presentation.h"

#include "platform/platform.h"

namespace {

class GLBufferSwap final : public Presentation {
 public:
  void Present(PlatformWindow& window, const FramePixels* frame) override {
    // The frame is in the back buffer already; pixels from memory have no place here.
    if (frame) throw PresentError("a GL window cannot show a frame drawn in memory");
    window.Swap();
  }
};

class PixelSurface final : public Presentation {
 public:
  void Present(PlatformWindow& window, const FramePixels* frame) override {
    if (frame) window.SetPixels(frame->rgba, frame->width, frame->height, frame->pitch);
    window.Swap();
  }
};

}  // namespace

std::unique_ptr<Presentation> MakeGLBufferSwap() { return std::make_unique<GLBufferSwap>(); }
std::unique_ptr<Presentation> MakePixelSurface() { return std::make_unique<PixelSurface>(); }
