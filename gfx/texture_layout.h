#pragma once
// How an image frame's pixels are laid out as a texture, shared by the drawing drivers so that
// texture coordinates and filtering at the edges come out the same: power-of-two sides, the
// picture at the top-left, its last column and row repeated into the padding so linear filtering
// at the picture's edges does not pick up undefined texels.
#include <cstdint>
#include <functional>
#include <memory>

class TPixmap;

struct TextureSize {
  int32_t width = 1, height = 1;
};

// The smallest powers of two holding width x height (1 for sizes up to 1), halved side by side
// (each side above 1) while `accepts` refuses them. Throws std::runtime_error "Unable to
// calculate tex size" when even 1 x 1 is refused.
TextureSize ChooseTextureSize(int32_t width, int32_t height, const std::function<bool(int32_t, int32_t)>& accepts);

// The picture at the top-left of a texW x texH Rgba8888 pixmap, its last column and row
// repeated once into the padding; or the picture itself in Rgba8888 when it fills the texture.
std::shared_ptr<TPixmap> PadToTexture(const std::shared_ptr<TPixmap>& picture, int32_t texW, int32_t texH);
