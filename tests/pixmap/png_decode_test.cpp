/*
 * Writes PNG files in memory, decodes them and compares each pixel with a value computed from the
 * same formula, then feeds in damaged, oversized and misbehaving streams. DecodePngPixmap called
 * directly throws TStreamReadException when the data ends early; the loader chain behind
 * LoadPixmapFromUrl turns that into null but lets other exceptions through. The chain works only
 * once the stream module and the PNG loader are started, which the PngLoad fixture does before
 * each test.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "gfx/pixmap_loader.h"
#include "gfx/png/png_decode.h"
#include "png_writer.h"

namespace {

std::shared_ptr<TStream> StreamOver(const std::vector<uint8_t>& bytes) {
  return TRamStream::Create(bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0);
}

uint8_t Scale(uint32_t sample, int depth) {
  if (depth == 16) return uint8_t(sample >> 8);  // stripping keeps the high byte
  // Stretches the range so that the largest sample gives 255: at 2 bits, 1 becomes 255 / 3 = 85.
  // For 1, 2, 4 and 8 bits the divisor goes into 255 evenly, so nothing is rounded.
  return uint8_t(sample * 255 / ((1u << depth) - 1));
}

// One fixture picture: samples come from a formula so every pixel differs from its neighbours.
struct DecodeCase {
  const char* name;
  int colorType, bitDepth;
  int32_t width, height;
  // Both extras fill the tRNS chunk, either with alphas for the first palette entries or with one
  // color that is transparent. Each makes the expected format one with alpha.
  enum Extra { None, PaletteAlpha, ColorKey } extra;
  bool interlaced;
  int32_t format;
};

int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

uint32_t Sample(const DecodeCase& c, int32_t x, int32_t y, int ch) {
  // The modulo keeps the index inside a palette of 2^depth entries: at 4 bits, (4, 2) gives 10.
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) return uint32_t(x + 3 * y) % (1u << c.bitDepth);
  // These samples use both bytes, so keeping the wrong one shows: the first sample is 77, whose
  // high byte is 0.
  if (c.bitDepth == 16) return uint32_t(x * 7919 + y * 10473 + ch * 3571 + 77) & 0xFFFF;
  return uint32_t(x * 7 + y * 13 + ch * 29 + 3) % (1u << c.bitDepth);
}

class PngDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecode, EveryColorTypeAndDepth) {
  const DecodeCase& c = GetParam();
  const int channels = Channels(c.colorType);
  PngRecipe recipe;
  recipe.width = c.width, recipe.height = c.height, recipe.colorType = c.colorType, recipe.bitDepth = c.bitDepth;
  recipe.interlaced = c.interlaced;
  for (int32_t y = 0; y < c.height; ++y) {
    std::vector<uint32_t> samples;
    for (int32_t x = 0; x < c.width; ++x)
      for (int ch = 0; ch < channels; ++ch) samples.push_back(Sample(c, x, y, ch));
    recipe.rows.push_back(PackSamples(samples, c.bitDepth));
  }
  const int paletteSize = c.colorType == PNG_COLOR_TYPE_PALETTE ? (1 << c.bitDepth) : 0;
  // The palette is full, so each index the formula can give has a color. The casts wrap: entry 100
  // has red 300 - 256 = 44.
  for (int i = 0; i < paletteSize; ++i) recipe.palette.insert(recipe.palette.end(), {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 5 + 1)});
  if (c.extra == DecodeCase::PaletteAlpha) recipe.trnsAlpha = {0, 40, 128, 200};  // entries 4 and up stay opaque
  // The key is the color of pixel (1, 0), so the picture holds it at least once.
  std::vector<uint32_t> key;
  if (c.extra == DecodeCase::ColorKey) {
    for (int ch = 0; ch < channels; ++ch) key.push_back(Sample(c, 1, 0, ch));
    recipe.trnsKey.assign(key.begin(), key.end());
  }
  const std::vector<uint8_t> file = WritePng(recipe);

  auto pixmap = DecodePngPixmap(StreamOver(file));
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->format, c.format);
  EXPECT_EQ(pixmap->width, c.width);
  EXPECT_EQ(pixmap->height, c.height);
  // 13 RGB pixels take 39 bytes and give a pitch of 40.
  EXPECT_EQ(pixmap->pitch, (c.width * BytesPerPixel[c.format] + 3) / 4 * 4);
  EXPECT_EQ(pixmap->capacity, pixmap->pitch * c.height);

  int keyed = 0;
  for (int32_t y = 0; y < c.height; ++y) {
    for (int32_t x = 0; x < c.width; ++x) {
      std::vector<uint8_t> expected;
      bool isKey = !key.empty();
      // All channels must equal the key, compared at the depth of the file and not after scaling
      // to 8 bits. Without a key this starts false and stays false.
      for (int ch = 0; ch < channels; ++ch) isKey = isKey && Sample(c, x, y, ch) == key[size_t(ch)];
      if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        uint32_t i = Sample(c, x, y, 0);
        expected = {recipe.palette[i * 3], recipe.palette[i * 3 + 1], recipe.palette[i * 3 + 2]};
        if (c.extra == DecodeCase::PaletteAlpha) {
          expected.push_back(i < recipe.trnsAlpha.size() ? recipe.trnsAlpha[i] : 255);
        }
      } else if (c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        uint8_t g = Scale(Sample(c, x, y, 0), c.bitDepth);
        expected = {g};
        if (c.format == Rgba8888) {
          // Grey with alpha brings its own second sample; plain grey gets here only with a key, so
          // its alpha follows from the key test.
          uint8_t a = channels == 2 ? Scale(Sample(c, x, y, 1), c.bitDepth) : uint8_t(isKey ? 0 : 255);
          expected = {g, g, g, a};
        }
      } else {
        // A key pixel keeps its color; only its alpha becomes 0.
        for (int ch = 0; ch < channels; ++ch) expected.push_back(Scale(Sample(c, x, y, ch), c.bitDepth));
        if (c.extra == DecodeCase::ColorKey) expected.push_back(isKey ? 0 : 255);
      }
      keyed += isKey;
      const uint8_t* p = pixmap->PixelPtr(x, y);
      ASSERT_EQ(std::vector<uint8_t>(p, p + expected.size()), expected) << "pixel " << x << "," << y;
    }
  }
  if (!key.empty()) {
    // Without a key pixel in the picture, the loop would have seen no alpha but 255.
    EXPECT_GT(keyed, 0);
  }
}

// Sizes are chosen per depth: 11 pixels at 1 bit end inside the second byte of a row. The last
// argument makes the case name part of the test name, so names must be unique and free of spaces
// and dashes.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PngDecode,
    ::testing::Values(
        DecodeCase{"grey1", PNG_COLOR_TYPE_GRAY, 1, 11, 3, DecodeCase::None, false, I8},
        DecodeCase{"grey2", PNG_COLOR_TYPE_GRAY, 2, 7, 3, DecodeCase::None, false, I8},
        DecodeCase{"grey4", PNG_COLOR_TYPE_GRAY, 4, 5, 4, DecodeCase::None, false, I8},
        DecodeCase{"grey8", PNG_COLOR_TYPE_GRAY, 8, 5, 3, DecodeCase::None, false, I8},
        DecodeCase{"grey16", PNG_COLOR_TYPE_GRAY, 16, 5, 3, DecodeCase::None, false, I8},
        DecodeCase{"grey8key", PNG_COLOR_TYPE_GRAY, 8, 6, 4, DecodeCase::ColorKey, false, Rgba8888},
        DecodeCase{"greyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 5, 3, DecodeCase::None, false, Rgba8888},
        DecodeCase{"greyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 3, 2, DecodeCase::None, false, Rgba8888},
        DecodeCase{"rgb8", PNG_COLOR_TYPE_RGB, 8, 5, 3, DecodeCase::None, false, Rgb888},
        DecodeCase{"rgb16", PNG_COLOR_TYPE_RGB, 16, 5, 3, DecodeCase::None, false, Rgb888},
        DecodeCase{"rgb8key", PNG_COLOR_TYPE_RGB, 8, 7, 5, DecodeCase::ColorKey, false, Rgba8888},
        DecodeCase{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 5, 3, DecodeCase::None, false, Rgba8888},
        DecodeCase{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 3, 3, DecodeCase::None, false, Rgba8888},
        DecodeCase{"palette8", PNG_COLOR_TYPE_PALETTE, 8, 9, 4, DecodeCase::None, false, Rgb888},
        DecodeCase{"palette4", PNG_COLOR_TYPE_PALETTE, 4, 5, 3, DecodeCase::None, false, Rgb888},
        DecodeCase{"palette8alpha", PNG_COLOR_TYPE_PALETTE, 8, 6, 3, DecodeCase::PaletteAlpha, false, Rgba8888},
        DecodeCase{"rgb8interlaced", PNG_COLOR_TYPE_RGB, 8, 13, 11, DecodeCase::None, true, Rgb888}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// A small valid RGB picture to damage.
std::vector<uint8_t> SmallRgbPng() {
  // Later tests depend on this size: 16 * 3 = 48 bytes a row, and 256 pixels for the limit test.
  PngRecipe recipe;
  recipe.width = 16, recipe.height = 16, recipe.colorType = PNG_COLOR_TYPE_RGB;
  for (int y = 0; y < 16; ++y) {
    std::vector<uint32_t> samples;
    for (int i = 0; i < 48; ++i) samples.push_back(uint32_t(i * y * 31 + i) & 0xFF);
    recipe.rows.push_back(PackSamples(samples, 8));
  }
  return WritePng(recipe);
}

// Offset of the first chunk of the given type.
size_t FindChunk(const std::vector<uint8_t>& file, const char* type) {
  // Skips the 8-byte signature. A chunk is a big-endian length, a type, the data and a CRC, so the
  // next one starts 12 + length further: the 13 bytes of IHDR lead from 8 to 33. The offset
  // returned is that of the length field; the data starts 8 bytes after it.
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t length = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    if (std::equal(type, type + 4, file.begin() + long(at) + 4)) return at;
    at += 12 + length;
  }
  throw std::runtime_error("no such chunk");
}

// Recomputes the CRC over type and data, not the length, and stores it big-endian behind the data.
// Without this a changed chunk would fail on its checksum, and the damage meant to be tested would
// never be reached.
void FixCrc(std::vector<uint8_t>& file, size_t chunk) {
  uint32_t length = uint32_t(file[chunk]) << 24 | uint32_t(file[chunk + 1]) << 16 | uint32_t(file[chunk + 2]) << 8 | file[chunk + 3];
  uint32_t crc = 0xFFFFFFFF;  // the CRC-32 that PNG chunks carry
  for (size_t i = chunk + 4; i < chunk + 8 + length; ++i) {
    crc ^= file[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) file[chunk + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

class PngLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    StartStreamModule();
    StartPngLoader();
  }
  // Registers bytes under a name of their own and loads them through the loader chain.
  std::shared_ptr<TPixmap> Load(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The registration gets a bare pointer, so the fixture keeps the bytes for the length of the
    // test. When kept_ grows, the inner vectors are moved and their buffers stay where they are,
    // so earlier pointers remain good.
    kept_.push_back(bytes);
    RegisterEmbeddedFile(name, kept_.back().data(), int32_t(kept_.back().size()));
    std::shared_ptr<TPixmap> pixmap;
    EXPECT_NO_THROW(pixmap = LoadPixmapFromUrl(std::string("incbin::") + name)) << name;
    return pixmap;
  }
  std::vector<std::vector<uint8_t>> kept_;
};

TEST_F(PngLoad, ThroughTheLoaderChain) {
  auto pixmap = Load("good.png", SmallRgbPng());
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->format, Rgb888);
  EXPECT_EQ(pixmap->pitch, 48);
  EXPECT_EQ(LoadPixmapFromUrl(std::string("incbin::missing.png")), nullptr);
}

TEST_F(PngLoad, DamagedFilesGiveNull) {
  const std::vector<uint8_t> good = SmallRgbPng();
  std::vector<uint8_t> badHeaderCrc = good;
  // The data starts at + 8 and is 13 bytes long, so this hits the first byte of the CRC.
  badHeaderCrc[FindChunk(good, "IHDR") + 8 + 13] ^= 0xFF;
  std::vector<uint8_t> badDataCrc = good;
  // Changes a byte of the data and leaves the CRC as it was.
  badDataCrc[FindChunk(good, "IDAT") + 8 + 4] ^= 0x55;
  std::vector<uint8_t> badData = good;  // garbage compressed data under a correct CRC
  size_t idat = FindChunk(good, "IDAT");
  for (size_t i = idat + 8; i < idat + 8 + 20; ++i) badData[i] = uint8_t(i * 37);
  FixCrc(badData, idat);
  std::vector<uint8_t> badSize = good;  // a zero width, with its CRC fixed
  size_t ihdr = FindChunk(good, "IHDR");
  // The width is the first four bytes of the IHDR data.
  std::fill(badSize.begin() + long(ihdr) + 8, badSize.begin() + long(ihdr) + 12, 0);
  FixCrc(badSize, ihdr);
  PngRecipe wide;  // wider than any picture the decoder accepts
  wide.width = 8193, wide.height = 1, wide.colorType = PNG_COLOR_TYPE_GRAY;
  wide.rows = {std::vector<uint8_t>(8193, 9)};
  PngRecipe fits = wide;
  fits.width = 8192, fits.rows = {std::vector<uint8_t>(8192, 9)};
  // One pixel less must load; otherwise the too-wide case below could be null for some other
  // reason.
  ASSERT_TRUE(Load("widest.png", WritePng(fits)));
  const std::string text = "This is not a picture, only some text with a .png name.\n";

  // The truncated-data case keeps 30 - 8 = 22 bytes of compressed data. The no-end case loses just
  // the 12 bytes of IEND, which has no data, yet must be refused although all its pixels are
  // there.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"five.png", {0x89, 'P', 'N', 'G', '\r'}},
      {"empty.png", {}},
      {"text.png", {text.begin(), text.end()}},
      {"signature-only.png", {good.begin(), good.begin() + 8}},
      {"truncated-header.png", {good.begin(), good.begin() + 20}},
      {"truncated-data.png", {good.begin(), good.begin() + long(idat) + 30}},
      {"no-end.png", {good.begin(), good.end() - 12}},
      {"bad-header-crc.png", badHeaderCrc},
      {"bad-data-crc.png", badDataCrc},
      {"bad-data.png", badData},
      {"zero-width.png", badSize},
      {"too-wide.png", WritePng(wide)},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.name, c.bytes), nullptr) << c.name;
}

TEST_F(PngLoad, PicturesAboveTheLoadersLimitGiveNull) {
  const std::vector<uint8_t> file = SmallRgbPng();  // 16 x 16
  // The limit is inclusive: 16 * 16 = 256 pixels load at 256 and not at 255. The decoder and the
  // loader object must agree on it.
  const struct {
    int64_t maxPixels;
    bool loads;
  } cases[] = {{255, false}, {256, true}, {kPngMaxPixels, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(DecodePngPixmap(StreamOver(file), c.maxPixels) != nullptr, c.loads) << c.maxPixels;
    TPixmapLoaderPNG loader(c.maxPixels);
    EXPECT_EQ(loader.LoadPixmap(StreamOver(file)) != nullptr, c.loads) << c.maxPixels;
  }
}

TEST_F(PngLoad, ShortFileIsAStreamFailureForTheChain) {
  const std::vector<uint8_t> good = SmallRgbPng();
  const std::vector<uint8_t> five(good.begin(), good.begin() + 5);
  // Five bytes are too few even for the signature, so this is a stream failure. The 16 bytes of
  // text below can be read and are simply no PNG, which gives null without an exception.
  EXPECT_THROW(DecodePngPixmap(StreamOver(five)), TStreamReadException);
  const std::vector<uint8_t> cut(good.begin(), good.begin() + long(FindChunk(good, "IDAT")) + 30);
  EXPECT_THROW(DecodePngPixmap(StreamOver(cut)), TStreamReadException);
  const std::vector<uint8_t> text(16, 'x');
  EXPECT_EQ(DecodePngPixmap(StreamOver(text)), nullptr);
}

// A stream that counts closes and can fail in ways that are not the stream kind.
class ProbeStream : public TRamStream {
 public:
  int32_t Close() override { return ++closes, 0; }
  // -1 stands for a position the stream cannot tell.
  int32_t Pos() override { return unknownPos ? -1 : TRamStream::Pos(); }
  int32_t Read(void* buf, int32_t count) override {
    // Throws before anything is read once a read would pass failAt: at 40, four bytes from 36
    // still succeed, four from 37 do not. A negative failAt turns this off.
    if (failAt >= 0 && _pos + count > failAt) throw std::logic_error("probe failure");
    return TRamStream::Read(buf, count);
  }
  int closes = 0;
  bool unknownPos = false;
  int32_t failAt = -1;
};

// Sets up the fields by hand and borrows the bytes, so the vector must outlive the stream. The
// cast only fits the type of the field; nothing here writes through it.
std::shared_ptr<ProbeStream> Probe(const std::vector<uint8_t>& bytes, int32_t offset = 0) {
  auto s = std::make_shared<ProbeStream>();
  s->_buf = const_cast<uint8_t*>(bytes.data());
  s->_size = int32_t(bytes.size());
  s->_read = 1;
  s->Seek(offset);
  return s;
}

TEST_F(PngLoad, OpenStreamFromItsPositionLeftOpen) {
  // Ten bytes of junk come first, so decoding has to start at the current position: from the start
  // of the stream it would meet 0xAA instead of the signature.
  std::vector<uint8_t> bytes(10, 0xAA);
  const std::vector<uint8_t> good = SmallRgbPng();
  bytes.insert(bytes.end(), good.begin(), good.end());
  auto probe = Probe(bytes, 10);
  auto pixmap = LoadPixmapFromUrl(std::shared_ptr<TStream>(probe));
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->width, 16);
  EXPECT_EQ(probe->closes, 0);  // the caller's stream stays open
}

TEST_F(PngLoad, OtherFailuresReachTheCaller) {
  const std::vector<uint8_t> good = SmallRgbPng();
  auto failing = Probe(good);
  // Signature and header end at 8 + 25 = 33, so the failure comes after a good start. It must
  // arrive as it was thrown, where a short stream would have become null.
  failing->failAt = 40;
  EXPECT_THROW(LoadPixmapFromUrl(std::shared_ptr<TStream>(failing)), std::logic_error);
  auto noPos = Probe(good);
  noPos->unknownPos = true;
  // The picture itself is good; the unknown position alone makes the result null.
  EXPECT_EQ(LoadPixmapFromUrl(std::shared_ptr<TStream>(noPos)), nullptr);
}

// A loader that reads part of the stream, then finds it too short.
class GreedyLoader : public TPixmapLoader {
 public:
  std::shared_ptr<TPixmap> LoadPixmap(const std::shared_ptr<TStream>& stream) override {
    ++calls;
    uint8_t junk[30];
    // Leaves the stream 30 bytes further on, so the next loader finds the signature only if the
    // chain goes back first.
    stream->ReadBytes(junk, 30);
    throw TStreamReadException();
  }
  int calls = 0;
};

TEST_F(PngLoad, NewestLoaderFirstThenTheNextFromTheStart) {
  GreedyLoader greedy;
  // Registered after the PNG loader that SetUp started, so it is asked first. Locals are destroyed
  // in reverse order, so the registration ends before the loader it was given.
  PixmapLoaderRegistration greedyFirst(greedy);
  auto pixmap = Load("after-greedy.png", SmallRgbPng());
  // Had the PNG loader been asked first, it would have returned the picture and this count would
  // be 0.
  EXPECT_EQ(greedy.calls, 1);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->height, 16);
}

}  // namespace
