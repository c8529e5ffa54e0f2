// RGB to the video's 4:2:0 YCbCr: full-range BT.601, chroma of each 2 x 2 block's average.
#include <gtest/gtest.h>

#include <array>

#include "tools/capture/y4m_writer.h"

TEST(YuvConversion, FullRangeLevelsOfKnownColours) {
  const struct {
    Rgba rgb;
    uint8_t y, cb, cr;
  } cases[] = {
      {{0, 0, 0, 255}, 0, 128, 128},        // full range: black is 0, not 16
      {{255, 255, 255, 255}, 255, 128, 128},  // and white 255, not 235
      {{128, 128, 128, 0}, 128, 128, 128},  // greys keep their level and have no colour; alpha is ignored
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
