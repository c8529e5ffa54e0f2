#include "tools/capture/yuv420.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace {
// The matrix in 16.16 fixed point; each row's weights sum exactly to 1 (luma) or 0 (chroma), so
// greys keep their level and have no color.
constexpr int32_t kYr = 19595, kYg = 38470, kYb = 7471;
constexpr int32_t kUr = -11058, kUg = -21710, kUb = 32768;
constexpr int32_t kVr = 32768, kVg = -27439, kVb = -5329;

uint8_t Clamp(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

// Rounds sum / (count * 65536) to the nearest integer, halves up.
int64_t Scale(int64_t sum, int count) {
  const int64_t divisor = int64_t(count) << 16;
  const int64_t twice = 2 * sum + divisor;
  const int64_t q = twice / (2 * divisor);
  return (twice % (2 * divisor) < 0) ? q - 1 : q;
}

// The whole-frame path. Scale(sum, n) is floor((sum + n * 2^15) / (n * 2^16)): for one pixel
// (sum >= 0, at most 255 * 2^16, so no clamp is needed) (sum + 2^15) >> 16; for a 2 x 2 block
// (|sum| < 2^25) (sum + 2^17) >> 18, the shift of a negative sum rounding down as the division
// does. Everything fits in 32 bits.
static_assert(std::endian::native == std::endian::little, "a pixel is read as one word, red in its low byte");

uint32_t Word(const uint8_t* pixels, int i) {
  uint32_t w;
  std::memcpy(&w, pixels + 4 * size_t(i), 4);
  return w;
}

uint8_t Luma(uint32_t p) {
  return uint8_t((uint32_t(kYr) * (p & 255) + uint32_t(kYg) * ((p >> 8) & 255) + uint32_t(kYb) * ((p >> 16) & 255) +
                  (1u << 15)) >> 16);
}

uint8_t BlockChroma(int32_t sum) { return uint8_t(std::clamp(128 + ((sum + (1 << 17)) >> 18), 0, 255)); }

// Two rows of `width` pixels (even) to their two luma rows and one row each of Cb and Cr.
// Compiled for AVX2 beside the baseline, the better chosen when the program starts.
[[gnu::target_clones("avx2", "default")]] void RowPair(const uint8_t* __restrict top, const uint8_t* __restrict bottom,
                                                       int width, uint8_t* __restrict lumaTop,
                                                       uint8_t* __restrict lumaBottom, uint8_t* __restrict cb,
                                                       uint8_t* __restrict cr) {
  for (int x = 0; x < width; ++x) lumaTop[x] = Luma(Word(top, x));
  for (int x = 0; x < width; ++x) lumaBottom[x] = Luma(Word(bottom, x));
  constexpr uint32_t kRedBlue = 0x00FF00FF;
  for (int x = 0; x < width / 2; ++x) {
    const uint32_t a = Word(top, 2 * x), b = Word(top, 2 * x + 1), c = Word(bottom, 2 * x), d = Word(bottom, 2 * x + 1);
    // Red sums in the low half of the word, blue in the high half: at most 1020 each, no carry.
    const uint32_t redBlue = (a & kRedBlue) + (b & kRedBlue) + (c & kRedBlue) + (d & kRedBlue);
    const int32_t red = int32_t(redBlue & 0xFFFF), blue = int32_t(redBlue >> 16);
    const int32_t green = int32_t(((a >> 8) & 255) + ((b >> 8) & 255) + ((c >> 8) & 255) + ((d >> 8) & 255));
    cb[x] = BlockChroma(kUr * red + kUg * green + kUb * blue);
    cr[x] = BlockChroma(kVr * red + kVg * green + kVb * blue);
  }
}
}  // namespace

uint8_t LumaOf(Rgba p) { return Clamp(Scale(int64_t(kYr) * p.r + int64_t(kYg) * p.g + int64_t(kYb) * p.b, 1)); }

std::array<uint8_t, 2> ChromaOf(const Rgba* pixels, int count) {
  int64_t r = 0, g = 0, b = 0;
  for (int i = 0; i < count; ++i) {
    r += pixels[i].r;
    g += pixels[i].g;
    b += pixels[i].b;
  }
  return {Clamp(128 + Scale(kUr * r + kUg * g + kUb * b, count)), Clamp(128 + Scale(kVr * r + kVg * g + kVb * b, count))};
}

void ToYuv420(RgbaView picture, uint8_t* planes) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || w % 2 || h % 2 || !picture.rgba) throw std::runtime_error("a frame has an odd size");
  const size_t lumaSize = size_t(w) * h, chromaSize = size_t(w / 2) * (h / 2), row = size_t(w) * 4;
  uint8_t* cb = planes + lumaSize;
  uint8_t* cr = cb + chromaSize;
  for (int y = 0; y < h; y += 2) {
    const uint8_t* top = picture.rgba + size_t(y) * row;
    RowPair(top, top + row, w, planes + size_t(y) * w, planes + size_t(y + 1) * w, cb + size_t(y / 2) * (w / 2),
            cr + size_t(y / 2) * (w / 2));
  }
}

std::vector<uint8_t> ToYuv420(const Picture& picture) {
  if (picture.rgba.size() != picture.View().Bytes()) throw std::runtime_error("a frame has an odd size");
  std::vector<uint8_t> planes(picture.View().Bytes() * 3 / 8);
  ToYuv420(picture.View(), planes.data());
  return planes;
}
