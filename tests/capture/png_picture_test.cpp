// The capture tool's pictures: what it writes decodes back to the pixels it read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "gfx/pixmap_loader.h"
#include "harness/harness.h"
#include "tools/capture/png_picture.h"

TEST(CapturePicture, PngHoldsThePixelsWithoutAlpha) {
  Picture picture;
  picture.width = 3;
  picture.height = 2;
  picture.rgba = {255, 0, 0, 255,   0, 255, 0, 0,   0, 0, 255, 128,  // alpha is dropped
                  1, 2, 3, 255,     50, 50, 105, 255, 255, 255, 255, 255};
  const auto path = std::filesystem::temp_directory_path() / "capture_picture_test.png";
  std::string why;
  ASSERT_TRUE(WritePng(picture, path.string(), why)) << why;

  std::ifstream file(path, std::ios::binary);
  // The file table keeps a pointer to the bytes: they must outlive the test.
  static const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  std::filesystem::remove(path);
  StartStreamModule();
  StartPngLoader();
  RegisterEmbeddedFile("capture_picture_test.png", bytes.data(), int32_t(bytes.size()));
  const auto pixmap = LoadPixmapFromUrl(std::string("incbin::capture_picture_test.png"));
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->width, 3);
  ASSERT_EQ(pixmap->height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Rgba p = picture.At(x, y);
      const uint32_t expected = 0xFF000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
      EXPECT_EQ(pixmap->ReadPixel(x, y), expected) << x << "," << y;
    }

  Picture empty;
  EXPECT_FALSE(WritePng(empty, path.string(), why));
  EXPECT_FALSE(why.empty());
}
