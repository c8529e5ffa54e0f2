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

}  // namespace
