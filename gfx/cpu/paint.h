#pragma once
// Writing fragments into a row of the frame with the five blend modes, in 8-bit arithmetic that
// rounds as the GL pipeline does: a product of two 8-bit values is round(a * b / 255), a sum
// saturates at 255. Pixels are 32-bit words holding red, green, blue and alpha bytes in memory
// order. The blend factors apply to alpha too, as with one glBlendFunc for all four channels.
#include <cstdint>

namespace cpu {

// round(a * b / 255) for a, b in 0..255, exact.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t PackRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint8_t bytes[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
  uint32_t v;
  __builtin_memcpy(&v, bytes, 4);
  return v;
}
inline uint32_t Channel(uint32_t pixel, int k) {
  uint8_t bytes[4];
  __builtin_memcpy(bytes, &pixel, 4);
  return bytes[k];
}

// One color prepared for painting many spans: the blend's source terms are worked out once.
class ColorPainter {
 public:
  ColorPainter(uint32_t color, int32_t blend);
  void Paint(uint32_t* dst, int32_t count) const;

 private:
  uint32_t color_, src_, ia_;  // src_: the color times its alpha; ia_: 255 - alpha
  int32_t blend_;
};

// One color over `count` pixels. `blend` is one of the drawing layer's blend modes (masked,
// solid, alpha, additive, multiply; an unknown mode draws as solid). Masked keeps the pixels
// only when alpha >= 0.5 (alpha byte >= 128).
void PaintColorSpan(uint32_t* dst, int32_t count, uint32_t color, int32_t blend);
// A color per pixel (a texture's, already modulated) over `count` pixels.
void PaintPixelSpan(uint32_t* dst, const uint32_t* src, int32_t count, int32_t blend);
// Every pixel times the color, channel by channel (the texture environment's modulation).
void ModulateSpan(uint32_t* pixels, int32_t count, uint32_t color);

// The kernels above take their AVX2 forms where the processor has AVX2 (the default), otherwise
// their SSE2 forms, which the browser build runs as WebAssembly SIMD. Both draw the same bytes;
// false keeps to SSE2 on any processor, for tests of those forms. For the whole process.
void UseAvx2SpanKernels(bool use);

}  // namespace cpu
