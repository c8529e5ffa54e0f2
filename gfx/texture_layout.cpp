/*
 * Picks power-of-two texture sides the driver accepts, then fills such a texture from a picture
 * with its edges repeated.
 */
#include "gfx/texture_layout.h"

#include <stdexcept>

#include "gfx/pixmap.h"

namespace {

int32_t PowerOfTwoAtLeast(int32_t n) {
  // Stops at 2^30, as one more doubling would overflow int32_t; 600 gives 1024.
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace

std::shared_ptr<TPixmap> PadToTexture(const std::shared_ptr<TPixmap>& picture, int32_t texW, int32_t texH) {
  const int32_t w = picture->width, h = picture->height;
  // May hand back the caller's own pixmap, so writing to the result can change the source.
  if (w == texW && h == texH) return picture->format == Rgba8888 ? picture : picture->Convert(Rgba8888);
  auto padded = TPixmap::Create(texW, texH, Rgba8888, 4);
  padded->Paste(*picture, 0, 0);
  if (w < texW) padded->Paste(*picture->Window(w - 1, 0, 1, h), w, 0);
  if (h < texH) {
    padded->Paste(*picture->Window(0, h - 1, w, 1), 0, h);
    if (w < texW) padded->Paste(*picture->Window(w - 1, h - 1, 1, 1), w, h);
  }
  return padded;
}

TextureSize ChooseTextureSize(int32_t width, int32_t height,
                              const std::function<bool(int32_t, int32_t)>& accepts) {
  TextureSize size{PowerOfTwoAtLeast(width), PowerOfTwoAtLeast(height)};
  // A refused 1024 x 4 goes to 512 x 2, 256 x 1, then 128 x 1.
  while (!accepts(size.width, size.height)) {
    if (size.width == 1 && size.height == 1) throw std::runtime_error("Unable to calculate tex size");
    if (size.width > 1) size.width /= 2;
    if (size.height > 1) size.height /= 2;
  }
  return size;
}
