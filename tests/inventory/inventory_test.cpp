// The committed asset files against the inventory the intro relies on: sizes, PNG kinds, cells, keys.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <filesystem>
#include <string>

#include "inventory/png_file.h"

namespace inventory {
namespace {

const std::string kAssets = INTRO_SOURCE_DIR "/assets/";

struct Entry {
  const char* name;
  int width, height, colorType;
  int paletteEntries;  // 0: no palette
  bool trns;
  int cellWidth, cellHeight, cellsUsed;  // how the intro cuts it (one cell for whole pictures)
};

const Entry kPictures[] = {
    {"plasmafont.png", 256, 256, 6, 0, false, 32, 32, 60},
    {"qdx_logo_ok2.png", 300, 120, 2, 0, true, 300, 1, 119},
    {"bob.png", 32, 32, 6, 0, false, 32, 32, 1},
    {"mr_egg3.png", 3840, 64, 3, 256, false, 64, 64, 59},
    {"plasmafont2.png", 256, 256, 6, 0, false, 32, 32, 60},
    {"theend.png", 400, 300, 2, 0, false, 400, 300, 1},
    {"sunflower_ani1.png", 768, 64, 3, 256, false, 64, 64, 12},
    {"wiese.png", 800, 300, 6, 0, false, 800, 300, 1},
    {"himmel.png", 800, 300, 2, 0, false, 800, 300, 1},
    {"wolke.png", 100, 64, 2, 0, false, 100, 64, 1},
    {"sun.png", 64, 64, 3, 256, false, 64, 64, 1},
};

PngFile Load(const std::string& name) { return ParsePng(ReadFileBytes(kAssets + name)); }

struct Ink {
  int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // box of visible pixels, inclusive
};
Ink InkIn(const PngFile& f, int cx, int cy, int cw, int ch) {
  Ink ink;
  for (int y = cy; y < cy + ch; ++y)
    for (int x = cx; x < cx + cw; ++x)
      if (f.At(x, y)[3]) {
        ++ink.count;
        ink.x0 = std::min(ink.x0, x - cx), ink.y0 = std::min(ink.y0, y - cy);
        ink.x1 = std::max(ink.x1, x - cx), ink.y1 = std::max(ink.y1, y - cy);
      }
  return ink;
}

TEST(AssetInventory, EveryPictureHasItsSizeAndPngKind) {
  for (const Entry& e : kPictures) {
    SCOPED_TRACE(e.name);
    PngFile f = Load(e.name);
    EXPECT_EQ(f.width, e.width);
    EXPECT_EQ(f.height, e.height);
    EXPECT_EQ(f.colorType, e.colorType);
    EXPECT_EQ(f.bitDepth, 8);
    EXPECT_EQ(f.interlace, 0);
    EXPECT_EQ(f.paletteEntries, e.paletteEntries);
    EXPECT_EQ(f.Has("tRNS"), e.trns);
    EXPECT_FALSE(f.Has("tIME")) << "a time stamp would make the bytes differ from run to run";
    EXPECT_TRUE(f.endsWithIend);
    EXPECT_EQ(f.width % e.cellWidth, 0);
    EXPECT_GE((f.width / e.cellWidth) * (f.height / e.cellHeight), e.cellsUsed);
  }
}

// Keyed pictures need both: see-through black around the drawing and visible pixels in every cell
// the intro cuts. None may use black for a pixel meant to be seen, which the key would punch out.
TEST(AssetInventory, KeyedPicturesHaveSeeThroughGroundAndDrawingInEveryCell) {
  for (const Entry& e : kPictures) {
    if (e.colorType == 6 || std::string(e.name) == "himmel.png") continue;
    SCOPED_TRACE(e.name);
    PngFile f = Load(e.name);
    int key = 0;
    for (const auto& p : f.pixels) key += p[3] == 0;
    EXPECT_GT(key, 0);
    const int perRow = f.width / e.cellWidth;
    for (int k = 0; k < e.cellsUsed; ++k) {
      Ink ink = InkIn(f, (k % perRow) * e.cellWidth, (k / perRow) * e.cellHeight, e.cellWidth, e.cellHeight);
      // Logo rows may be empty at its top and bottom margins; drawing cells may not.
      if (e.cellHeight > 1) {
        EXPECT_GT(ink.count, e.cellWidth * e.cellHeight / 20) << "cell " << k;
      }
    }
  }
}

// Pictures with their own alpha keep dark pixels visible, but black still belongs to nothing there.
TEST(AssetInventory, AlphaPicturesUseNoPureBlackWhereVisible) {
  for (const Entry& e : kPictures) {
    if (e.colorType != 6) continue;
    SCOPED_TRACE(e.name);
    PngFile f = Load(e.name);
    int black = 0;
    for (const auto& p : f.pixels) black += p[3] && !(p[0] | p[1] | p[2]);
    EXPECT_EQ(black, 0);
  }
}

TEST(AssetInventory, SkyHasNoPureBlack) {
  PngFile f = Load("himmel.png");
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) ASSERT_NE(f.At(x, y)[3], 0) << "pure black at " << x << "," << y;
}

TEST(AssetInventory, LogoKeysBlackAndShowsInItsRows) {
  PngFile f = Load("qdx_logo_ok2.png");
  ASSERT_EQ(f.trns.size(), 6u);  // one 16-bit sample each for red, green and blue
  for (std::uint8_t b : f.trns) EXPECT_EQ(b, 0);
  Ink all = InkIn(f, 0, 0, 300, 119);
  EXPECT_GT(all.count, 300 * 119 / 5);
  EXPECT_LT(all.count, 300 * 119 * 4 / 5);
  EXPECT_LT(all.y0, 10);
  EXPECT_GT(all.y1, 95);
  EXPECT_LT(all.x0, 30);
  EXPECT_GT(all.x1, 270);
}

class FontPicture : public testing::TestWithParam<const char*> {};

TEST_P(FontPicture, SpaceIsEmptyAndEveryGlyphStaysInsideItsCell) {
  PngFile f = Load(GetParam());
  for (int k = 0; k < 64; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    const int cx = (k % 8) * 32, cy = (k / 8) * 32;
    Ink ink = InkIn(f, cx, cy, 32, 32);
    if (k == 0 || k >= 60) {
      EXPECT_EQ(ink.count, 0);
      continue;
    }
    ASSERT_GT(ink.count, 8);
    // A clear border keeps glyphs from bleeding into their neighbours when scaled.
    EXPECT_GE(ink.x0, 1);
    EXPECT_GE(ink.y0, 1);
    EXPECT_LE(ink.x1, 30);
    EXPECT_LE(ink.y1, 30);
  }
}

INSTANTIATE_TEST_SUITE_P(AssetInventory, FontPicture, testing::Values("plasmafont.png", "plasmafont2.png"));

TEST(AssetInventory, BackFontGlyphsFrameTheFrontGlyphsToTheRightAndBelow) {
  PngFile front = Load("plasmafont.png"), back = Load("plasmafont2.png");
  for (int k = 1; k < 60; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    const int cx = (k % 8) * 32, cy = (k / 8) * 32;
    Ink f = InkIn(front, cx, cy, 32, 32), b = InkIn(back, cx, cy, 32, 32);
    EXPECT_GT(b.count, f.count);
    EXPECT_GT(b.x1, f.x1);
    EXPECT_GT(b.y1, f.y1);
    // The front glyph is white (tinted by the scroller), the back one grey.
    int frontLight = 0, backLight = 0;
    for (int y = cy; y < cy + 32; ++y)
      for (int x = cx; x < cx + 32; ++x) {
        if (front.At(x, y)[3] == 255) frontLight = std::max<int>(frontLight, front.At(x, y)[0]);
        if (back.At(x, y)[3] == 255) backLight = std::max<int>(backLight, back.At(x, y)[0]);
      }
    EXPECT_GE(frontLight, 240);
    EXPECT_LT(backLight, 200);
  }
}

TEST(AssetInventory, MusicIsStereo44100WithItsExactLength) {
  const std::string path = kAssets + "eggi2.ogg";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no music file yet";
  OggVorbis_File vf;
  ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
  vorbis_info* info = ov_info(&vf, -1);
  EXPECT_EQ(info->channels, 2);
  EXPECT_EQ(info->rate, 44100);
  EXPECT_EQ(ov_pcm_total(&vf, -1), 4233600);
  EXPECT_EQ(ov_streams(&vf), 1);
  ov_clear(&vf);
}

}  // namespace
}  // namespace inventory
