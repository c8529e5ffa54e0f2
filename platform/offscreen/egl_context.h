#pragma once
// An OpenGL compatibility context with no window: EGL on Mesa's surfaceless platform,
// drawing into a framebuffer object of a fixed size. Pixels are read back with ReadPixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EglOffscreenContext {
 public:
  // Null (with the reason in `why`) when no context can be made.
  static std::unique_ptr<EglOffscreenContext> Create(int width, int height, std::string& why);
  ~EglOffscreenContext();
  EglOffscreenContext(const EglOffscreenContext&) = delete;
  EglOffscreenContext& operator=(const EglOffscreenContext&) = delete;

  void MakeCurrent();
  static void ReleaseCurrent();
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The framebuffer as RGBA bytes, row 0 at the top of the picture.
  std::vector<uint8_t> ReadPixels();

 private:
  EglOffscreenContext() = default;
  int width_ = 0, height_ = 0;
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
};
