#pragma once
// An image frame for the CPU drawing driver: the picture sampled as the GL driver's texture of
// it, drawn as a textured quad with the driver's transform, color and blend mode.
#include <cstdint>
#include <memory>

#include "gfx/cpu/texture.h"
#include "gfx/cpu/texture_target.h"
#include "gfx/image_frame.h"

class TPixmap;

class CpuImageFrame : public TImageFrame {
 public:
  // Null for an empty picture. An Rgba8888 pixmap that owns its memory and that only the image
  // holds is read in place, not copied: the image writes it only after dropping this frame
  // (TImage::Lock for writing).
  static std::shared_ptr<CpuImageFrame> CreateFromPixmap(CpuTextureTarget& driver,
                                                         const std::shared_ptr<TPixmap>& pixmap, int32_t flags);
  CpuImageFrame(CpuTextureTarget& driver, std::shared_ptr<cpu::Texture> texture)
      : driver_(&driver), texture_(std::move(texture)) {}
  // What is recorded with the texture is drawn first, since the pixels may change once this
  // frame is gone.
  ~CpuImageFrame() override;
  CpuImageFrame(const CpuImageFrame&) = delete;
  CpuImageFrame& operator=(const CpuImageFrame&) = delete;

  void Draw(const DeviceQuad& corners, float sx, float sy, float sw, float sh) override;

  const cpu::Texture& Texture() const { return *texture_; }

 private:
  CpuTextureTarget* driver_;
  std::shared_ptr<cpu::Texture> texture_;
};
