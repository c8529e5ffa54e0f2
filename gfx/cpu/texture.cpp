#include "gfx/cpu/texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/cpu/paint.h"

namespace cpu {
namespace {

// Texel coordinates in 1/256 texel, a whole texel at its centre; beyond the 32-bit range clamps.
int32_t FixedTexel(float t) {
  const float scaled = t * 256.0f - 128.0f;
  if (!(scaled > -1.0e9f)) return -1'000'000'000;  // NaN too
  if (scaled > 1.0e9f) return 1'000'000'000;
  const auto i = static_cast<int32_t>(scaled);  // toward zero; one less below zero for the floor
  return scaled < float(i) ? i - 1 : i;
}

// floor(t) clamped to 0..size-1 (NaN to 0).
int32_t ClampIndex(float t, int32_t size) {
  if (!(t >= 0.0f)) return 0;  // NaN too
  if (t >= float(size)) return size - 1;
  return static_cast<int32_t>(t);
}

// (a * (256 - w) + b * w) / 256, rounded, channel by channel: two channels at a time in the
// 16-bit halves of a word (no sum reaches 65536).
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  constexpr uint32_t kMask = 0x00FF00FF, kHalf = 0x00800080;
  const uint32_t iw = 256 - w;
  const uint32_t even = (((a & kMask) * iw + (b & kMask) * w + kHalf) >> 8) & kMask;
  const uint32_t odd = (((a >> 8) & kMask) * iw + ((b >> 8) & kMask) * w + kHalf) & ~kMask;
  return even | odd;
}

// Whether start + i is exact in float for every i below count (the start has at most 8
// fractional bits and stays small), so stepping by whole texels is plain integer arithmetic.
bool StepsExactly(float start, int32_t count) {
  return std::fabs(start) + float(count) < 32768.0f && start * 256.0f == std::floor(start * 256.0f);
}

struct Tap {
  int32_t a, b;  // the two texels, clamped to the edge
  uint32_t w;    // the weight of b, 0..255
};
inline Tap TapAt(float t, int32_t size) {
  const int32_t s = FixedTexel(t);
  const int32_t i = s >> 8;
  return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), static_cast<uint32_t>(s & 0xFF)};
}

// A row of the texture blended between two rows, for the texels [first, last]; a row on its
// own where the weight is 0.
const uint32_t* BlendRows(const Texture& texture, const Tap& ty, int32_t first, int32_t last,
                          std::vector<uint32_t>& buffer) {
  const uint32_t* top = &texture.texels[static_cast<size_t>(ty.a) * texture.width];
  if (ty.w == 0) return top;
  const uint32_t* bottom = &texture.texels[static_cast<size_t>(ty.b) * texture.width];
  buffer.resize(static_cast<size_t>(texture.width));
  for (int32_t t = first; t <= last; ++t) buffer[t] = Lerp(top[t], bottom[t], ty.w);
  return buffer.data();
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
  const float du = map.ux, dv = map.vx;
  if (!texture.filtered) {
    if (dv == 0.0f) {  // one texel row for the whole run
      const uint32_t* texels = &texture.texels[static_cast<size_t>(ClampIndex(v0, h)) * w];
      if (du == 1.0f && StepsExactly(u0, count)) {
        const int32_t base = static_cast<int32_t>(std::floor(u0));
        for (int32_t i = 0; i < count; ++i) out[i] = texels[std::clamp(base + i, 0, w - 1)];
        return;
      }
      for (int32_t i = 0; i < count; ++i) out[i] = texels[ClampIndex(at(u0, du, i), w)];
      return;
    }
    for (int32_t i = 0; i < count; ++i)
      out[i] = texture.At(ClampIndex(at(u0, du, i), w), ClampIndex(at(v0, dv, i), h));
    return;
  }
  // Each sample blends the two texel rows first, then the two columns.
  if (dv == 0.0f) {
    thread_local std::vector<uint32_t> rowBuffer;
    const Tap first = TapAt(at(u0, du, 0), w), last = TapAt(at(u0, du, count - 1), w);
    const int32_t lo = std::min({first.a, first.b, last.a, last.b}), hi = std::max({first.a, first.b, last.a, last.b});
    const uint32_t* row = BlendRows(texture, TapAt(v0, h), lo, hi, rowBuffer);
    if (du == 1.0f && StepsExactly(u0, count)) {
      // Texel for pixel: every sample has the same weight, and the taps move one texel a pixel.
      const int32_t base = FixedTexel(u0) >> 8;
      const uint32_t wx = static_cast<uint32_t>(FixedTexel(u0) & 0xFF);
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t a = row[std::clamp(base + i, 0, w - 1)];
        out[i] = wx ? Lerp(a, row[std::clamp(base + i + 1, 0, w - 1)], wx) : a;
      }
      return;
    }
    for (int32_t i = 0; i < count; ++i) {
      const Tap tx = TapAt(at(u0, du, i), w);
      out[i] = Lerp(row[tx.a], row[tx.b], tx.w);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const Tap tx = TapAt(at(u0, du, i), w), ty = TapAt(at(v0, dv, i), h);
    out[i] = Lerp(Lerp(texture.At(tx.a, ty.a), texture.At(tx.a, ty.b), ty.w),
                  Lerp(texture.At(tx.b, ty.a), texture.At(tx.b, ty.b), ty.w), tx.w);
  }
}

}  // namespace cpu
