#include "gfx/cpu/texture.h"

#include <algorithm>
#include <cmath>

#include "gfx/cpu/paint.h"

namespace cpu {
namespace {

// Texel coordinates in 1/256 texel, a whole texel at its centre; beyond the 32-bit range clamps.
int32_t FixedTexel(float t) {
  const float scaled = t * 256.0f - 128.0f;
  if (!(scaled > -1.0e9f)) return -1'000'000'000;  // NaN too
  if (scaled > 1.0e9f) return 1'000'000'000;
  return static_cast<int32_t>(std::floor(scaled));
}

int32_t ClampIndex(float t, int32_t size) {
  if (!(t >= 0.0f)) return 0;  // NaN too
  if (t >= float(size)) return size - 1;
  return static_cast<int32_t>(t);
}

// (a * (256 - w) + b * w) / 256, rounded, channel by channel.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  if (w == 0) return a;
  const uint32_t iw = 256 - w;
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const uint32_t c = (((a >> (8 * k)) & 0xFF) * iw + ((b >> (8 * k)) & 0xFF) * w + 128) >> 8;
    out |= c << (8 * k);
  }
  return out;
}

}  // namespace

void SampleRow(const Texture& texture, const TexelMapping& map, int32_t row, int32_t x, int32_t count,
               uint32_t* out) {
  // The row's start evaluated in 32-bit float from the window's bottom-left corner, then a step
  // per pixel, as the GL pipeline interpolates, so that coordinates landing exactly between two
  // texels mostly round alike.
  const float cy = float(map.height) - (float(row) + 0.5f);
  const float cx = float(x) + 0.5f;
  const float u0 = map.u0 + map.ux * cx + map.uy * cy, v0 = map.v0 + map.vx * cx + map.vy * cy;
  const auto at = [](float start, float step, int32_t i) { return start + step * float(i); };
  const int32_t w = texture.width, h = texture.height;
  if (!texture.filtered) {
    for (int32_t i = 0; i < count; ++i) {
      const float u = at(u0, map.ux, i), v = at(v0, map.vx, i);
      out[i] = texture.At(ClampIndex(std::floor(u), w), ClampIndex(std::floor(v), h));
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t su = FixedTexel(at(u0, map.ux, i)), sv = FixedTexel(at(v0, map.vx, i));
    const int32_t x0 = su >> 8, y0 = sv >> 8;
    const uint32_t wx = static_cast<uint32_t>(su & 0xFF), wy = static_cast<uint32_t>(sv & 0xFF);
    const int32_t xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    const int32_t ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    const uint32_t top = Lerp(texture.At(xa, ya), texture.At(xb, ya), wx);
    const uint32_t bottom = wy ? Lerp(texture.At(xa, yb), texture.At(xb, yb), wx) : top;
    out[i] = Lerp(top, bottom, wy);
  }
}

}  // namespace cpu
