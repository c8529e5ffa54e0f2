/*
 * Blends runs of 32-bit pixels into a row, from one color or from a color per pixel, and
 * multiplies a run in place by a color. The public entry points choose by blend mode: masked and
 * solid runs are filled or copied, additive and multiply go pixel by pixel through BlendOne, and
 * alpha blending and modulation go to vector kernels. Those kernels try AVX2 at run time, then
 * SSE2 where the build has it, then plain integer code. A change to the rounding in one form has
 * to be made in the others, or the picture would depend on the processor. The only shared state is
 * the flag that permits AVX2.
 */
#include "gfx/cpu/paint.h"

#include <algorithm>
#include <atomic>

#include "gfx/render2d.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace cpu {
namespace {

#if defined(__SSE2__)
// round(x * f / 255) in each 16-bit lane of products below 65536.
inline __m128i Div255(__m128i product) {
  // Neither sum overflows its lane: the largest product, 255 * 255 = 65025, becomes 65153, then
  // 65153 + 254 = 65407, and the shift gives 255.
  const __m128i t = _mm_add_epi16(product, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
// Four pixels times one factor per channel lane (factors as 16-bit lanes, two pixels a half).
inline __m128i Mul255x4(__m128i pixels, __m128i factorLo, __m128i factorHi) {
  const __m128i zero = _mm_setzero_si128();
  // Interleaving with zero widens bytes to 16 bits. The low half of the multiplication is then the
  // whole product, as long as the factors stay within 0..255.
  const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), factorLo));
  const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), factorHi));
  return _mm_packus_epi16(lo, hi);
}
// Each pixel's alpha in all four of its 16-bit lanes, for the two pixels of a half.
inline __m128i AlphaLanes(__m128i half16) {
  // Alpha is the fourth byte of a pixel, so after widening it is lane 3 of each group of four,
  // which selector 0xFF repeats. One shuffle handles the low pixel and the other the high one.
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(half16, 0xFF), 0xFF);
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// This depends on the architecture, not on the build's AVX2 setting: the target attribute lets
// these functions compile in a plain build. They may therefore be called only after HasAvx2() has
// said yes.
#define INTRO_HAVE_AVX2_KERNELS 1
// Lanes 0 .. count-1 of eight, for the masked loads and stores of a span's last pixels.
__attribute__((target("avx2"))) inline __m256i TailMask(int32_t count) {
  // For a count of 3, lanes 0 to 2 become all ones and the rest zero. A masked load gives zero in
  // the unselected lanes and a masked store leaves their memory alone, so nothing past the span is
  // touched.
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
// The same arithmetic eight pixels at a time, where the processor has AVX2 (chosen at run time);
// the last pixels through masked loads and stores, so the whole span is done here.
// round(t / 255) for t = x * f + 128 below 65536 is (t + (t >> 8)) >> 8, which is (t * 257) >> 16.
__attribute__((target("avx2"))) inline __m256i AlphaColorAvx2(__m256i d, __m256i s, __m256i f) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
  // The high 16 bits of t * 257 are the wanted quotient: 200 * 127 = 25400 gives t = 25528, and
  // 25528 * 257 >> 16 = 100. Here lo holds pixels 0, 1, 4, 5 and hi holds 2, 3, 6, 7; the pack
  // also works per 128-bit half, so it restores their order.
  const __m256i lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), f), half), k257);
  const __m256i hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), f), half), k257);
  return _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi));
}
__attribute__((target("avx2"))) void AlphaColorSpanAvx2(uint32_t* dst, int32_t count, uint32_t src, uint32_t ia) {
  const __m256i s = _mm256_set1_epi32(static_cast<int32_t>(src));
  const __m256i f = _mm256_set1_epi16(static_cast<int16_t>(ia));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* p = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(p, AlphaColorAvx2(_mm256_loadu_si256(p), s, f));
  }
  // A span of 11 does eight pixels above and three here; an exact multiple of eight skips the
  // masked pass.
  if (i < count) {
    const __m256i mask = TailMask(count - i);
    auto* p = reinterpret_cast<int*>(dst + i);
    _mm256_maskstore_epi32(p, mask, AlphaColorAvx2(_mm256_maskload_epi32(p, mask), s, f));
  }
}

// round(x * f / 255) per 16-bit lane, for products below 65536 (see AlphaColorAvx2).
__attribute__((target("avx2"))) inline __m256i Div255Avx2(__m256i product) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(product, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
// Eight pixels times one factor per channel lane, as Mul255x4 (the unpacking is per 128-bit half).
__attribute__((target("avx2"))) inline __m256i Mul255x8(__m256i pixels, __m256i factorLo, __m256i factorHi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = Div255Avx2(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, zero), factorLo));
  const __m256i hi = Div255Avx2(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, zero), factorHi));
  return _mm256_packus_epi16(lo, hi);
}
// Each pixel's alpha in all four of its 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i AlphaLanesAvx2(__m256i half16) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(half16, 0xFF), 0xFF);
}
__attribute__((target("avx2"))) inline __m256i AlphaPixelsAvx2(__m256i d, __m256i s) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i aLo = AlphaLanesAvx2(_mm256_unpacklo_epi8(s, zero));
  const __m256i aHi = AlphaLanesAvx2(_mm256_unpackhi_epi8(s, zero));
  // The alpha lane is weighted by alpha like the colors, so the source contributes alpha squared,
  // as in BlendOne.
  return _mm256_adds_epu8(Mul255x8(s, aLo, aHi), Mul255x8(d, _mm256_sub_epi16(full, aLo), _mm256_sub_epi16(full, aHi)));
}
__attribute__((target("avx2"))) void AlphaPixelSpanAvx2(uint32_t* dst, const uint32_t* src, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* p = reinterpret_cast<__m256i*>(dst + i);
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_si256(p, AlphaPixelsAvx2(_mm256_loadu_si256(p), s));
  }
  if (i < count) {
    const __m256i mask = TailMask(count - i);
    auto* p = reinterpret_cast<int*>(dst + i);
    // The source is masked as well as the destination, because it too may end at the last pixel of
    // the span.
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
    _mm256_maskstore_epi32(p, mask, AlphaPixelsAvx2(_mm256_maskload_epi32(p, mask), s));
  }
}
__attribute__((target("avx2"))) void ModulateSpanAvx2(uint32_t* pixels, int32_t count, uint32_t color) {
  // One widened half is enough: every pixel has the same factors, so c serves as both the low and
  // the high factors.
  const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int32_t>(color)), _mm256_setzero_si256());
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* p = reinterpret_cast<__m256i*>(pixels + i);
    _mm256_storeu_si256(p, Mul255x8(_mm256_loadu_si256(p), c, c));
  }
  if (i < count) {
    const __m256i mask = TailMask(count - i);
    auto* p = reinterpret_cast<int*>(pixels + i);
    _mm256_maskstore_epi32(p, mask, Mul255x8(_mm256_maskload_epi32(p, mask), c, c));
  }
}

// Relaxed ordering suffices because the flag publishes no other data, and a thread that sees the
// old value merely uses the other form.
std::atomic<bool> avx2Wanted{true};

bool HasAvx2() {
  // The processor is asked once, but the flag is read on every call. Setting it to true cannot
  // enable AVX2 on a processor without it.
  static const bool has = __builtin_cpu_supports("avx2");
  return has && avx2Wanted.load(std::memory_order_relaxed);
}
#endif

// Expects src already multiplied by its alpha and ia = 255 - alpha, as ColorPainter prepares them.
void AlphaColorSpan(uint32_t* dst, int32_t count, uint32_t src, uint32_t ia) {
#if defined(INTRO_HAVE_AVX2_KERNELS)
  if (HasAvx2()) return AlphaColorSpanAvx2(dst, count, src, ia);
#endif
  // The loops below share i, each continuing where the one before stopped.
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi32(static_cast<int32_t>(src));
  const __m128i f = _mm_set1_epi16(static_cast<int16_t>(ia));
  for (; i + 4 <= count; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(p, _mm_adds_epu8(s, Mul255x4(_mm_loadu_si128(p), f, f)));
  }
  // The last pixels one at a time in the vector's first lane (here and below): the vector loop's
  // own arithmetic, far cheaper than the scalar loop's channel by channel. A steep line is all
  // last pixels: scene 4 took a fifth less time with these kernels.
  for (; i < count; ++i) {
    const __m128i d = _mm_cvtsi32_si128(static_cast<int32_t>(dst[i]));
    dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(s, Mul255x4(d, f, f))));
  }
#endif
  // With SSE2 nothing is left for this loop; without it, it does the whole span.
  for (; i < count; ++i) {
    const uint32_t d = dst[i];
    // Red 200 at alpha 128 arrives as 100 with ia = 127; over a red of 100 that is 100 + 50 = 150.
    dst[i] = PackRgba(std::min(255u, Channel(src, 0) + Mul255(Channel(d, 0), ia)),
                      std::min(255u, Channel(src, 1) + Mul255(Channel(d, 1), ia)),
                      std::min(255u, Channel(src, 2) + Mul255(Channel(d, 2), ia)),
                      std::min(255u, Channel(src, 3) + Mul255(Channel(d, 3), ia)));
  }
}

// Takes s as an unmultiplied color and applies its alpha here, so a color already multiplied would
// be weighted twice.
uint32_t BlendOne(uint32_t d, uint32_t s, int32_t blend) {
  const uint32_t a = Channel(s, 3);
  switch (blend) {
    case BlendMasked:
      return a >= 128 ? s : d;
    case BlendAlpha: {
      // Alpha is blended with the same factors, so it can drop over an opaque pixel: 128 over 255
      // gives 64 + 127 = 191.
      const uint32_t ia = 255 - a;
      return PackRgba(std::min(255u, Mul255(Channel(s, 0), a) + Mul255(Channel(d, 0), ia)),
                      std::min(255u, Mul255(Channel(s, 1), a) + Mul255(Channel(d, 1), ia)),
                      std::min(255u, Mul255(Channel(s, 2), a) + Mul255(Channel(d, 2), ia)),
                      std::min(255u, Mul255(a, a) + Mul255(Channel(d, 3), ia)));
    }
    // The destination keeps its full weight, so sums do pass 255: red 200 at alpha 128 over 180 is
    // 280. Without the clamp PackRgba would cut that to 24.
    case BlendAdditive:
      return PackRgba(std::min(255u, Mul255(Channel(s, 0), a) + Channel(d, 0)),
                      std::min(255u, Mul255(Channel(s, 1), a) + Channel(d, 1)),
                      std::min(255u, Mul255(Channel(s, 2), a) + Channel(d, 2)),
                      std::min(255u, Mul255(a, a) + Channel(d, 3)));
    // Source alpha does not weight the colors here, it only multiplies the destination's alpha. No
    // clamp is needed, since a product never exceeds either operand.
    case BlendMultiply:
      return PackRgba(Mul255(Channel(s, 0), Channel(d, 0)), Mul255(Channel(s, 1), Channel(d, 1)),
                      Mul255(Channel(s, 2), Channel(d, 2)), Mul255(a, Channel(d, 3)));
    default:
      return s;
  }
}

void AlphaPixelSpan(uint32_t* dst, const uint32_t* src, int32_t count) {
#if defined(INTRO_HAVE_AVX2_KERNELS)
  if (HasAvx2()) return AlphaPixelSpanAvx2(dst, src, count);
#endif
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  for (; i + 4 <= count; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(dst + i);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // The factors differ from pixel to pixel, so they are spread separately for pixels 0-1 and
    // 2-3.
    const __m128i aLo = AlphaLanes(_mm_unpacklo_epi8(s, zero));
    const __m128i aHi = AlphaLanes(_mm_unpackhi_epi8(s, zero));
    const __m128i sa = Mul255x4(s, aLo, aHi);
    const __m128i da = Mul255x4(_mm_loadu_si128(p), _mm_sub_epi16(full, aLo), _mm_sub_epi16(full, aHi));
    _mm_storeu_si128(p, _mm_adds_epu8(sa, da));
  }
  // One pixel sits in the low lane with zeros above it, and only that lane is read back, so the
  // same factors can be passed for both halves.
  for (; i < count; ++i) {
    const __m128i s = _mm_cvtsi32_si128(static_cast<int32_t>(src[i]));
    const __m128i a = AlphaLanes(_mm_unpacklo_epi8(s, zero));
    const __m128i ia = _mm_sub_epi16(full, a);
    const __m128i d = _mm_cvtsi32_si128(static_cast<int32_t>(dst[i]));
    dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(Mul255x4(s, a, a), Mul255x4(d, ia, ia))));
  }
#endif
  for (; i < count; ++i) dst[i] = BlendOne(dst[i], src[i], BlendAlpha);
}

}  // namespace

// src_ and ia_ serve the alpha mode only. The other modes paint from color_, because BlendOne does
// its own weighting.
ColorPainter::ColorPainter(uint32_t color, int32_t blend) : color_(color), blend_(blend) {
  const uint32_t a = Channel(color, 3);
  ia_ = 255 - a;
  src_ = PackRgba(Mul255(Channel(color, 0), a), Mul255(Channel(color, 1), a), Mul255(Channel(color, 2), a),
                  Mul255(a, a));
}

void ColorPainter::Paint(uint32_t* dst, int32_t count) const {
  // A negative count would give std::fill an end before its start.
  if (count <= 0) return;
  switch (blend_) {
    case BlendMasked:
      // The color is the same throughout, so one test decides for the whole span: alpha 127 writes
      // nothing, 128 writes the color unblended.
      if (Channel(color_, 3) >= 128) std::fill(dst, dst + count, color_);
      return;
    case BlendAlpha:
      return AlphaColorSpan(dst, count, src_, ia_);
    case BlendAdditive:
    case BlendMultiply:
      for (int32_t i = 0; i < count; ++i) dst[i] = BlendOne(dst[i], color_, blend_);
      return;
    default:
      std::fill(dst, dst + count, color_);
      return;
  }
}

// Works out the source terms again on each call; for many spans of one color, keep a ColorPainter.
void PaintColorSpan(uint32_t* dst, int32_t count, uint32_t color, int32_t blend) {
  ColorPainter(color, blend).Paint(dst, count);
}

void PaintPixelSpan(uint32_t* dst, const uint32_t* src, int32_t count, int32_t blend) {
  if (count <= 0) return;
  switch (blend) {
    case BlendMasked:
      for (int32_t i = 0; i < count; ++i)
        if (Channel(src[i], 3) >= 128) dst[i] = src[i];
      return;
    case BlendAlpha:
      return AlphaPixelSpan(dst, src, count);
    case BlendAdditive:
    case BlendMultiply:
      for (int32_t i = 0; i < count; ++i) dst[i] = BlendOne(dst[i], src[i], blend);
      return;
    default:
      // std::copy runs forward, so dst must not begin inside the source run.
      std::copy(src, src + count, dst);
      return;
  }
}

void ModulateSpan(uint32_t* pixels, int32_t count, uint32_t color) {
  // White changes nothing, since x * 255 / 255 is exactly x, so the span is not even read. Other
  // colors need no check for an empty span: the loops below simply do not run.
  if (color == 0xFFFFFFFFu) return;
#if defined(INTRO_HAVE_AVX2_KERNELS)
  if (HasAvx2()) return ModulateSpanAvx2(pixels, count, color);
#endif
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(color)), zero);
  for (; i + 4 <= count; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(pixels + i);
    _mm_storeu_si128(p, Mul255x4(_mm_loadu_si128(p), c, c));
  }
  for (; i < count; ++i) {
    const __m128i t = _mm_cvtsi32_si128(static_cast<int32_t>(pixels[i]));
    pixels[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(Mul255x4(t, c, c)));
  }
#endif
  for (; i < count; ++i) {
    const uint32_t t = pixels[i];
    pixels[i] = PackRgba(Mul255(Channel(t, 0), Channel(color, 0)), Mul255(Channel(t, 1), Channel(color, 1)),
                         Mul255(Channel(t, 2), Channel(color, 2)), Mul255(Channel(t, 3), Channel(color, 3)));
  }
}

// Takes effect from the next span that is painted; in a build without the AVX2 kernels it does
// nothing.
void UseAvx2SpanKernels(bool use) {
#if defined(INTRO_HAVE_AVX2_KERNELS)
  avx2Wanted.store(use, std::memory_order_relaxed);
#else
  (void)use;
#endif
}

}  // namespace cpu
