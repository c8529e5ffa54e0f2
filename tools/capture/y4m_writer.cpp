#include "tools/capture/y4m_writer.h"

#include <algorithm>

namespace {
// The matrix in 16.16 fixed point; each row's weights sum exactly to 1 (luma) or 0 (chroma), so
// greys keep their level and have no colour.
constexpr int64_t kYr = 19595, kYg = 38470, kYb = 7471;
constexpr int64_t kUr = -11058, kUg = -21710, kUb = 32768;
constexpr int64_t kVr = 32768, kVg = -27439, kVb = -5329;

uint8_t Clamp(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

// Rounds sum / (count * 65536) to the nearest integer, halves up.
int64_t Scale(int64_t sum, int count) {
  const int64_t divisor = int64_t(count) << 16;
  const int64_t twice = 2 * sum + divisor;
  const int64_t q = twice / (2 * divisor);
  return (twice % (2 * divisor) < 0) ? q - 1 : q;
}
}  // namespace

uint8_t LumaOf(Rgba p) { return Clamp(Scale(kYr * p.r + kYg * p.g + kYb * p.b, 1)); }

std::array<uint8_t, 2> ChromaOf(const Rgba* pixels, int count) {
  int64_t r = 0, g = 0, b = 0;
  for (int i = 0; i < count; ++i) {
    r += pixels[i].r;
    g += pixels[i].g;
    b += pixels[i].b;
  }
  return {Clamp(128 + Scale(kUr * r + kUg * g + kUb * b, count)), Clamp(128 + Scale(kVr * r + kVg * g + kVb * b, count))};
}

std::vector<uint8_t> ToYuv420(const Picture& picture) {
  const int w = picture.width, h = picture.height;
  if (w % 2 || h % 2 || picture.rgba.size() != size_t(w) * h * 4) throw CaptureError("a frame has an odd size");
  const size_t lumaSize = size_t(w) * h, chromaSize = size_t(w / 2) * (h / 2);
  std::vector<uint8_t> planes(lumaSize + 2 * chromaSize);
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = &picture.rgba[(size_t(y) * w + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) planes[size_t(y) * w + x] = LumaOf(pixel(x, y));
  uint8_t* cb = planes.data() + lumaSize;
  uint8_t* cr = cb + chromaSize;
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      const Rgba block[4] = {pixel(2 * x, 2 * y), pixel(2 * x + 1, 2 * y), pixel(2 * x, 2 * y + 1),
                             pixel(2 * x + 1, 2 * y + 1)};
      const auto c = ChromaOf(block, 4);
      cb[size_t(y) * (w / 2) + x] = c[0];
      cr[size_t(y) * (w / 2) + x] = c[1];
    }
  return planes;
}

Y4mWriter::Y4mWriter(std::unique_ptr<ByteSink> sink, int width, int height, int rateNumerator, int rateDenominator)
    : sink_(std::move(sink)), width_(width), height_(height) {
  const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                             std::to_string(rateNumerator) + ":" + std::to_string(rateDenominator) +
                             " Ip A1:1 C420jpeg XCOLORRANGE=FULL\n";
  sink_->Write(header.data(), header.size());
}

void Y4mWriter::Write(const Picture& picture) {
  if (picture.width != width_ || picture.height != height_ || picture.rgba.size() != size_t(width_) * height_ * 4)
    throw CaptureError("a frame does not have the video's size");
  static constexpr char kFrame[] = "FRAME\n";
  sink_->Write(kFrame, sizeof kFrame - 1);
  const std::vector<uint8_t> planes = ToYuv420(picture);
  sink_->Write(planes.data(), planes.size());
  ++frames_;
}
