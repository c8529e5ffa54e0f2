#pragma once
// The drawing driver over OpenGL 1.1 fixed function and immediate mode. Its graphics are made
// by a backing display driver (the GL display driver) and wrapped in a Render2DGraphics.
// GL state is cached so that repeated settings cost nothing: blend mode, texturing, the bound
// texture and the color are sent only when they change.
#include <array>
#include <cstdint>
#include <string>

#include "gfx/gl/texture_target.h"
#include "gfx/render2d_driver.h"

class Render2DGraphics;

// The current GL context's renderer string ("" without one), and whether it names a software
// renderer (llvmpipe, softpipe, swrast, or a system's generic one).
std::string GLRendererName();
bool GLRendererIsSoftware();

class GLRender2DDriver : public Render2DDriver, public GLTextureTarget {
 public:
  // backend makes the GL graphics and flips them; it lives for the whole process.
  explicit GLRender2DDriver(TGraphicsDriver* backend);
  // The one instance over the GL display driver.
  static GLRender2DDriver* Create();
  std::string ToString() const { return "OpenGL"; }

  std::vector<TGraphicsMode> GraphicsModes() override;
  std::shared_ptr<TGraphics> AttachGraphics(void* windowHandle, int32_t flags) override;
  std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                            int32_t flags) override;
  void SetGraphics(const std::shared_ptr<TGraphics>& graphics) override;
  void Flip(int32_t sync) override;

  std::shared_ptr<TImageFrame> CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap,
                                                     int32_t flags) override;
  void SetBlend(int32_t mode) override;
  void SetPaint(PaintColor paint) override;
  void SetClsColor(uint8_t red, uint8_t green, uint8_t blue) override;
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void SetLineWidth(float width) override;
  void Cls() override;
  void DrawPoint(DevicePoint p) override;
  void DrawLine(DevicePoint a, DevicePoint b) override;
  void DrawPolygon(std::span<const DevicePoint> points) override;
  void DrawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) override;
  std::shared_ptr<TPixmap> GrabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void SetResolution(float width, float height) override;

  // Forgets every cached GL state and sets up the projection and viewport for g's size.
  void ResetGLContext(Render2DGraphics& g);

  // Used by the image frames: bind through the cache, switch texturing on or off.
  void BindTexture(uint32_t name) override;
  void EnableTexturing(uint32_t name);
  void DisableTexturing();
  // A texture is being deleted: GL unbinds it, so the cache must too.
  void ForgetTexture(uint32_t name) override;

  // An image frame's quad with the texture bound and texturing on.
  void DrawTexturedQuad(uint32_t texture, const TexturedQuad& quad) override;

  // Real GL state changes made so far, for tests and benchmarks.
  struct Counters {
    int64_t blendChanges = 0;
    int64_t colorSends = 0;
    int64_t textureBinds = 0;
    int64_t texturingSwitches = 0;
  };
  const Counters& GLStateChanges() const { return counters_; }
  const std::array<uint8_t, 4>& ColorBytes() const { return colorBytes_; }
  int32_t ActiveBlend() const { return activeBlend_; }
  uint32_t BoundTexture() const { return boundTexture_; }

 private:
  void SendColor(const std::array<uint8_t, 4>& bytes);

  TGraphicsDriver* backend_;
  std::array<uint8_t, 4> colorBytes_{255, 255, 255, 255};
  bool colorSent_ = false;  // false after a reset: the context's color is unknown
  int32_t activeBlend_ = 0;
  uint32_t boundTexture_ = 0;
  int32_t texturingEnabled_ = 0;
  int32_t width_ = 0, height_ = 0;  // of the current graphics, for the scissor flip
  Counters counters_;
};
