// The committed track: format, bit rate, the Ogg page structure a looping player relies on, a clean
// loop seam, headroom, and that the generator still produces it byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "music/decoded_track.h"
#include "tools/assetgen/music/music.h"

namespace {

constexpr int64_t kFrames = 4'233'600;

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes the committed file once per test program.
class MusicTrack : public testing::Test {
 protected:
  static const DecodedTrack& Track() {
    static const DecodedTrack track = DecodeTrack(kCommittedTrack);
    return track;
  }
  static int Sample(int64_t frame, int channel) { return Track().samples[static_cast<size_t>(frame * 2 + channel)]; }
};

TEST_F(MusicTrack, IsOneStereoStreamOfExactlyNinetySixSeconds) {
  EXPECT_EQ(Track().streams, 1);
  EXPECT_EQ(Track().channels, 2);
  EXPECT_EQ(Track().hertz, 44100);
  EXPECT_EQ(Track().frames, kFrames);
  EXPECT_EQ(Track().samples.size(), static_cast<size_t>(kFrames * 2));
}

TEST_F(MusicTrack, BitRateIsAroundOneHundredAndFortyKilobits) {
  EXPECT_GE(Track().nominalBitrate, 110'000);
  EXPECT_LE(Track().nominalBitrate, 170'000);
  EXPECT_GE(Track().averageBitrate, 110'000);
  EXPECT_LE(Track().averageBitrate, 170'000);
}

// A player that loops the decoded sample relies on the stream saying exactly where it ends.
TEST_F(MusicTrack, LastPageEndsTheStreamAtTheLastFrameAndTheLastByte) {
  const std::vector<unsigned char> bytes = ReadBytes(kCommittedTrack);
  ASSERT_GT(bytes.size(), 27u);
  auto little = [&](size_t at, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
    return value;
  };
  size_t at = 0;
  size_t pages = 0;
  std::set<uint64_t> serials;
  int lastFlags = 0;
  uint64_t lastGranule = 0;
  bool endSeenEarly = false;
  while (at < bytes.size()) {
    ASSERT_LE(at + 27, bytes.size()) << "truncated page header at " << at;
    ASSERT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 4), "OggS") << "no page at " << at;
    const int flags = bytes[at + 5];
    if (pages == 0) {
      EXPECT_TRUE(flags & 2) << "first page must begin the stream";
    }
    if (lastFlags & 4) endSeenEarly = true;
    lastFlags = flags;
    lastGranule = little(at + 6, 8);
    serials.insert(little(at + 14, 4));
    const size_t segments = bytes[at + 26];
    ASSERT_LE(at + 27 + segments, bytes.size());
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += bytes[at + 27 + s];
    at += 27 + segments + body;
    ++pages;
  }
  EXPECT_EQ(at, bytes.size()) << "the last page must end at the last byte";
  EXPECT_FALSE(endSeenEarly);
  EXPECT_TRUE(lastFlags & 4) << "the last page must be flagged end of stream";
  EXPECT_EQ(lastGranule, static_cast<uint64_t>(kFrames));
  EXPECT_EQ(serials.size(), 1u);
}

// A click at the seam would be a step far larger than the steps of the music around it.
TEST_F(MusicTrack, LoopSeamStepsNoMoreThanTheMusicAroundIt) {
  ASSERT_EQ(Track().samples.size(), static_cast<size_t>(kFrames * 2));
  constexpr int64_t kNear = 4410;  // 0.1 s either side of the seam
  for (int channel = 0; channel < 2; ++channel) {
    int largest = 0;
    int nearSeam = 0;
    for (int64_t frame = 1; frame < kFrames; ++frame) {
      const int step = std::abs(Sample(frame, channel) - Sample(frame - 1, channel));
      largest = std::max(largest, step);
      if (frame < kNear || frame >= kFrames - kNear) nearSeam = std::max(nearSeam, step);
    }
    const int seam = std::abs(Sample(0, channel) - Sample(kFrames - 1, channel));
    EXPECT_LE(seam, largest) << "channel " << channel;
    EXPECT_LE(seam, nearSeam) << "channel " << channel;
  }
}

TEST_F(MusicTrack, LeavesHeadroomAndNeverClips) {
  ASSERT_FALSE(Track().samples.empty());
  int clipped = 0;
  int peak = 0;
  for (int16_t sample : Track().samples) {
    if (sample >= 32767 || sample <= -32768) ++clipped;
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  EXPECT_LE(clipped, 4);
  EXPECT_LT(peak, 29204) << "peak must stay below -1 dBFS";
  EXPECT_GT(peak, 16384) << "the mix should use the range it has";
}

// The committed file must be what the generator makes today: the fresh render, heard through the
// codec, must be the decoded file up to coding noise.
TEST_F(MusicTrack, CommittedFileIsTheCurrentRender) {
  ASSERT_EQ(Track().samples.size(), static_cast<size_t>(kFrames * 2));
  const music::StereoBuffer fresh = music::RenderMusic();
  ASSERT_EQ(fresh.Frames(), kFrames);
  double signal = 0.0;
  double error = 0.0;
  for (int64_t frame = 0; frame < kFrames; ++frame) {
    for (int channel = 0; channel < 2; ++channel) {
      const double made = (channel == 0 ? fresh.left : fresh.right)[frame] * 32768.0;
      const double decoded = Sample(frame, channel);
      signal += made * made;
      error += (made - decoded) * (made - decoded);
    }
  }
  EXPECT_GT(10.0 * std::log10(signal / error), 14.0) << "regenerate assets/eggi2.ogg with the asset tool";
}

// Same bytes on every run: the asset tool, run into a fresh directory, writes the committed file.
TEST_F(MusicTrack, AssetToolReproducesTheCommittedFileByteForByte) {
  const std::filesystem::path tool = INTRO_BINARY_DIR "/tools/assetgen/assetgen";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "asset tool not built: " << tool;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("music_track_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string command = tool.string() + " " + dir.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<unsigned char> made = ReadBytes((dir / "eggi2.ogg").string());
  const std::vector<unsigned char> committed = ReadBytes(kCommittedTrack);
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(committed.empty());
  EXPECT_EQ(made.size(), committed.size());
  EXPECT_TRUE(made == committed) << "the asset tool writes another eggi2.ogg: rebuild it, or regenerate the asset";
}

}  // namespace
