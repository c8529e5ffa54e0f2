// Every input kept from fuzzing the picture loader chain (tests/fixtures/fuzz/png) goes through
// the chain again: each ends in a sound pixmap or null, and nothing escapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/stream.h"
#include "gfx/pixmap_loader.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(INTRO_SOURCE_DIR) / "tests/fixtures/fuzz/png";

std::vector<uint8_t> ReadFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PngFuzzRegression, EveryKeptInputGivesASoundPixmapOrNull) {
  StartPngLoader();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> file = ReadFixture(entry.path());
    std::shared_ptr<TStream> stream = TRamStream::Create(file.data(), static_cast<int32_t>(file.size()), 1, 0);
    std::shared_ptr<TPixmap> pixmap;
    ASSERT_NO_THROW(pixmap = LoadPixmapFromUrl(stream));
    ++count;
    if (!pixmap) continue;
    EXPECT_GT(pixmap->width, 0);
    EXPECT_GT(pixmap->height, 0);
    EXPECT_GE(pixmap->pitch, pixmap->RowBytes());
    EXPECT_EQ(int64_t{pixmap->capacity}, int64_t{pixmap->pitch} * pixmap->height);
    // Reads every row end to end: under the sanitizers a short buffer shows here.
    uint32_t sum = 0;
    for (int32_t y = 0; y < pixmap->height; ++y) {
      for (int32_t i = 0; i < pixmap->RowBytes(); ++i) sum += pixmap->PixelPtr(0, y)[i];
    }
    (void)sum;
  }
  EXPECT_GT(count, 0) << "no fixtures found in " << kFixtures;
}

// Inputs whose outcome is known: the reason each was kept is in its name.
struct KnownOutcome {
  const char* file;
  int32_t width, height, format;  // width 0: null
};

TEST(PngFuzzRegression, KeptInputsWithAKnownOutcome) {
  StartPngLoader();
  const KnownOutcome cases[] = {
      {"side_over_limit.png", 0, 0, 0},
      {"largest_size_no_data.png", 0, 0, 0},
      // An sCAL chunk announcing 256 MB in a file of 120 bytes: libpng refuses the chunk (the
      // decoder caps one chunk at 8 MB) instead of reserving it; the file then ends early.
      {"chunk_length_256mb.png", 0, 0, 0},
      {"cut_inside_data.png", 0, 0, 0},
      {"header_checksum.png", 0, 0, 0},
      {"zero_width.png", 0, 0, 0},
      {"bad_filter_type.png", 0, 0, 0},
      {"signature_only.png", 0, 0, 0},
      // Indices past the palette's end read as black, never past the table; its tRNS chunk is
      // longer than the palette and is dropped.
      {"palette_index_out_of_range.png", 4, 2, Rgb888},
      {"interlaced_one_pixel_16bit.png", 1, 1, Rgba8888},
  };
  for (const KnownOutcome& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> file = ReadFixture(kFixtures / c.file);
    auto pixmap = LoadPixmapFromUrl(std::shared_ptr<TStream>(
        TRamStream::Create(file.data(), static_cast<int32_t>(file.size()), 1, 0)));
    if (c.width == 0) {
      EXPECT_EQ(pixmap, nullptr);
      continue;
    }
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->width, c.width);
    EXPECT_EQ(pixmap->height, c.height);
    EXPECT_EQ(pixmap->format, c.format);
  }
}

}  // namespace
