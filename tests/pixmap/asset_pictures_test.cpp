/*
 * Loads the embedded pictures by url through the loader chain and checks the size, format and row
 * pitch of each, then the alpha of the logo. The fixture registers the compiled-in files and
 * starts the stream module and the PNG loader before each test, so that the urls resolve. Without
 * INTRO_HAVE_ASSETS_DATA no test is built.
 */
#include <gtest/gtest.h>

#ifdef INTRO_HAVE_ASSETS_DATA
#include <string>

#include "assets/embedded_files.h"
#include "gfx/pixmap_loader.h"

namespace {

class AssetPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const CompiledFile& f : CompiledFiles()) RegisterEmbeddedFile(f.name, f.data, f.size);
    StartStreamModule();
    StartPngLoader();
  }
};

TEST_F(AssetPictures, DecodeToTheirSizesAndFormats) {
  // The first url spells its scheme with a capital I: matching must ignore case.
  struct Case {
    const char* url;
    int32_t width, height, format;
  } cases[] = {
      {"Incbin::plasmafont.png", 256, 256, Rgba8888}, {"incbin::qdx_logo_ok2.png", 300, 120, Rgba8888},
      {"incbin::bob.png", 32, 32, Rgba8888},          {"incbin::mr_egg3.png", 3840, 64, Rgb888},
      {"incbin::plasmafont2.png", 256, 256, Rgba8888}, {"incbin::theend.png", 400, 300, Rgb888},
      {"incbin::sunflower_ani1.png", 768, 64, Rgb888}, {"incbin::wiese.png", 800, 300, Rgba8888},
      {"incbin::himmel.png", 800, 300, Rgb888},       {"incbin::wolke.png", 100, 64, Rgb888},
      {"incbin::sun.png", 64, 64, Rgb888},
  };
  for (const Case& c : cases) {
    auto pixmap = LoadPixmapFromUrl(std::string(c.url));
    ASSERT_TRUE(pixmap) << c.url;
    EXPECT_EQ(pixmap->width, c.width) << c.url;
    EXPECT_EQ(pixmap->height, c.height) << c.url;
    EXPECT_EQ(pixmap->format, c.format) << c.url;
    // Rounds up to four bytes; each width listed already fits, such as 100 * 3 = 300.
    EXPECT_EQ(pixmap->pitch, (c.width * BytesPerPixel[c.format] + 3) / 4 * 4) << c.url;
  }
  EXPECT_EQ(LoadPixmapFromUrl(std::string("incbin::eggi2.ogg")), nullptr);
}

TEST_F(AssetPictures, LogoKeyIsExactlyPureBlack) {
  auto logo = LoadPixmapFromUrl(std::string("incbin::qdx_logo_ok2.png"));
  ASSERT_TRUE(logo);
  int transparent = 0;
  for (int32_t y = 0; y < logo->height; ++y) {
    for (int32_t x = 0; x < logo->width; ++x) {
      const uint8_t* p = logo->PixelPtr(x, y);
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      // Alpha is all or nothing: (1, 0, 0) must be opaque.
      ASSERT_EQ(p[3], black ? 0 : 255) << x << "," << y;
      transparent += black;
    }
  }
  EXPECT_GT(transparent, 0);
}

}  // namespace
#endif
