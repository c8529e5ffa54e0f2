// Outputs appear whole or not at all: through a temporary name, with the system's reason on
// failure and nothing partial left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/capture/output_file.h"
#include "tools/capture/trace_writer.h"
#include "tools/capture/wav_writer.h"

namespace fs = std::filesystem;

namespace {
class OutputFileTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() /
                 ("capture-output-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The message of the CaptureError that `f` throws, or "" when it throws none.
  template <typename F>
  static std::string ErrorOf(F f) {
    try {
      f();
    } catch (const CaptureError& e) {
      return e.what();
    }
    return "";
  }
};
}  // namespace


TEST_F(OutputFileTest, AppearsOnlyWhenCommittedAndReplacesAnOlderFile) {
  const fs::path path = dir / "out.bin";
  {
    std::ofstream(path) << "old";
    OutputFile file(path.string());
    file.Write("new bytes", 9);
    EXPECT_EQ(Read(path), (std::vector<uint8_t>{'o', 'l', 'd'}));  // the old file stays until the new one is whole
    file.Commit();
  }
  EXPECT_EQ(Read(path).size(), 9u);
  {
    OutputFile file(path.string());
    file.Write("abandoned", 9);
  }
  EXPECT_EQ(Read(path).size(), 9u);  // still the committed one
  EXPECT_FALSE(fs::exists(dir / "out.bin.part"));
  {
    OutputFile file((dir / "never.bin").string());
    file.Write("x", 1);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(OutputFileTest, FailuresNameThePathAndTheReason) {
  std::ofstream(dir / "plain") << "a regular file";
  const struct {
    std::string path;
    const char* says;
    std::string helps = {};  // the output the file is a helper of: named first
  } cases[] = {
      {(dir / "plain" / "under.wav").string(), "Not a directory"},
      {(dir / "missing" / "x.wav").string(), "No such file"},
      {dir.string(), "is a directory"},
      {(dir / "plain" / "v.mp4.log").string(), "Not a directory", (dir / "plain" / "v.mp4").string()},
      {dir.string(), "is a directory", "v.mkv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string why = ErrorOf([&] { OutputFile file(c.path, c.helps); });
    EXPECT_NE(why.find(c.path), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    if (!c.helps.empty()) {
      EXPECT_EQ(why.rfind("cannot write " + c.helps + " (its helper file " + c.path + ")", 0), 0u) << why;
    }
  }
  // A helper that fills the disk names its output too.
  const std::string full = ErrorOf([] {
    OutputFile file("/dev/full", "v.mp4");
    std::vector<uint8_t> bytes(1 << 16);
    file.Write(bytes.data(), bytes.size());
  });
  EXPECT_EQ(full.rfind("cannot write v.mp4 (its helper file /dev/full): No space left on device", 0), 0u) << full;
}

TEST_F(OutputFileTest, AFullDiskFailsTheWriteAndDevicesAreNotReplaced) {
  // A device is written in place: renaming over /dev/full would replace the device itself.
  const std::string full = ErrorOf([] {
    OutputFile file("/dev/full");
    EXPECT_FALSE(file.Seekable());
    std::vector<uint8_t> bytes(1 << 16);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
  });
  EXPECT_NE(full.find("No space left on device"), std::string::npos) << full;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_FALSE(fs::exists("/dev/full.part"));

  EXPECT_EQ(ErrorOf([] { WriteWholeFile("/dev/null", "x", 1); }), "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(OutputFileTest, WavHeaderCountsTheFramesWrittenInPiecesOrToADevice) {
  const std::vector<int16_t> samples = {1, -1, 32767, -32768, 258, 0};
  const fs::path path = dir / "a.wav";
  WavWriter wav(path.string());
  wav.Append(samples.data(), 1);
  wav.Append(samples.data() + 2, 2);
  wav.Finish();
  EXPECT_FALSE(fs::exists(path));  // closed, complete, but not yet published
  wav.Publish();
  const auto bytes = Read(path);
  ASSERT_EQ(bytes.size(), 44u + 12);
  const auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
  const auto u16 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 12);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1u);           // PCM
  EXPECT_EQ(u16(22), 2u);           // stereo
  EXPECT_EQ(u32(24), 44100u);       // frames a second
  EXPECT_EQ(u32(28), 44100u * 4);   // bytes a second
  EXPECT_EQ(u16(32), 4u);
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(u32(40), 12u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()),
            (std::vector<uint8_t>{1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x02, 0x01, 0, 0}));

  // A device cannot be gone back in: the sound is held and written with its header at the end.
  const std::string full = ErrorOf([&] {
    WavWriter device("/dev/full");
    device.Append(samples.data(), 3);
    device.Finish();
  });
  EXPECT_NE(full.find("No space left"), std::string::npos) << full;
}

TEST_F(OutputFileTest, TraceFloatsReadBackAsTheSameValues) {
  IntroState s;
  s.fadeAlpha = 0.999f;
  s.exitAlpha = 0.1f + 0.2f;
  s.sceneIndex = -1;
  const fs::path path = dir / "t.csv";
  TraceWriter trace(path.string());
  trace.Add(7, -2147483647, s);
  trace.Finish();
  trace.Publish();
  const auto bytes = Read(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            std::string(TraceWriter::kHeader) + "7,-2147483647,-1,0,0.999,0,0,0,0.3\n");
}
