#include "gfx/cpu/cpu_image_frame.h"

#include <algorithm>
#include <cstring>

#include "gfx/cpu/cpu_render2d_driver.h"
#include "gfx/image.h"
#include "gfx/pixmap.h"
#include "gfx/texture_layout.h"

namespace {

// The largest texture side and size a frame may take; larger pictures are scaled down to fit,
// as GL does with a texture its implementation refuses.
constexpr int32_t kMaxTextureSide = 16384;
constexpr int64_t kMaxTextureBytes = int64_t(1) << 30;

bool Accepts(int32_t width, int32_t height) {
  return width <= kMaxTextureSide && height <= kMaxTextureSide && int64_t(width) * height * 4 <= kMaxTextureBytes;
}

}  // namespace

std::shared_ptr<CpuImageFrame> CpuImageFrame::CreateFromPixmap(CpuRender2DDriver& driver,
                                                               const std::shared_ptr<TPixmap>& source,
                                                               int32_t flags) {
  if (!source || source->width <= 0 || source->height <= 0) return nullptr;
  const TPixmap& pixmap = *source;
  const TextureSize tex = ChooseTextureSize(pixmap.width, pixmap.height, Accepts);
  const int32_t w = std::min(pixmap.width, tex.width), h = std::min(pixmap.height, tex.height);
  auto picture = source;  // only read
  if (w != pixmap.width || h != pixmap.height) picture = ResamplePixmap(pixmap, w, h);
  const auto level = PadToTexture(picture, tex.width, tex.height);

  auto texture = std::make_shared<cpu::Texture>();
  texture->width = tex.width;
  texture->height = tex.height;
  texture->filtered = (flags & ImageFiltered) != 0;
  texture->texels.resize(static_cast<size_t>(tex.width) * tex.height);
  for (int32_t y = 0; y < tex.height; ++y)
    std::memcpy(texture->texels.data() + static_cast<size_t>(y) * tex.width, level->PixelPtr(0, y),
                static_cast<size_t>(tex.width) * 4);
  return std::make_shared<CpuImageFrame>(driver, std::move(texture));
}

void CpuImageFrame::Draw(float x0, float y0, float x1, float y1, float tx, float ty, float sx, float sy, float sw,
                         float sh) {
  // The same texture coordinates as the GL frame: source pixels over the texture's size.
  const float uscale = 1.0f / static_cast<float>(texture_->width);
  const float vscale = 1.0f / static_cast<float>(texture_->height);
  driver_->DrawTextured(texture_, x0, y0, x1, y1, tx, ty, sx * uscale, sy * vscale, (sx + sw) * uscale,
                        (sy + sh) * vscale);
}
