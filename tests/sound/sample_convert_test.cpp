/*
 * Checks the conversion between sample formats byte by byte, first on raw runs of frames and then
 * through audio samples that copy, convert and own their data. Expected values are written out as
 * bytes, so byte order, channel mixing and rounding are all fixed exactly. Unknown formats and
 * impossible lengths must raise exceptions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "sound/audio_sample.h"

namespace {

// The cast lets a table hold values such as 0xE8 as plain ints; inside braces, ints would
// otherwise not narrow to uint8_t.
template <class... Bytes>
std::vector<uint8_t> B(Bytes... bytes) {
  return {static_cast<uint8_t>(bytes)...};
}

std::vector<uint8_t> Convert(const std::vector<uint8_t>& src, int32_t from, int32_t to, int32_t frames = 1) {
  // Sized for exactly the requested frames and prefilled with 0xEE, so a byte the conversion fails
  // to write shows up in the comparison.
  std::vector<uint8_t> dst(static_cast<size_t>(frames * FrameBytesOf(to)), 0xEE);
  ConvertSampleRun(src.data(), from, dst.data(), to, frames);
  return dst;
}

// Going to 8 bits computes (value + 32768) / 257 and drops the fraction; going back computes byte
// * 257 - 32768. So 255 becomes 32767, 0 becomes -32768, and 128 becomes 128 and not zero.
TEST(SampleConvert, DocumentedValues) {
  struct Case {
    const char* what;
    std::vector<uint8_t> src;
    int32_t from, to;
    std::vector<uint8_t> expected;
  } cases[] = {
      // left 1000, right -3000: the mean -1000 becomes (-1000 + 32768) / 257 = 123
      {"stereo 16 to mono 8", B(0xE8, 0x03, 0x48, 0xF4), Stereo16LE, Mono8, B(123)},
      {"mono 8 255 to stereo 16 BE", B(255), Mono8, Stereo16BE, B(0x7F, 0xFF, 0x7F, 0xFF)},
      {"mono 8 0 to stereo 16 BE", B(0), Mono8, Stereo16BE, B(0x80, 0x00, 0x80, 0x00)},
      {"mono 8 128 to stereo 16 BE", B(128), Mono8, Stereo16BE, B(0x00, 0x80, 0x00, 0x80)},
      {"little-endian words are swapped", B(0x34, 0x12, 0x78, 0x56), Stereo16LE, Stereo16BE,
       B(0x12, 0x34, 0x56, 0x78)},
      {"mono is copied to both channels", B(0x34, 0x12), Mono16LE, Stereo16LE, B(0x34, 0x12, 0x34, 0x12)},
      {"the mean truncates toward zero", B(0xFF, 0xFD, 0x00, 0x00), Stereo16BE, Mono16BE, B(0xFF, 0xFF)},  // -3, 0 -> -1
      {"-32768 to 8 bits", B(0x00, 0x80, 0xFF, 0x7F), Stereo16LE, Stereo8, B(0, 255)},
      {"mono 16 BE to stereo 8 through the hub", B(0x01, 0x00), Mono16BE, Stereo8, B(128, 128)},
      {"equal formats copy", B(1, 2, 3, 4), Stereo8, Stereo8, B(1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The frame count comes from the expected bytes, not from the source. In the last case two
    // expected bytes make one Stereo8 frame, so the source bytes 3 and 4 must be left out.
    const int32_t frames = static_cast<int32_t>(c.expected.size()) / FrameBytesOf(c.to);
    EXPECT_EQ(Convert(c.src, c.from, c.to, frames), c.expected);
  }
}

TEST(SampleConvert, EveryFormatRoundTripsThroughStereo16BE) {
  // Stereo 16-bit values that every format can carry: both channels equal, low byte = high byte - 128
  // so that the 8-bit formats keep them too.
  const std::vector<uint8_t> hub = B(0x7F, 0xFF, 0x7F, 0xFF, 0x80, 0x00, 0x80, 0x00, 0x00, 0x80, 0x00, 0x80);
  // Walks the format constants as consecutive integers from Mono8 to Stereo16BE. The value 0x0080
  // shows why the data survive 8 bits: (128 + 32768) / 257 is exactly 128, and 128 * 257 - 32768
  // gives 128 again.
  for (int32_t format = Mono8; format <= Stereo16BE; ++format) {
    SCOPED_TRACE(format);
    const std::vector<uint8_t> there = Convert(hub, Stereo16BE, format, 3);
    EXPECT_EQ(Convert(there, format, Stereo16BE, 3), hub);
  }
}

TEST(SampleConvert, UnknownFormatRaises) {
  uint8_t src[8] = {}, dst[8] = {};
  // The pair 7, 7 matters most: equal formats are normally just copied, but an unknown one must be
  // refused even then.
  for (auto [from, to] : {std::pair<int32_t, int32_t>{0, Mono8}, {Mono8, 7}, {7, 7}, {-1, Stereo16LE}}) {
    SCOPED_TRACE(testing::Message() << from << " -> " << to);
    try {
      ConvertSampleRun(src, from, dst, to, 1);
      ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Unimplemented sample format conversion");
    }
  }
  auto sample = TAudioSample::Create(4, 44100, Stereo16LE);
  EXPECT_THROW(sample->Convert(0), std::runtime_error);
}

TEST(AudioSample, CopyAndConvertMakeNewOwnedSamples) {
  uint8_t frames[8] = {0xE8, 0x03, 0x48, 0xF4, 0x10, 0x00, 0x20, 0x00};
  // Borrows the array, which must outlive the sample; a capacity of -1 marks data the sample does
  // not own.
  auto outside = TAudioSample::CreateStatic(frames, 2, 22050, Stereo16LE);
  EXPECT_EQ(outside->capacity, -1);
  EXPECT_EQ(outside->samples, frames);

  auto copy = outside->Copy();
  EXPECT_NE(copy->samples, frames);
  // A copy cannot take its size from the source's -1. It follows from the length: 2 frames of 4
  // bytes are 8.
  EXPECT_EQ(copy->capacity, 8);
  EXPECT_EQ(copy->length, 2);
  EXPECT_EQ(copy->hertz, 22050);
  EXPECT_EQ(copy->format, Stereo16LE);
  EXPECT_EQ(std::memcmp(copy->samples, frames, 8), 0);

  auto mono = outside->Convert(Mono8);
  EXPECT_EQ(mono->format, Mono8);
  EXPECT_EQ(mono->capacity, 2);
  EXPECT_EQ(mono->hertz, 22050);
  // The first frame holds 1000 and -3000, whose mean of -1000 becomes 31768 / 257 = 123.
  EXPECT_EQ(mono->samples[0], 123);
}

TEST(AudioSample, CreateRefusesLengthsItCannotHold) {
  EXPECT_THROW(TAudioSample::Create(-1, 44100, Mono8), std::length_error);
  // 0x40000000 frames of 4 bytes are 2^32 bytes, which a 32-bit size cannot express and would wrap
  // to zero. A length of zero, by contrast, is valid.
  EXPECT_THROW(TAudioSample::Create(0x40000000, 44100, Stereo16LE), std::length_error);
  EXPECT_EQ(TAudioSample::Create(0, 44100, Stereo16LE)->capacity, 0);
  EXPECT_EQ(TAudioSample::Create(10, 44100, 9)->capacity, 0);  // an unknown format owns nothing
}

}  // namespace
