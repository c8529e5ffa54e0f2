#include "gfx/cpu/cpu_image_frame.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Whether the texture can read the picture in place: RGBA words in memory the pixmap owns (a
// window or a static pixmap looks into memory that others write).
bool ReadableInPlace(const TPixmap& picture) {
  return picture.format == Rgba8888 && picture.capacity >= 0 && picture.pitch % 4 == 0 &&
         reinterpret_cast<uintptr_t>(picture.pixels) % alignof(uint32_t) == 0;
}

}  // namespace

std::shared_ptr<CpuImageFrame> CpuImageFrame::CreateFromPixmap(CpuTextureTarget& driver,
                                                               const std::shared_ptr<TPixmap>& source,
                                                               int32_t flags) {
  if (!source || source->width <= 0 || source->height <= 0) return nullptr;
  const TextureSize tex = ChooseTextureSize(source->width, source->height, Accepts);
  const int32_t w = std::min(source->width, tex.width), h = std::min(source->height, tex.height);
  // In place only where nothing but the image (and its call here) holds the pixmap: a pixmap that
  // others hold may be written without this frame being dropped first.
  const bool onlyTheImage = source.use_count() <= 2;
  std::shared_ptr<const TPixmap> picture = source;
  if (w != source->width || h != source->height) picture = ResamplePixmap(*source, w, h);
  const bool filtered = (flags & ImageFiltered) != 0;
  if ((onlyTheImage || picture != source) && ReadableInPlace(*picture))
    return std::make_shared<CpuImageFrame>(driver, std::make_shared<cpu::Texture>(picture, tex.width, tex.height, filtered));
  std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    ConvertPixelRow(picture->PixelPtr(0, y), picture->format,
                    reinterpret_cast<uint8_t*>(texels.data() + static_cast<size_t>(y) * w), Rgba8888, w);
  return std::make_shared<CpuImageFrame>(
      driver, std::make_shared<cpu::Texture>(std::move(texels), w, h, tex.width, tex.height, filtered));
}

CpuImageFrame::~CpuImageFrame() {
  // Only the driver's recording shares the texture, and the drawing threads may be reading it
  // now: the frame is drawn up to here (the picture is the same as if it were drawn later), which
  // lets the texture go. A recording still holding it after that (a failed frame's) gets a copy.
  if (texture_.use_count() > 1) driver_->FinishQuietly();
  if (texture_.use_count() > 1) texture_->TakeCopy();
}

void CpuImageFrame::Draw(const DeviceQuad& corners, float sx, float sy, float sw, float sh) {
  // The same texture coordinates as the GL frame: source pixels over the texture's size.
  const float uscale = 1.0f / static_cast<float>(texture_->width);
  const float vscale = 1.0f / static_cast<float>(texture_->height);
  driver_->DrawTextured(texture_, TextureSource(corners, sx, sy, sw, sh, uscale, vscale));
}
