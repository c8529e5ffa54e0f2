#pragma once
// What an image frame of the GL driver needs from the driver that made it, and no more, so that
// the frame does not depend on the driver: binding a texture through the driver's cached state,
// forgetting one that is deleted, and drawing one as a quad. GLRender2DDriver is the one.
#include <cstdint>

#include "gfx/geometry.h"

class GLTextureTarget {
 public:
  virtual void BindTexture(uint32_t name) = 0;
  virtual void ForgetTexture(uint32_t name) = 0;
  virtual void DrawTexturedQuad(uint32_t texture, const TexturedQuad& quad) = 0;

 protected:
  ~GLTextureTarget() = default;
};
