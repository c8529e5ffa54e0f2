#pragma once
// What an image frame of the CPU driver needs from the driver that made it, and no more, so that
// the frame does not depend on the driver: drawing its texture as a quad, and having what is
// recorded drawn before the texture's pixels may change. CpuRender2DDriver is the one.
#include <memory>

#include "gfx/cpu/texture.h"
#include "gfx/geometry.h"

class CpuTextureTarget {
 public:
  virtual void DrawTextured(const std::shared_ptr<const cpu::Texture>& texture, const TexturedQuad& quad) = 0;
  virtual void FinishQuietly() noexcept = 0;

 protected:
  ~CpuTextureTarget() = default;
};
