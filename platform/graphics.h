#pragma once
// Abstract display surfaces and the drivers that make them.
#include <cstdint>
#include <memory>
#include <vector>

enum : int32_t {
  DisplayDoubleBuffered = 2,
  DisplayAlphaChannel = 4,
  DisplayDepthBuffer = 8,
  DisplayStencilBuffer = 16,
  DisplayAccumBuffer = 32,
};

struct TGraphicsMode {
  int32_t width = 0, height = 0, depth = 0, hertz = 0;
};

class TGraphicsDriver;

// One open display surface.
class TGraphics {
 public:
  virtual ~TGraphics() = default;
  virtual TGraphicsDriver* Driver() = 0;
  virtual void GetSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz, int32_t& flags) = 0;
  virtual void Close() = 0;
};

// Makes and serves graphics. Drivers are single instances that live for the whole process.
class TGraphicsDriver {
 public:
  virtual ~TGraphicsDriver() = default;
  virtual std::vector<TGraphicsMode> GraphicsModes() = 0;
  virtual std::shared_ptr<TGraphics> AttachGraphics(void* windowHandle, int32_t flags) = 0;
  virtual std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                                    int32_t flags) = 0;
  virtual void SetGraphics(const std::shared_ptr<TGraphics>& graphics) = 0;
  virtual void Flip(int32_t sync) = 0;
  // Completes the frame's drawing before presentation waits for it to fall due (drivers that
  // draw late, at present time); Flip completes it too.
  virtual void FinishFrame() {}
};
