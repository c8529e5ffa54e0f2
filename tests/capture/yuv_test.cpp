// RGB to the video's 4:2:0 YCbCr: full-range BT.601, chroma of each 2 x 2 block's average.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "tools/capture/y4m_writer.h"

TEST(YuvConversion, FullRangeLevelsOfKnownColors) {
  const struct {
    Rgba rgb;
    uint8_t y, cb, cr;
  } cases[] = {
      {{0, 0, 0, 255}, 0, 128, 128},        // full range: black is 0, not 16
      {{255, 255, 255, 255}, 255, 128, 128},  // and white 255, not 235
      {{128, 128, 128, 0}, 128, 128, 128},  // greys keep their level and have no color; alpha is ignored
      {{255, 0, 0, 255}, 76, 85, 255},
      {{0, 255, 0, 255}, 150, 44, 21},
      {{0, 0, 255, 255}, 29, 255, 107},
      {{50, 50, 105, 255}, 56, 156, 124},  // the header band
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b));
    EXPECT_EQ(LumaOf(c.rgb), c.y);
    const Rgba four[4] = {c.rgb, c.rgb, c.rgb, c.rgb};
    EXPECT_EQ(ChromaOf(four, 4), (std::array<uint8_t, 2>{c.cb, c.cr}));
  }
}

TEST(YuvConversion, PlanesInOrderWithChromaFromEachBlock) {
  // 4 x 2: a red block on the left, half black and half blue on the right.
  Picture p;
  p.width = 4;
  p.height = 2;
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
  const Rgba pixels[8] = {red, red, black, blue, red, red, blue, black};
  for (const Rgba& px : pixels) p.rgba.insert(p.rgba.end(), {px.r, px.g, px.b, px.a});
  const auto planes = ToYuv420(p);
  ASSERT_EQ(planes.size(), 8u + 2 + 2);
  EXPECT_EQ(std::vector<uint8_t>(planes.begin(), planes.begin() + 8),
            (std::vector<uint8_t>{76, 76, 0, 29, 76, 76, 29, 0}));
  // Cb then Cr; the right block's chroma is that of half-strength blue, not of either pixel.
  EXPECT_EQ(planes[8], 85);
  EXPECT_EQ(planes[9], 192);
  EXPECT_EQ(planes[10], 255);
  EXPECT_EQ(planes[11], 118);

  p.width = 3;  // odd sizes have no 4:2:0 layout
  p.rgba.resize(3 * 2 * 4);
  EXPECT_THROW(ToYuv420(p), std::runtime_error);
}

namespace {
// The planes as the definition gives them, one pixel and one block at a time.
std::vector<uint8_t> PlanesByDefinition(const Picture& p) {
  const int w = p.width, h = p.height;
  std::vector<uint8_t> planes;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) planes.push_back(LumaOf(p.At(x, y)));
  std::vector<uint8_t> cr;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      const Rgba block[4] = {p.At(x, y), p.At(x + 1, y), p.At(x, y + 1), p.At(x + 1, y + 1)};
      const auto c = ChromaOf(block, 4);
      planes.push_back(c[0]);
      cr.push_back(c[1]);
    }
  planes.insert(planes.end(), cr.begin(), cr.end());
  return planes;
}
}  // namespace

TEST(YuvConversion, TheWholeFrameConversionGivesTheDefinitionsLumaForEveryColor) {
  // All 2^24 colors, 65,536 at a time (one red level per picture), alpha varying.
  Picture p;
  p.width = 4096;
  p.height = 16;
  p.rgba.resize(size_t(p.width) * p.height * 4);
  std::vector<uint8_t> planes(size_t(p.width) * p.height * 3 / 2);
  for (int red = 0; red < 256; ++red) {
    for (size_t i = 0; i < 65536; ++i) {
      uint8_t* px = &p.rgba[i * 4];
      px[0] = uint8_t(red);
      px[1] = uint8_t(i >> 8);
      px[2] = uint8_t(i);
      px[3] = uint8_t(i * 7);
    }
    ToYuv420(p.View(), planes.data());
    for (size_t i = 0; i < 65536; ++i)
      ASSERT_EQ(planes[i], LumaOf(Rgba{uint8_t(red), uint8_t(i >> 8), uint8_t(i), 0}))
          << red << "," << (i >> 8) << "," << (i & 255);
  }
}

TEST(YuvConversion, TheWholeFrameConversionGivesTheDefinitionsChromaForEveryBlockSum) {
  // A block's chroma depends only on its red, green and blue sums (0 to 1020 each): every red
  // sum against every blue sum, at green sums from none to full, so that every rounding
  // half and both clamps (blue or red alone at full) come up.
  constexpr int kSums = 1021;
  Picture p;
  p.width = 2 * kSums;
  p.height = 2 * kSums;
  p.rgba.resize(size_t(p.width) * p.height * 4);
  std::vector<uint8_t> planes(size_t(p.width) * p.height * 3 / 2);
  const uint8_t* cb = planes.data() + size_t(p.width) * p.height;
  const uint8_t* cr = cb + size_t(kSums) * kSums;
  // A sum spread over the block's four pixels, each at most 255.
  const auto share = [](int sum, int k) { return uint8_t(std::clamp(sum - 255 * k, 0, 255)); };
  for (const int green : {0, 1, 509, 510, 1020}) {
    for (int red = 0; red < kSums; ++red)
      for (int blue = 0; blue < kSums; ++blue)
        for (int k = 0; k < 4; ++k) {
          uint8_t* px = &p.rgba[(size_t(2 * red + k / 2) * p.width + 2 * blue + k % 2) * 4];
          px[0] = share(red, k);
          px[1] = share(green, k);
          px[2] = share(blue, k);
          px[3] = 255;
        }
    ToYuv420(p.View(), planes.data());
    for (int red = 0; red < kSums; ++red)
      for (int blue = 0; blue < kSums; ++blue) {
        const Rgba block[4] = {p.At(2 * blue, 2 * red), p.At(2 * blue + 1, 2 * red), p.At(2 * blue, 2 * red + 1),
                               p.At(2 * blue + 1, 2 * red + 1)};
        const auto expected = ChromaOf(block, 4);
        const size_t at = size_t(red) * kSums + blue;
        ASSERT_EQ(cb[at], expected[0]) << red << "," << green << "," << blue;
        ASSERT_EQ(cr[at], expected[1]) << red << "," << green << "," << blue;
      }
  }
}

TEST(YuvConversion, TheWholeFrameConversionIsTheDefinitionsInEverySize) {
  // Random pictures in sizes whose rows end within and beyond a vector's width: the luma and
  // chroma planes in their places.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return uint8_t(seed >> 24);
  };
  for (const auto& [w, h] : {std::pair{2, 2}, {6, 4}, {34, 2}, {802, 6}, {800, 600}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.resize(size_t(w) * h * 4);
    for (uint8_t& byte : p.rgba) byte = next();
    std::vector<uint8_t> planes(size_t(w) * h * 3 / 2);
    ToYuv420(p.View(), planes.data());
    ASSERT_EQ(planes, PlanesByDefinition(p));
    EXPECT_EQ(ToYuv420(p), planes);
  }
}
