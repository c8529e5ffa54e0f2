#pragma once
// The drawing context of one display: the drawing state that the front end stores and the
// graphics it wraps. One Render2DGraphics and one Render2DDriver are current at a time.
#include <cstdint>
#include <memory>

#include "gfx/geometry.h"
#include "gfx/render2d_driver.h"
#include "platform/graphics.h"

class Render2DGraphics : public TGraphics, public std::enable_shared_from_this<Render2DGraphics> {
  struct Token {
    explicit Token() = default;
  };

 public:
  Render2DGraphics(Token, std::shared_ptr<TGraphics> graphics, Render2DDriver* driver);

  TGraphicsDriver* Driver() override { return _driver; }
  void GetSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz, int32_t& flags) override;
  // Closes the wrapped graphics once; stops being current if it was.
  void Close() override;
  // Re-applies every stored field through the front end.
  virtual void Validate();
  // Becomes current with its driver, validates, and on first use clears and presents twice so
  // both buffers start cleared.
  virtual void MakeCurrent();

  static void ClearCurrent();
  static std::shared_ptr<Render2DGraphics> Current();
  // Does not touch the wrapped graphics or GL.
  static std::shared_ptr<Render2DGraphics> Create(std::shared_ptr<TGraphics> graphics, Render2DDriver* driver);

  int32_t color_red = 255, color_green = 255, color_blue = 255;
  float color_alpha = 1.0f;
  int32_t clscolor_red = 0, clscolor_green = 0, clscolor_blue = 0;
  float line_width = 1.0f;
  float tform_rot = 0.0f;
  float tform_scale_x = 1.0f, tform_scale_y = 1.0f;
  float tform_ix = 1.0f, tform_iy = 0.0f, tform_jx = 0.0f, tform_jy = 1.0f;
  int32_t viewport_x = 0, viewport_y = 0, viewport_w = 0, viewport_h = 0;
  float origin_x = 0.0f, origin_y = 0.0f;
  float handle_x = 0.0f, handle_y = 0.0f;  // the negated handle
  int32_t blend_mode = 1;
  float vres_width = 0.0f, vres_height = 0.0f;
  float vres_mousexscale = 1.0f, vres_mouseyscale = 1.0f;
  std::shared_ptr<TGraphics> _graphics;
  Render2DDriver* _driver = nullptr;  // drivers live for the whole process
  int32_t _setup = 0;

  DrawTransform Transform() const { return {tform_ix, tform_iy, tform_jx, tform_jy}; }
  // The color and alpha as stored, clamped to the bytes they are drawn with.
  PaintColor Paint() const {
    return {ColorByte(color_red), ColorByte(color_green), ColorByte(color_blue), AlphaByte(color_alpha)};
  }
};

// The current drawing context and driver as plain pointers for the front end; null when none.
Render2DGraphics* CurrentRender2DGraphics();
Render2DDriver* CurrentRender2DDriver();
