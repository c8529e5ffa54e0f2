/*
 * Supplies graphics that only remember the settings they were created with, wrapped in a
 * Render2DGraphics so that the front end can make them current like those of a drawing driver.
 * Image frames are a single shared object whose draw is empty.
 */
#include "gfx/null/null_render2d_driver.h"

#include "gfx/image_frame.h"
#include "gfx/render2d_graphics.h"

namespace {

class NullGraphics : public TGraphics {
 public:
  NullGraphics(TGraphicsDriver* driver, int32_t width, int32_t height, int32_t depth, int32_t hertz, int32_t flags)
      : driver_(driver), width_(width), height_(height), depth_(depth), hertz_(hertz), flags_(flags) {}
  TGraphicsDriver* Driver() override { return driver_; }
  void GetSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz, int32_t& flags) override {
    width = width_;
    height = height_;
    depth = depth_;
    hertz = hertz_;
    flags = flags_;
  }
  void Close() override {}

 private:
  TGraphicsDriver* driver_;
  int32_t width_, height_, depth_, hertz_, flags_;
};

class NullImageFrame : public TImageFrame {
 public:
  void Draw(const DeviceQuad&, float, float, float, float) override {}
};

}  // namespace

std::shared_ptr<TGraphics> NullRender2DDriver::CreateGraphics(int32_t width, int32_t height, int32_t depth,
                                                              int32_t hertz, int32_t flags) {
  return Render2DGraphics::Create(std::make_shared<NullGraphics>(this, width, height, depth, hertz, flags), this);
}

void NullRender2DDriver::SetGraphics(const std::shared_ptr<TGraphics>& graphics) {
  auto g = std::dynamic_pointer_cast<Render2DGraphics>(graphics);
  // Null, graphics of another type and a wrapper without inner graphics all end the same way:
  // nothing stays current.
  if (!g || !g->_graphics) {
    Render2DGraphics::ClearCurrent();
    return;
  }
  g->MakeCurrent();
}

std::shared_ptr<TImageFrame> NullRender2DDriver::CreateFrameFromPixmap(const std::shared_ptr<TPixmap>&, int32_t) {
  // The frame has no state, so one serves every image. It is not null, so TImage::Frame can stamp
  // it and reuse it.
  static const auto frame = std::make_shared<NullImageFrame>();
  return frame;
}
