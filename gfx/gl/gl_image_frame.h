#pragma once
// An image frame held as one OpenGL texture with power-of-two sides. The picture sits at the
// top-left of the texture; its last column and row are repeated into the padding so linear
// filtering at the picture's edges does not pick up undefined texels.
#include <cstdint>
#include <memory>

#include "gfx/gl/texture_target.h"
#include "gfx/image_frame.h"
#include "gfx/texture_layout.h"

class TPixmap;

class TGLImageFrame : public TImageFrame {
 public:
  // Uploads the pixmap into a new texture of the current GL context; null when GL cannot make it.
  static std::shared_ptr<TGLImageFrame> CreateFromPixmap(GLTextureTarget& driver,
                                                         const std::shared_ptr<TPixmap>& pixmap, int32_t flags);
  // Deletes the texture only while the context that made it still exists.
  ~TGLImageFrame() override;

  void Draw(const DeviceQuad& corners, float sx, float sy, float sw, float sh) override;

  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
  float uscale = 0.0f, vscale = 0.0f;
  uint32_t name = 0;
  int32_t seq = 0;

  // The texture's size in texels.
  int32_t TextureWidth() const { return texWidth_; }
  int32_t TextureHeight() const { return texHeight_; }

 private:
  explicit TGLImageFrame(GLTextureTarget& driver) : driver_(&driver) {}
  GLTextureTarget* driver_;
  int32_t texWidth_ = 0, texHeight_ = 0;
};
