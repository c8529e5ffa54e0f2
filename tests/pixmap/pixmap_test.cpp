/*
 * Checks the pixel container and the operations on it with small pictures whose results can be
 * worked out by hand. Creation, windows and pixel access per format come first; the tests for
 * conversion, pasting, color keying and resampling then use that access to set up and read back
 * their pictures. Packed colors are 0xAARRGGBB whatever the byte order of the format in memory.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "gfx/pixmap.h"

namespace {

// Copies the pixel bytes of one row without its padding, so that leftover padding cannot make two
// equal rows differ.
std::vector<uint8_t> RowBytesOf(const TPixmap& p, int32_t y) {
  const uint8_t* row = p.PixelPtr(0, y);
  return {row, row + p.RowBytes()};
}

TEST(PixmapCreate, PitchAndCapacity) {
  // Pitch is the row's bytes rounded up to align: 5 grey pixels at 4 give 8, 7 BGR pixels at 1
  // stay at 21, 3 BGRA pixels at 16 go from 12 to 16. Capacity is pitch times height, so 5 x 0 has
  // capacity 0 though its pitch is still 16.
  struct Case {
    int32_t width, height, format, align, pitch, capacity;
  } cases[] = {
      {3, 1, Rgb888, 4, 12, 12},   {5, 2, I8, 4, 8, 16},         {32, 32, Rgba8888, 4, 128, 4096},
      {100, 64, Rgb888, 4, 300, 19200}, {1, 1, A8, 4, 4, 4},   {7, 3, Bgr888, 1, 21, 63},
      {0, 5, Rgba8888, 4, 0, 0},   {5, 0, Rgb888, 4, 16, 0},     {3, 2, Bgra8888, 16, 16, 32},
  };
  for (const Case& c : cases) {
    auto p = TPixmap::Create(c.width, c.height, c.format, c.align);
    EXPECT_EQ(p->pitch, c.pitch) << c.width << "x" << c.height << " f" << c.format;
    EXPECT_EQ(p->capacity, c.capacity) << c.width << "x" << c.height << " f" << c.format;
    EXPECT_EQ(p->_source, nullptr);
  }
}

// Formats run from 1 to 6, so 7 is the first number past them. 60000 * 60000 * 4 is 14.4 billion
// bytes, beyond a 32-bit capacity, and must be refused rather than wrap round to a small buffer.
TEST(PixmapCreate, RejectsWhatCannotBeAllocated) {
  EXPECT_THROW(TPixmap::Create(-1, 4, Rgb888, 4), std::invalid_argument);
  EXPECT_THROW(TPixmap::Create(4, -1, Rgb888, 4), std::invalid_argument);
  EXPECT_THROW(TPixmap::Create(4, 4, 7, 4), std::invalid_argument);
  EXPECT_THROW(TPixmap::Create(4, 4, Rgb888, 0), std::invalid_argument);
  EXPECT_THROW(TPixmap::Create(60000, 60000, Rgba8888, 4), std::invalid_argument);
}

TEST(PixmapCreate, StaticBorrowsMemory) {
  std::vector<uint8_t> mem(24, 7);
  {
    auto p = TPixmap::CreateStatic(mem.data(), 2, 2, 12, Rgb888);
    // Capacity -1 marks memory the pixmap does not own. Pixel (1, 1) lies at 1 * 12 + 1 * 3 = byte
    // 15.
    EXPECT_EQ(p->capacity, -1);
    EXPECT_EQ(p->PixelPtr(1, 1), mem.data() + 15);
    p->WritePixel(1, 1, 0xFF010203);
  }
  // Read after the pixmap is gone: the write went straight into the vector, red first, and the
  // vector is still the owner.
  EXPECT_EQ(mem[15], 1);
  EXPECT_EQ(mem[17], 3);
}

// A 3840 x 64 strip cut into 64 x 64 cells, as images are cut.
TEST(PixmapWindow, SharesParentMemoryAndKeepsItAlive) {
  auto strip = TPixmap::Create(3840, 64, Rgb888, 4);
  strip->WritePixel(64, 0, 0xFF112233);
  // A window keeps the pitch of the strip, 3840 * 3 = 11520. Stepping by its own 64 * 3 = 192
  // bytes would land in the next cell, not in the next row.
  std::shared_ptr<TPixmap> cell = strip->Window(64, 0, 64, 64);
  EXPECT_EQ(cell->pitch, 11520);
  EXPECT_EQ(cell->capacity, -1);
  EXPECT_EQ(cell->_source, strip);
  EXPECT_EQ(cell->PixelPtr(0, 0), strip->PixelPtr(64, 0));
  cell->WritePixel(1, 2, 0xFF445566);
  EXPECT_EQ(strip->ReadPixel(65, 2), 0xFF445566u);

  // A copy is packed to its own width and owns its pixels, hence the pitch of 192 and a real
  // capacity.
  auto copy = cell->Copy();
  EXPECT_EQ(copy->pitch, 192);
  EXPECT_EQ(copy->capacity, 192 * 64);
  EXPECT_EQ(copy->ReadPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(copy->ReadPixel(1, 2), 0xFF445566u);
  EXPECT_NE(copy->pixels, cell->pixels);

  // The weak pointer watches the strip without owning it. The copy is still alive at the last
  // check, so that check also shows that a copy holds no reference to the strip.
  std::weak_ptr<TPixmap> parent = strip;
  strip.reset();
  EXPECT_FALSE(parent.expired());             // the window holds it
  EXPECT_EQ(cell->ReadPixel(0, 0), 0xFF112233u);  // and its memory is still there
  cell.reset();
  EXPECT_TRUE(parent.expired());
}

// x + width may reach the pixmap's width but not pass it: 10 + 0 gives an empty window at the far
// corner, 5 + 6 = 11 is refused. A negative size needs a check of its own, since 0 + -1 would pass
// the test of the sum.
TEST(PixmapWindow, RectangleMustLieInside) {
  auto p = TPixmap::Create(10, 10, I8, 4);
  EXPECT_NO_THROW(p->Window(0, 0, 10, 10));
  EXPECT_NO_THROW(p->Window(10, 10, 0, 0));
  EXPECT_THROW(p->Window(5, 0, 6, 1), std::out_of_range);
  EXPECT_THROW(p->Window(-1, 0, 2, 2), std::out_of_range);
  EXPECT_THROW(p->Window(0, 9, 1, 2), std::out_of_range);
  EXPECT_THROW(p->Window(0, 0, -1, 1), std::out_of_range);
}

TEST(PixmapPixels, ReadAndWritePerFormat) {
  // The bytes are in memory order. Formats without alpha drop the written 0x80 and read back as
  // opaque; A8 keeps the alpha alone and reads back as white. Red, green and blue differ, so a
  // swapped channel shows.
  struct Case {
    int32_t format;
    uint32_t written, read;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {I8, 0x80306090, 0xFF606060, {0x60}},  // (48 + 96 + 144) / 3
      {A8, 0x80306090, 0x80FFFFFF, {0x80}},
      {Bgr888, 0x80306090, 0xFF306090, {0x90, 0x60, 0x30}},
      {Rgb888, 0x80306090, 0xFF306090, {0x30, 0x60, 0x90}},
      {Bgra8888, 0x80306090, 0x80306090, {0x90, 0x60, 0x30, 0x80}},
      {Rgba8888, 0x80306090, 0x80306090, {0x30, 0x60, 0x90, 0x80}},
  };
  for (const Case& c : cases) {
    auto p = TPixmap::Create(2, 2, c.format, 4);
    p->WritePixel(1, 1, c.written);
    EXPECT_EQ(p->ReadPixel(1, 1), c.read) << "format " << c.format;
    std::vector<uint8_t> stored(p->PixelPtr(1, 1), p->PixelPtr(1, 1) + c.bytes.size());
    EXPECT_EQ(stored, c.bytes) << "format " << c.format;
    EXPECT_EQ(p->ReadPixel(2, 0), 0u);  // outside reads nothing
    p->WritePixel(-1, 0, 0xFFFFFFFF);   // and writes nothing
  }
}

// Bytes past the end of a row may belong to someone else, as they do beside a window, so clearing
// has to go row by row and not over the whole block.
TEST(PixmapPixels, ClearLeavesRowPaddingAlone) {
  std::vector<uint8_t> mem(2 * 8, 0xAB);  // 2 rows of 5 pixel bytes + 3 padding bytes
  auto p = TPixmap::CreateStatic(mem.data(), 5, 2, 8, I8);
  p->ClearPixels(0);
  EXPECT_EQ(mem, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xAB, 0xAB, 0xAB, 0, 0, 0, 0, 0, 0xAB, 0xAB, 0xAB}));
  p->ClearPixels(0xFF0A141E);  // grey (10 + 20 + 30) / 3
  EXPECT_EQ(mem[4], 20);
  EXPECT_EQ(mem[5], 0xAB);
  // Here 2 * 4 = 8 pixel bytes fill the pitch, so there is no padding to spare. The first clear
  // leaves nonzero bytes for the second to erase.
  auto full = TPixmap::Create(2, 3, Rgba8888, 4);
  full->ClearPixels(0x01020304);
  full->ClearPixels(0);
  for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(RowBytesOf(*full, y), std::vector<uint8_t>(8, 0));
}

TEST(PixelConvert, RowsBetweenFormats) {
  // One pixel red 30, green 60, blue 90, alpha 40 in every format.
  const std::vector<uint8_t> in[7] = {{}, {60}, {40}, {90, 60, 30}, {30, 60, 90}, {90, 60, 30, 40}, {30, 60, 90, 40}};
  // The format number is the index into the inputs, whose entry 0 is unused. A source without
  // alpha gives 255, grey spreads to three channels, and A8 counts as white, so A8 to I8 gives 255
  // and not 40.
  struct Case {
    int32_t from, to;
    std::vector<uint8_t> out;
  } cases[] = {
      {Rgb888, Rgba8888, {30, 60, 90, 255}}, {Bgra8888, A8, {40}},           {Bgra8888, Rgb888, {30, 60, 90}},
      {Rgba8888, I8, {60}},                  {Rgba8888, Bgra8888, {90, 60, 30, 40}},
      {I8, Bgr888, {60, 60, 60}},            {A8, Rgba8888, {255, 255, 255, 40}}, {A8, I8, {255}},
      {Bgr888, Rgb888, {30, 60, 90}},        {Rgb888, Rgb888, {30, 60, 90}}, {I8, Bgra8888, {60, 60, 60, 255}},
  };
  for (const Case& c : cases) {
    // 0xEE occurs in no expected row, so a byte the conversion leaves unwritten shows.
    std::vector<uint8_t> out(c.out.size(), 0xEE);
    ConvertPixelRow(in[c.from].data(), c.from, out.data(), c.to, 1);
    EXPECT_EQ(out, c.out) << c.from << " -> " << c.to;
  }
}

TEST(PixelConvert, LongRunsThroughTheTemporaryRun) {
  // More pixels than one temporary run holds, between two formats that go through RGBA.
  const int32_t n = 1000;
  std::vector<uint8_t> src(n * 3), dst(n * 4, 0);
  // Neighbouring bytes differ by 7 modulo 256, so a pixel taken from one place too far is off by
  // 21.
  for (int32_t i = 0; i < n * 3; ++i) src[i] = static_cast<uint8_t>(i * 7);
  ConvertPixelRow(src.data(), Bgr888, dst.data(), Bgra8888, n);
  for (int32_t i = 0; i < n; ++i) {
    // Both formats store blue first, so these bytes must be back in their places after the detour
    // through RGBA.
    ASSERT_EQ(dst[i * 4 + 0], src[i * 3 + 0]) << i;
    ASSERT_EQ(dst[i * 4 + 2], src[i * 3 + 2]) << i;
    ASSERT_EQ(dst[i * 4 + 3], 255) << i;
  }
}

TEST(PixelConvert, WholePixmaps) {
  auto rgb = TPixmap::Create(3, 2, Rgb888, 4);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) rgb->WritePixel(x, y, 0xFF000000u | uint32_t(x * 40 + y * 7) << 8);
  auto rgba = rgb->Convert(Rgba8888);
  // Three RGBA pixels fill 12 bytes; the source has the same pitch with 9 pixel bytes and 3 of
  // padding.
  EXPECT_EQ(rgba->pitch, 12);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(rgba->ReadPixel(x, y), rgb->ReadPixel(x, y));
  auto same = rgb->Convert(Rgb888);
  // Converting to the format a pixmap already has still gives a new object.
  EXPECT_NE(same, rgb);
  EXPECT_EQ(RowBytesOf(*same, 1), RowBytesOf(*rgb, 1));
}

TEST(PixmapPaste, ConvertsAndClipsToTheTarget) {
  auto target = TPixmap::Create(4, 3, Rgba8888, 4);
  target->ClearPixels(0);
  auto src = TPixmap::Create(3, 2, I8, 4);
  src->ClearPixels(0xFF646464);  // grey 100
  target->Paste(*src, 2, 2);     // only (2,2) and (3,2) are inside
  EXPECT_EQ(target->ReadPixel(2, 2), 0xFF646464u);
  EXPECT_EQ(target->ReadPixel(3, 2), 0xFF646464u);
  EXPECT_EQ(target->ReadPixel(1, 2), 0u);
  EXPECT_EQ(target->ReadPixel(2, 1), 0u);
  target->Paste(*src, -2, -1);  // only source (2,1) lands, at (0,0)
  EXPECT_EQ(target->ReadPixel(0, 0), 0xFF646464u);
  EXPECT_EQ(target->ReadPixel(1, 0), 0u);
  // Wholly outside: 4 - 10 leaves -6 columns, which must count as nothing to copy.
  target->Paste(*src, 10, 10);
}

// Builds an RGB pixmap from rows of packed colors.
std::shared_ptr<TPixmap> RgbPixmap(const std::vector<std::vector<uint32_t>>& rows, int32_t format = Rgb888) {
  // The width comes from the first row, so at least one row is needed. Writing through WritePixel
  // drops what the format cannot hold, such as alpha in RGB.
  auto p = TPixmap::Create(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), format, 4);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) p->WritePixel(int32_t(x), int32_t(y), rows[y][x]);
  return p;
}

TEST(ColorKey, KeyBecomesTransparentWithNeighbourMean) {
  const uint32_t K = 0xFF000000, N = 0xFF0A141E;
  // x and y pick the pixel to check. A key pixel gets alpha 0 and the mean color of its neighbours
  // that are not key, or 0 if it has none. Other pixels become opaque whatever their alpha was.
  // The match is exact: a blue of 1 is enough to differ from black.
  struct Case {
    const char* name;
    std::vector<std::vector<uint32_t>> rows;
    int32_t format;
    int32_t x, y;
    uint32_t expected;
  } cases[] = {
      {"lone key", {{K}}, Rgb888, 0, 0, 0x00000000},
      {"eight neighbours", {{N, N, N}, {N, K, N}, {N, N, N}}, Rgb888, 1, 1, 0x000A141E},
      {"near key stays", {{0xFF000001}}, Rgb888, 0, 0, 0xFF000001},
      {"alpha not carried", {{0x28C86432}}, Rgba8888, 0, 0, 0xFFC86432},
      // Corner: neighbours (1,0)=(9,9,9), (0,1)=key, (1,1)=(20,20,20): (29/2) = 14.
      {"corner, truncated mean", {{K, 0xFF090909}, {K, 0xFF141414}}, Rgb888, 0, 0, 0x000E0E0E},
      {"grey source", {{0xFF000000, 0xFF303030}}, I8, 0, 0, 0x00303030},
  };
  for (const Case& c : cases) {
    auto src = RgbPixmap(c.rows, c.format);
    auto keyed = ApplyColorKey(*src, 0, 0, 0);
    EXPECT_EQ(keyed->format, Rgba8888) << c.name;
    EXPECT_EQ(keyed->ReadPixel(c.x, c.y), c.expected) << c.name;
  }
}

// The rule, pixel by pixel through ReadPixel: what the key pass must give on any picture.
uint32_t KeyedByTheRule(const TPixmap& src, int32_t x, int32_t y, uint32_t key) {
  // Drops the alpha, since the key is a color without one.
  auto rgb = [&](int32_t px, int32_t py) { return src.ReadPixel(px, py) & 0xFFFFFF; };
  if (rgb(x, y) != key) return 0xFF000000u | rgb(x, y);
  uint32_t sum[3] = {0, 0, 0}, n = 0;
  for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
    for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
      // The pixel itself is a key pixel here, so this test leaves it out of the mean as well.
      if (nx < 0 || ny < 0 || nx >= src.width || ny >= src.height || rgb(nx, ny) == key) continue;
      for (int c = 0; c < 3; ++c) sum[c] += rgb(nx, ny) >> (16 - 8 * c) & 0xFF;
      ++n;
    }
  }
  // Without the check for 0 a pixel surrounded by key would divide by zero. The alpha bits stay 0
  // in both cases.
  return n == 0 ? 0 : (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
}

TEST(ColorKey, EveryPixelOfALargerPictureFollowsTheRule) {
  // Pictures taller than three rows, a third of their pixels the key; a window whose rows are
  // longer than its width, and a grey one.
  uint32_t seed = 12345;
  // The fixed seed gives the same pictures on each run, so a failure can be repeated. The low 8
  // bits are dropped because they repeat quickly in such a generator: the lowest one just
  // alternates.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  auto sheet = TPixmap::Create(23, 9, Rgb888, 4);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 23; ++x) sheet->WritePixel(x, y, next() % 3 == 0 ? 0xFF102030 : 0xFF000000 | next());
  auto grey = TPixmap::Create(6, 7, I8, 4);
  // Multiplying by 0x010101 puts one level into all three channels, so storing their mean as grey
  // gives that level back.
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 6; ++x) grey->WritePixel(x, y, next() % 2 ? 0xFF303030 : 0xFF000000 | (next() % 200) * 0x010101);
  // The window starts at (5, 2) inside the sheet. The rule ends at the window's edge, so a key
  // pass that took neighbours from the sheet beyond it would fail here.
  struct Case {
    const char* name;
    std::shared_ptr<TPixmap> source;
    uint32_t key;
  } cases[] = {
      {"whole", sheet, 0x102030},
      {"window", sheet->Window(5, 2, 11, 6), 0x102030},
      {"rgba", sheet->Convert(Rgba8888), 0x102030},
      {"grey", grey, 0x303030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shift binds tighter than the mask: 0x102030 splits into 16, 32 and 48.
    auto keyed = ApplyColorKey(*c.source, c.key >> 16, c.key >> 8 & 0xFF, c.key & 0xFF);
    ASSERT_EQ(keyed->width, c.source->width);
    ASSERT_EQ(keyed->height, c.source->height);
    for (int32_t y = 0; y < keyed->height; ++y)
      for (int32_t x = 0; x < keyed->width; ++x)
        ASSERT_EQ(keyed->ReadPixel(x, y), KeyedByTheRule(*c.source, x, y, c.key)) << x << "," << y;
  }
}

TEST(ColorKey, OtherKeyColors) {
  auto src = RgbPixmap({{0xFFFF00FF, 0xFF000000}});
  auto keyed = ApplyColorKey(*src, 255, 0, 255);
  EXPECT_EQ(keyed->ReadPixel(0, 0), 0x00000000u);  // its one neighbour is black
  // Black is an ordinary color once the key is another one.
  EXPECT_EQ(keyed->ReadPixel(1, 0), 0xFF000000u);
}

TEST(Resample, SameSizeReproducesTheSource) {
  auto src = TPixmap::Create(5, 3, Rgb888, 4);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) src->WritePixel(x, y, 0xFF000000u | uint32_t(x * 50) << 16 | uint32_t(y * 90 + x));
  auto out = ResamplePixmap(*src, 5, 3);
  // With equal sizes each sample point falls exactly on a source pixel, so nothing is blended. The
  // row of 15 bytes is padded to 16.
  EXPECT_EQ(out->format, Rgb888);
  EXPECT_EQ(out->pitch, 16);
  for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(RowBytesOf(*out, y), RowBytesOf(*src, y)) << y;
}

TEST(Resample, BilinearSamples) {
  // Column x samples the source at (x + 0.5) * source width / width - 0.5. In the halving case x =
  // 1 gives 2.5, midway between 200 and 255: 227.5, cut to 227 = 0xE3. In the doubling case the
  // weights 0.25 and 0.75 of 100 give 25 = 0x19 and 75 = 0x4B.
  struct Case {
    const char* name;
    std::vector<std::vector<uint32_t>> rows;
    int32_t width, height;
    std::vector<uint32_t> expectedRow0;
  } cases[] = {
      {"black and white to mid grey", {{0xFF000000, 0xFFFFFFFF}}, 1, 1, {0xFF7F7F7F}},
      // 4 -> 2 columns: sample points 0.5 and 2.5.
      {"halving", {{0xFF000000, 0xFF640000, 0xFFC80000, 0xFFFF0000}}, 2, 1, {0xFF320000, 0xFFE30000}},
      // 2 -> 4 columns: sample points -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
      {"doubling", {{0xFF000000, 0xFF000064}}, 4, 1, {0xFF000000, 0xFF000019, 0xFF00004B, 0xFF000064}},
      // 2 rows -> 1: the vertical weight is 0.5 too.
      {"vertical", {{0xFF000000}, {0xFF00C800}}, 1, 1, {0xFF006400}},
  };
  for (const Case& c : cases) {
    auto src = RgbPixmap(c.rows, Rgba8888);
    auto out = ResamplePixmap(*src, c.width, c.height);
    for (int32_t x = 0; x < c.width; ++x) EXPECT_EQ(out->ReadPixel(x, 0), c.expectedRow0[size_t(x)]) << c.name << " " << x;
  }
}

TEST(Resample, EmptySizesGiveEmptyPixmaps) {
  auto src = TPixmap::Create(4, 4, Rgb888, 4);
  EXPECT_EQ(ResamplePixmap(*src, 0, 3)->width, 0);
  auto fromEmpty = ResamplePixmap(*TPixmap::Create(0, 0, Rgb888, 4), 2, 2);
  // There is no source pixel to sample, so the color is 0; RGB has no alpha and reads back as
  // opaque.
  EXPECT_EQ(fromEmpty->ReadPixel(1, 1), 0xFF000000u);
}

}  // namespace
