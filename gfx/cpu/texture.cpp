#include "gfx/cpu/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/pixmap.h"

namespace cpu {

Texture::Texture(std::shared_ptr<const TPixmap> picture, int32_t width, int32_t height, bool filtered)
    : width(width),
      height(height),
      pictureWidth(picture->width),
      pictureHeight(picture->height),
      filtered(filtered),
      pixels_(reinterpret_cast<const uint32_t*>(picture->pixels)),
      stride_(picture->pitch / 4),
      picture_(std::move(picture)) {}

Texture::Texture(std::vector<uint32_t> texels, int32_t pictureWidth, int32_t pictureHeight, int32_t width,
                 int32_t height, bool filtered)
    : width(width),
      height(height),
      pictureWidth(pictureWidth),
      pictureHeight(pictureHeight),
      filtered(filtered),
      pixels_(texels.data()),
      stride_(pictureWidth),
      own_(std::move(texels)) {}

void Texture::TakeCopy() {
  if (!picture_) return;
  std::vector<uint32_t> copy(static_cast<size_t>(pictureWidth) * pictureHeight);
  for (int32_t y = 0; y < pictureHeight; ++y)
    std::memcpy(copy.data() + static_cast<size_t>(y) * pictureWidth, Row(y), static_cast<size_t>(pictureWidth) * 4);
  own_ = std::move(copy);
  pixels_ = own_.data();
  stride_ = pictureWidth;
  picture_.reset();
}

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

// The last texel index worth telling apart along a side: past the repeated column (row) every
// padding texel is transparent black, so indices there may all stop at the first of them.
int32_t LastIndex(int32_t size, int32_t picture) { return std::min(size - 1, picture + 1); }

struct Tap {
  int32_t a, b;  // the two texels, clamped to the edge
  uint32_t w;    // the weight of b, 0..255
};
inline Tap TapAt(float t, int32_t last) {
  const int32_t s = FixedTexel(t);
  const int32_t i = s >> 8;
  return {std::clamp(i, 0, last), std::clamp(i + 1, 0, last), static_cast<uint32_t>(s & 0xFF)};
}

// Row y of the padded texture (y up to LastIndex), or null for a row of transparent black.
const uint32_t* PaddedRow(const Texture& t, int32_t y) {
  return y > t.pictureHeight ? nullptr : t.Row(std::min(y, t.pictureHeight - 1));
}

// Fills the padding texels [max(lo, pictureWidth), hi] of a row whose last picture texel is
// `edge`: the repeated column, then transparent black. `out` holds texel lo.
void FillPadding(int32_t pictureWidth, uint32_t edge, int32_t lo, int32_t hi, uint32_t* out) {
  for (int32_t x = std::max(lo, pictureWidth); x <= hi; ++x) out[x - lo] = x == pictureWidth ? edge : 0;
}

// The texels [lo, hi] of row y of the padded texture; the result holds texel lo.
const uint32_t* RowTexels(const Texture& t, int32_t y, int32_t lo, int32_t hi, std::vector<uint32_t>& buffer) {
  const uint32_t* row = PaddedRow(t, y);
  const int32_t pw = t.pictureWidth;
  if (row && hi < pw) return row + lo;
  buffer.resize(static_cast<size_t>(hi - lo + 1));
  uint32_t* out = buffer.data();
  for (int32_t x = lo; x <= std::min(hi, pw - 1); ++x) out[x - lo] = row ? row[x] : 0;
  FillPadding(pw, row ? row[pw - 1] : 0, lo, hi, out);
  return out;
}

// The texels [lo, hi] of the padded texture's rows ty.a and ty.b blended by ty.w, rows first as
// GL's filter does; the result holds texel lo. A row on its own where the weight is 0.
const uint32_t* BlendedTexels(const Texture& t, const Tap& ty, int32_t lo, int32_t hi, std::vector<uint32_t>& buffer) {
  if (ty.w == 0) return RowTexels(t, ty.a, lo, hi, buffer);
  static constexpr uint32_t kBlack = 0;
  const uint32_t* top = PaddedRow(t, ty.a);
  const uint32_t* bottom = PaddedRow(t, ty.b);
  const int32_t pw = t.pictureWidth;
  buffer.resize(static_cast<size_t>(hi - lo + 1));
  uint32_t* out = buffer.data();
  const int32_t inside = std::min(hi, pw - 1);
  if (top && bottom) {
    for (int32_t x = lo; x <= inside; ++x) out[x - lo] = Lerp(top[x], bottom[x], ty.w);
  } else {
    for (int32_t x = lo; x <= inside; ++x) out[x - lo] = Lerp(top ? top[x] : kBlack, bottom ? bottom[x] : kBlack, ty.w);
  }
  if (hi >= pw) FillPadding(pw, Lerp(top ? top[pw - 1] : kBlack, bottom ? bottom[pw - 1] : kBlack, ty.w), lo, hi, out);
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
  const int32_t lastX = LastIndex(w, texture.pictureWidth), lastY = LastIndex(h, texture.pictureHeight);
  const float du = map.ux, dv = map.vx;
  thread_local std::vector<uint32_t> rowBuffer;
  if (!texture.filtered) {
    if (dv == 0.0f) {  // one texel row for the whole run
      const int32_t y = std::min(ClampIndex(v0, h), lastY);
      if (du == 1.0f && StepsExactly(u0, count)) {
        const int32_t base = static_cast<int32_t>(std::floor(u0));
        const int32_t lo = std::clamp(base, 0, lastX), hi = std::clamp(base + count - 1, 0, lastX);
        const uint32_t* texels = RowTexels(texture, y, lo, hi, rowBuffer);
        for (int32_t i = 0; i < count; ++i) out[i] = texels[std::clamp(base + i, 0, lastX) - lo];
        return;
      }
      const int32_t first = std::min(ClampIndex(at(u0, du, 0), w), lastX);
      const int32_t last = std::min(ClampIndex(at(u0, du, count - 1), w), lastX);
      const int32_t lo = std::min(first, last);
      const uint32_t* texels = RowTexels(texture, y, lo, std::max(first, last), rowBuffer);
      for (int32_t i = 0; i < count; ++i) out[i] = texels[std::min(ClampIndex(at(u0, du, i), w), lastX) - lo];
      return;
    }
    for (int32_t i = 0; i < count; ++i)
      out[i] = texture.At(ClampIndex(at(u0, du, i), w), ClampIndex(at(v0, dv, i), h));
    return;
  }
  // Each sample blends the two texel rows first, then the two columns.
  if (dv == 0.0f) {
    const Tap first = TapAt(at(u0, du, 0), lastX), last = TapAt(at(u0, du, count - 1), lastX);
    const int32_t lo = std::min(first.a, last.a), hi = std::max(first.b, last.b);
    const uint32_t* texels = BlendedTexels(texture, TapAt(v0, lastY), lo, hi, rowBuffer);
    if (du == 1.0f && StepsExactly(u0, count)) {
      // Texel for pixel: every sample has the same weight, and the taps move one texel a pixel.
      const int32_t base = FixedTexel(u0) >> 8;
      const uint32_t wx = static_cast<uint32_t>(FixedTexel(u0) & 0xFF);
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t a = texels[std::clamp(base + i, 0, lastX) - lo];
        out[i] = wx ? Lerp(a, texels[std::clamp(base + i + 1, 0, lastX) - lo], wx) : a;
      }
      return;
    }
    for (int32_t i = 0; i < count; ++i) {
      const Tap tx = TapAt(at(u0, du, i), lastX);
      out[i] = Lerp(texels[tx.a - lo], texels[tx.b - lo], tx.w);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const Tap tx = TapAt(at(u0, du, i), lastX), ty = TapAt(at(v0, dv, i), lastY);
    out[i] = Lerp(Lerp(texture.At(tx.a, ty.a), texture.At(tx.a, ty.b), ty.w),
                  Lerp(texture.At(tx.b, ty.a), texture.At(tx.b, ty.b), ty.w), tx.w);
  }
}

}  // namespace cpu
