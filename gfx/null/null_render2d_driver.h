#pragma once
// A drawing driver that draws nothing and needs no GL: its graphics only report the size they
// were asked for, its flip does nothing and its image frames draw nothing, so images never make
// textures. The drawing state is still stored, so a whole run can be stepped fast and checked.
#include "gfx/render2d_driver.h"

class NullRender2DDriver : public Render2DDriver {
 public:
  std::vector<TGraphicsMode> GraphicsModes() override { return {}; }
  std::shared_ptr<TGraphics> AttachGraphics(void*, int32_t) override { return nullptr; }
  std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                            int32_t flags) override;
  void SetGraphics(const std::shared_ptr<TGraphics>& graphics) override;
  void Flip(int32_t) override {}

  std::shared_ptr<TImageFrame> CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap, int32_t flags) override;
  void SetBlend(int32_t) override {}
  void SetPaint(PaintColor) override {}
  void SetClsColor(uint8_t, uint8_t, uint8_t) override {}
  void SetViewport(int32_t, int32_t, int32_t, int32_t) override {}
  void SetLineWidth(float) override {}
  void SetResolution(float, float) override {}
  bool DrawsPrimitives() const override { return false; }
  void Cls() override {}
  void DrawPoint(DevicePoint) override {}
  void DrawLine(DevicePoint, DevicePoint) override {}
  void DrawPolygon(std::span<const DevicePoint>) override {}
  void DrawPixmap(const TPixmap&, int32_t, int32_t) override {}
  std::shared_ptr<TPixmap> GrabPixmap(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
};
