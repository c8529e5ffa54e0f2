// Decoding a track in two halves on two threads gives what one straight pass gives: the same
// bytes, and the same outcome for damaged, cut and over-promising files and failing streams.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "assets/embedded_files.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_fixture.h"
#include "sound/ogg_loader.h"

namespace {

struct Outcome {
  bool decoded = false;
  std::string failure;  // the text of what was raised, if anything
  int32_t length = 0, hertz = 0, format = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Outcome&) const = default;
};

Outcome Decode(TStream& stream, int32_t parts) {
  Outcome out;
  try {
    stream.Seek(0);
    // Split even a short file, so the fixtures exercise the second decoder.
    auto sample = DecodeOggSample(stream, parts, 2);
    if (sample) {
      out.decoded = true;
      out.length = sample->length, out.hertz = sample->hertz, out.format = sample->format;
      out.bytes.assign(sample->samples, sample->samples + sample->capacity);
    }
  } catch (const std::exception& e) {
    out.failure = e.what();
  }
  return out;
}

Outcome Decode(const std::vector<uint8_t>& file, int32_t parts) { return Decode(*StreamOver(file), parts); }

std::vector<size_t> PageStarts(const std::vector<uint8_t>& file) {
  std::vector<size_t> pages;
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    if (std::memcmp(file.data() + i, "OggS", 4) == 0) pages.push_back(i);
  }
  return pages;
}

TEST(OggHalves, TheMusicTrackDecodesTheSameSampleForSample) {
  const CompiledFile* music = nullptr;
  for (const CompiledFile& file : CompiledFiles()) {
    if (std::string(file.name) == "eggi2.ogg") music = &file;
  }
  ASSERT_NE(music, nullptr);
  // The first decode lets the compiled-in pages go behind it; the second reads them back.
  auto stream = TRamStream::Create(music->data, music->size, 1, 0);
  const Outcome straight = Decode(*stream, 1);
  const Outcome halves = Decode(*stream, 2);
  ASSERT_TRUE(straight.decoded) << straight.failure;
  EXPECT_EQ(straight.length, 4233600);
  ASSERT_EQ(halves.bytes.size(), straight.bytes.size());
  // Compared by hand so that a difference names its first frame, not sixteen megabytes.
  const auto [a, b] = std::mismatch(straight.bytes.begin(), straight.bytes.end(), halves.bytes.begin());
  EXPECT_TRUE(a == straight.bytes.end()) << "first different frame " << (a - straight.bytes.begin()) / 4;
  EXPECT_EQ(halves.length, straight.length);
}

TEST(OggHalves, ShortTracksOfEveryShapeDecodeTheSame) {
  const OggRecipe recipes[] = {
      {2, 44100, 4410, 0}, {1, 22050, 2205, 0}, {2, 44100, 4411, 0},
      {1, 44100, 3, 0},    {2, 8000, 20001, 0}, {2, 44100, 3 * 44100 + 7, 0},
  };
  for (const OggRecipe& recipe : recipes) {
    SCOPED_TRACE(testing::Message() << recipe.channels << " channels, " << recipe.frames << " frames");
    const std::vector<uint8_t> file = EncodeOgg(recipe);
    const Outcome halves = Decode(file, 2);
    ASSERT_TRUE(halves.decoded);
    EXPECT_EQ(halves.length, recipe.frames);
    EXPECT_EQ(halves.bytes, DecodeWithVorbisfile(file));
    EXPECT_EQ(halves, Decode(file, 1));
  }
}

TEST(OggHalves, DamagedCutAndOverPromisingFilesEndAlike) {
  const std::vector<uint8_t> file = EncodeOgg({2, 44100, 10 * 44100, 0});
  const std::vector<size_t> pages = PageStarts(file);
  ASSERT_GE(pages.size(), 10u);
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // A byte flipped inside an audio page (its checksum fails: a hole), early, on either side of
  // the middle, and late.
  for (size_t page : {size_t{3}, pages.size() / 2 - 1, pages.size() / 2, pages.size() / 2 + 1, pages.size() - 2}) {
    std::vector<uint8_t> damaged = file;
    damaged[(pages[page] + pages[page + 1]) / 2] ^= 0x5A;
    cases.push_back({"damaged page " + std::to_string(page), damaged});
  }
  for (size_t cut : {file.size() / 4, file.size() / 2, file.size() * 3 / 4, file.size() - 10}) {
    cases.push_back({"cut at " + std::to_string(cut), {file.begin(), file.begin() + static_cast<ptrdiff_t>(cut)}});
  }
  // The last page promises more frames than the data hold: the rest is silence.
  cases.push_back({"promising a second more", EncodeOgg({2, 44100, 2 * 44100, 44100})});
  cases.push_back({"promising three times as much", EncodeOgg({1, 44100, 3 * 44100, 6 * 44100})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome straight = Decode(c.bytes, 1);
    const Outcome halves = Decode(c.bytes, 2);
    EXPECT_EQ(halves.decoded, straight.decoded);
    EXPECT_EQ(halves.failure, straight.failure);
    EXPECT_TRUE(halves == straight);
  }
}

TEST(OggHalves, AStreamThatBreaksInEitherHalfRaisesTheSameFailure) {
  const std::vector<uint8_t> file = EncodeOgg({2, 44100, 4 * 44100, 0});
  const auto size = static_cast<int32_t>(file.size());
  // Broken only in one 4 KB stretch, so the headers and the last page stay readable.
  for (int32_t at : {size / 4, size / 2 - 2048, size / 2 + 2048, size * 3 / 4}) {
    SCOPED_TRACE(at);
    BreakingStream<std::logic_error> stream(file, at, 4096);
    const Outcome straight = Decode(stream, 1);
    EXPECT_EQ(straight.failure, "the medium broke");
    EXPECT_EQ(Decode(stream, 2), straight);
    BreakingStream<TStreamException> ended(file, at, 4096);
    EXPECT_EQ(Decode(ended, 2), Decode(ended, 1));
  }
}

}  // namespace
