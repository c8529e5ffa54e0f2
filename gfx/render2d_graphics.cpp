#include "gfx/render2d_graphics.h"

#include "platform/display.h"

namespace {

// The layer's one current context and driver. The context is held so that it outlives any
// drawing call made while it is current.
struct CurrentRender2D {
  std::shared_ptr<Render2DGraphics> graphics;
  Render2DDriver* driver = nullptr;
};

CurrentRender2D& Current2D() {
  static CurrentRender2D current;
  return current;
}

}  // namespace

Render2DGraphics* CurrentRender2DGraphics() { return Current2D().graphics.get(); }
Render2DDriver* CurrentRender2DDriver() { return Current2D().driver; }

Render2DGraphics::Render2DGraphics(Token, std::shared_ptr<TGraphics> graphics, Render2DDriver* driver)
    : _graphics(std::move(graphics)), _driver(driver) {
  int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  if (_graphics) _graphics->GetSettings(width, height, depth, hertz, flags);
  viewport_w = width;
  viewport_h = height;
  vres_width = static_cast<float>(width);
  vres_height = static_cast<float>(height);
}

std::shared_ptr<Render2DGraphics> Render2DGraphics::Create(std::shared_ptr<TGraphics> graphics,
                                                           Render2DDriver* driver) {
  return std::make_shared<Render2DGraphics>(Token{}, std::move(graphics), driver);
}

void Render2DGraphics::GetSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz,
                                   int32_t& flags) {
  width = height = depth = hertz = flags = 0;
  if (_graphics) _graphics->GetSettings(width, height, depth, hertz, flags);
}

void Render2DGraphics::Close() {
  const auto keepAlive = shared_from_this();  // the current slot may hold the last reference
  // Drawing after this would reach a context that no longer exists.
  if (Current2D().graphics.get() == this) ClearCurrent();
  if (!_graphics) return;
  const auto graphics = std::move(_graphics);
  graphics->Close();
}

void Render2DGraphics::MakeCurrent() {
  Current2D().graphics = shared_from_this();
  Current2D().driver = _driver;
  Validate();
  if (_setup == 0) {
    // Both buffers start cleared. The driver is the current one now, so this is ClearFrame.
    if (_driver) _driver->Cls();
    PresentFrame(0);
    if (_driver) _driver->Cls();
    PresentFrame(0);
    _setup = 1;
  }
}

void Render2DGraphics::ClearCurrent() {
  Current2D().graphics.reset();
  Current2D().driver = nullptr;
}

std::shared_ptr<Render2DGraphics> Render2DGraphics::Current() { return Current2D().graphics; }
