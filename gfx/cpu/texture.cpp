#include "gfx/cpu/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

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

#if defined(__SSE2__)
// Lerp on four texels at once, in 16-bit lanes: the same sums, none of which reaches 65536.
struct Weights4 {
  __m128i lo, hi;  // b's weight for texels 0-1 and 2-3, in each channel's lane
  static Weights4 Same(uint32_t w) {
    const __m128i v = _mm_set1_epi16(static_cast<int16_t>(w));
    return {v, v};
  }
  static Weights4 Each(__m128i w) {  // one weight per 32-bit lane
    const __m128i pair = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    return {_mm_unpacklo_epi32(pair, pair), _mm_unpackhi_epi32(pair, pair)};
  }
};
inline __m128i Lerp4(__m128i a, __m128i b, const Weights4& w) {
  const __m128i zero = _mm_setzero_si128(), whole = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
  const auto mix = [&](__m128i a16, __m128i b16, __m128i w16) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a16, _mm_sub_epi16(whole, w16)), _mm_mullo_epi16(b16, w16));
    return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
  };
  const __m128i lo = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), w.lo);
  const __m128i hi = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), w.hi);
  return _mm_packus_epi16(lo, hi);
}

// Four floats truncated toward zero. Every caller clamps them well inside the 32-bit range first,
// where WebAssembly's saturating conversion gives the same integers as the SSE2 instruction; the
// browser build's SSE2 header spells that instruction as four scalar conversions.
inline __m128i Truncate4(__m128 v) {
#if defined(__wasm_simd128__)
  return wasm_i32x4_trunc_sat_f32x4(v128_t(v));
#else
  return _mm_cvttps_epi32(v);
#endif
}

// start + step * i for four pixels (their i in the lanes), as the scalar code rounds it.
inline __m128 At4(__m128 start, __m128 step, __m128i i) { return _mm_add_ps(start, _mm_mul_ps(step, _mm_cvtepi32_ps(i))); }
inline __m128i FirstFour() { return _mm_setr_epi32(0, 1, 2, 3); }

// FixedTexel of four coordinates: the clamp (NaN to the low end: max returns its second
// operand then), then the floor.
inline __m128i FixedTexel4(__m128 t) {
  __m128 scaled = _mm_sub_ps(_mm_mul_ps(t, _mm_set1_ps(256.0f)), _mm_set1_ps(128.0f));
  scaled = _mm_min_ps(_mm_max_ps(scaled, _mm_set1_ps(-1.0e9f)), _mm_set1_ps(1.0e9f));
  const __m128i i = Truncate4(scaled);
  return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(scaled, _mm_cvtepi32_ps(i))));
}

// Each lane clamped to 0..last.
inline __m128i Clamp4(__m128i v, __m128i last) {
  v = _mm_andnot_si128(_mm_cmplt_epi32(v, _mm_setzero_si128()), v);
  const __m128i above = _mm_cmpgt_epi32(v, last);
  return _mm_or_si128(_mm_and_si128(above, last), _mm_andnot_si128(above, v));
}

// The four words of texels at the four indices.
inline __m128i Gather4(const uint32_t* texels, __m128i index) {
  alignas(16) int32_t k[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(k), index);
  return _mm_setr_epi32(static_cast<int32_t>(texels[k[0]]), static_cast<int32_t>(texels[k[1]]),
                        static_cast<int32_t>(texels[k[2]]), static_cast<int32_t>(texels[k[3]]));
}
#endif

// Room for n texels; the buffer only grows, so a warm thread allocates nothing.
uint32_t* Room(std::vector<uint32_t>& buffer, int32_t n) {
  if (buffer.size() < static_cast<size_t>(n)) buffer.resize(static_cast<size_t>(n));
  return buffer.data();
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
  uint32_t* out = Room(buffer, hi - lo + 1);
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
  uint32_t* out = Room(buffer, hi - lo + 1);
  const int32_t inside = std::min(hi, pw - 1);
  if (top && bottom) {
    int32_t x = lo;
#if defined(__SSE2__)
    const Weights4 weights = Weights4::Same(ty.w);
    for (; x + 3 <= inside; x += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (x - lo)), Lerp4(a, b, weights));
    }
#endif
    for (; x <= inside; ++x) out[x - lo] = Lerp(top[x], bottom[x], ty.w);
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
        // The pixels whose texel lies inside are a straight copy; the clamp only at the ends.
        const int32_t begin = std::clamp(-base, 0, count), end = std::clamp(lastX + 1 - base, begin, count);
        for (int32_t i = 0; i < begin; ++i) out[i] = texels[std::clamp(base + i, 0, lastX) - lo];
        std::memcpy(out + begin, texels + (base + begin - lo), static_cast<size_t>(end - begin) * 4);
        for (int32_t i = end; i < count; ++i) out[i] = texels[std::clamp(base + i, 0, lastX) - lo];
        return;
      }
      const int32_t first = std::min(ClampIndex(at(u0, du, 0), w), lastX);
      const int32_t last = std::min(ClampIndex(at(u0, du, count - 1), w), lastX);
      const int32_t lo = std::min(first, last);
      const uint32_t* texels = RowTexels(texture, y, lo, std::max(first, last), rowBuffer);
      int32_t i = 0;
#if defined(__SSE2__)
      // ClampIndex and the limit at once: max sends NaN and negatives to 0, min stops at lastX.
      const __m128 start = _mm_set1_ps(u0), step = _mm_set1_ps(du), limit = _mm_set1_ps(float(lastX));
      const __m128i lo4 = _mm_set1_epi32(lo), four = _mm_set1_epi32(4);
      for (__m128i lanes = FirstFour(); i + 4 <= count; i += 4, lanes = _mm_add_epi32(lanes, four)) {
        const __m128 t = _mm_min_ps(_mm_max_ps(At4(start, step, lanes), _mm_setzero_ps()), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         Gather4(texels, _mm_sub_epi32(Truncate4(t), lo4)));
      }
#endif
      for (; i < count; ++i) out[i] = texels[std::min(ClampIndex(at(u0, du, i), w), lastX) - lo];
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
      const auto one = [&](int32_t i) {
        const uint32_t a = texels[std::clamp(base + i, 0, lastX) - lo];
        out[i] = wx ? Lerp(a, texels[std::clamp(base + i + 1, 0, lastX) - lo], wx) : a;
      };
      // Where both taps lie inside, the pixels take consecutive texels: a copy, or one weight.
      const int32_t begin = std::clamp(-base, 0, count), end = std::clamp(lastX - base, begin, count);
      int32_t i = 0;
      for (; i < begin; ++i) one(i);
      if (wx == 0) {
        std::memcpy(out + begin, texels + (base + begin - lo), static_cast<size_t>(end - begin) * 4);
        i = end;
      }
#if defined(__SSE2__)
      const Weights4 weights = Weights4::Same(wx);
      for (; i + 4 <= end; i += 4) {
        const uint32_t* t = texels + (base + i - lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         Lerp4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 1)), weights));
      }
#endif
      for (; i < count; ++i) one(i);
      return;
    }
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 start = _mm_set1_ps(u0), step = _mm_set1_ps(du);
    const __m128i last4 = _mm_set1_epi32(lastX), lo4 = _mm_set1_epi32(lo), one = _mm_set1_epi32(1);
    const __m128i four = _mm_set1_epi32(4);
    for (__m128i lanes = FirstFour(); i + 4 <= count; i += 4, lanes = _mm_add_epi32(lanes, four)) {
      const __m128i s = FixedTexel4(At4(start, step, lanes));
      const __m128i whole = _mm_srai_epi32(s, 8);
      const __m128i a = _mm_sub_epi32(Clamp4(whole, last4), lo4);
      const __m128i b = _mm_sub_epi32(Clamp4(_mm_add_epi32(whole, one), last4), lo4);
      const Weights4 weights = Weights4::Each(_mm_and_si128(s, _mm_set1_epi32(0xFF)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Lerp4(Gather4(texels, a), Gather4(texels, b), weights));
    }
#endif
    for (; i < count; ++i) {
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
