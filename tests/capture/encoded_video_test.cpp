// intro-capture --video NAME.mp4 / NAME.mkv: the real ffmpeg encodes, the real ffprobe and ffmpeg
// read the result back; what comes out is compared with the exact frame and the exact sound.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "capture/tool_runner.h"
#include "runner/offscreen_intro.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t kFrom = 701;       // the logo, the scroller, scene 0 fading in
constexpr int64_t kFrames = 120;     // 2 s
constexpr int64_t kCompared = 60;    // the 60th frame of the span is decoded and compared

// Runs a shell command; its standard output, or "" when it failed.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? out : "";
}

// ffprobe's `key=value` lines for the streams, e.g. {"streams.stream.0.codec_name", "\"h264\""}.
std::map<std::string, std::string> Probe(const fs::path& file) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(Output("ffprobe -v error -show_streams -of flat '" + file.string() + "'"));
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    fields[line.substr(0, eq)] = value;
  }
  return fields;
}

// A stream's length in seconds: "duration" (MP4), or the "DURATION" tag (Matroska, h:mm:ss.f).
double StreamSeconds(std::map<std::string, std::string>& probe, int stream) {
  const std::string prefix = "streams.stream." + std::to_string(stream) + ".";
  if (probe.contains(prefix + "duration") && probe[prefix + "duration"] != "N/A")
    return std::stod(probe[prefix + "duration"]);
  const std::string tag = probe[prefix + "tags.DURATION"];
  int h = 0, m = 0;
  double s = 0;
  if (std::sscanf(tag.c_str(), "%d:%d:%lf", &h, &m, &s) != 3) return -1;
  return h * 3600 + m * 60 + s;
}

struct FrameError {
  double meanAbsolute = 0;  // of 255, over every channel of every pixel
  double psnr = 0;          // dB
};

FrameError Compare(const Picture& expected, const std::vector<uint8_t>& rgb) {
  double squared = 0, absolute = 0;
  const size_t pixels = size_t(expected.width) * expected.height;
  for (size_t p = 0; p < pixels; ++p)
    for (size_t k = 0; k < 3; ++k) {
      const double e = double(rgb[p * 3 + k]) - expected.rgba[p * 4 + k];
      squared += e * e;
      absolute += std::abs(e);
    }
  const double values = 3.0 * pixels;
  return {absolute / values, 10 * std::log10(255.0 * 255.0 / (squared / values))};
}

// The picture through ideal limited-range BT.601 4:2:0 and back, as RGB: 8-bit Y from 16 to 235,
// each 2 x 2 block's average color difference in 8-bit Cb and Cr from 16 to 240, and each pixel
// rebuilt from its own Y and its block's Cb and Cr. Its error is what the format itself loses.
std::vector<uint8_t> ThroughLimitedRange420(const Picture& picture) {
  constexpr double kr = 0.299, kb = 0.114, kg = 1 - kr - kb;
  const int w = picture.width, h = picture.height;
  const auto channel = [&](int x, int y, int k) { return double(picture.rgba[(size_t(y) * w + x) * 4 + k]); };
  const auto luma = [&](int x, int y) { return kr * channel(x, y, 0) + kg * channel(x, y, 1) + kb * channel(x, y, 2); };
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int by = 0; by < h; by += 2)
    for (int bx = 0; bx < w; bx += 2) {
      double blue = 0, red = 0;  // B - Y' and R - Y', averaged over the block
      for (int y = by; y < by + 2; ++y)
        for (int x = bx; x < bx + 2; ++x) {
          blue += (channel(x, y, 2) - luma(x, y)) / 4;
          red += (channel(x, y, 0) - luma(x, y)) / 4;
        }
      const double cb = std::round(128 + blue / (2 * (1 - kb)) * 224 / 255);
      const double cr = std::round(128 + red / (2 * (1 - kr)) * 224 / 255);
      const double blueBack = (cb - 128) * 255 / 224 * 2 * (1 - kb), redBack = (cr - 128) * 255 / 224 * 2 * (1 - kr);
      for (int y = by; y < by + 2; ++y)
        for (int x = bx; x < bx + 2; ++x) {
          const double yq = (std::round(16 + luma(x, y) * 219 / 255) - 16) * 255 / 219;
          const double r = yq + redBack, b = yq + blueBack, g = (yq - kr * r - kb * b) / kg;
          uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
          out[0] = uint8_t(std::clamp(std::round(r), 0.0, 255.0));
          out[1] = uint8_t(std::clamp(std::round(g), 0.0, 255.0));
          out[2] = uint8_t(std::clamp(std::round(b), 0.0, 255.0));
        }
    }
  return rgb;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<int16_t> s;
  for (size_t i = from; i + 1 < bytes.size(); i += 2) s.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
  return s;
}

// The normalised correlation of the two sounds (interleaved stereo) with `b` shifted by `lag`
// stereo frames, over the frames both have.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int64_t lag) {
  double ab = 0, aa = 0, bb = 0;
  for (int64_t i = 0; i < int64_t(a.size()); ++i) {
    const int64_t j = i + 2 * lag;
    if (j < 0 || j >= int64_t(b.size())) continue;
    ab += double(a[size_t(i)]) * b[size_t(j)];
    aa += double(a[size_t(i)]) * a[size_t(i)];
    bb += double(b[size_t(j)]) * b[size_t(j)];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

bool MoovBeforeMdat(const std::vector<uint8_t>& file) {
  for (size_t at = 0; at + 8 <= file.size();) {
    const uint64_t size = uint64_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    const std::string type(file.begin() + ptrdiff_t(at) + 4, file.begin() + ptrdiff_t(at) + 8);
    if (type == "moov") return true;
    if (type == "mdat" || size < 8) return false;
    at += size;
  }
  return false;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

TEST(EncodedVideo, HoldsThePicturesAndTheSoundTaggedAndAligned) {
  // The exact picture of the compared frame, as the PNG of that frame holds it.
  OffscreenIntroOptions options;
  options.firstFrameMillis = 3'600'000;
  OffscreenIntro intro(options);
  const Picture expected = intro.Render(kFrom + kCompared - 1);
  ASSERT_FALSE(expected.Empty());

  const FrameError format = Compare(expected, ThroughLimitedRange420(expected));

  const struct {
    const char* name;
    const char* audioCodec;
    const char* crf;
    double errorFactor, psnrDrop;  // how far the decoded frame may be from the format's own error
  } cases[] = {{"v.mp4", "aac", nullptr, 2.5, 4.0}, {"v.mkv", "opus", "0", 1.25, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir d;
    std::vector<std::string> args = {"--from", std::to_string(kFrom), "--frames", std::to_string(kFrames),
                                     "--video", d / c.name, "--audio", d / "a.wav"};
    if (c.crf) args.insert(args.end(), {"--crf", c.crf});
    const ToolRun run = RunCaptureTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FilesIn(d.Path()), (std::vector<std::string>{"a.wav", c.name, std::string(c.name) + ".log"}));
    if (std::string(c.name).ends_with(".mp4")) {
      EXPECT_TRUE(MoovBeforeMdat(ReadFile(d / c.name)));
    }

    auto probe = Probe(d / c.name);
    EXPECT_EQ(probe["streams.stream.0.codec_name"], "h264");
    EXPECT_EQ(probe["streams.stream.0.pix_fmt"], "yuv420p");
    EXPECT_EQ(probe["streams.stream.0.color_range"], "tv");
    EXPECT_EQ(probe["streams.stream.0.color_space"], "smpte170m");
    EXPECT_EQ(probe["streams.stream.0.color_primaries"], "smpte170m");
    EXPECT_EQ(probe["streams.stream.0.color_transfer"], "smpte170m");
    EXPECT_EQ(probe["streams.stream.0.r_frame_rate"], "60/1");
    EXPECT_EQ(probe["streams.stream.1.codec_name"], c.audioCodec);
    const double videoSeconds = StreamSeconds(probe, 0), audioSeconds = StreamSeconds(probe, 1);
    // Picture and sound as long as the span, to within a frame (Matroska counts in milliseconds).
    EXPECT_NEAR(videoSeconds, kFrames / 60.0, 1 / 60.0);
    EXPECT_NEAR(audioSeconds, videoSeconds, 1 / 60.0);

    // The compared frame, decoded and turned back to RGB, is within the error of limited-range
    // 4:2:0 itself (lossless H.264) or that and the encoder's loss (the default quality).
    const std::string toRgb = "scale=in_color_matrix=bt601:in_range=tv:flags=bicubic+accurate_rnd+full_chroma_int";
    const std::string rgb = Output("ffmpeg -v error -i '" + (d / c.name) + "' -vf 'select=eq(n\\," +
                                   std::to_string(kCompared - 1) + ")," + toRgb +
                                   "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(rgb.size(), size_t(800 * 600 * 3));
    const FrameError error = Compare(expected, std::vector<uint8_t>(rgb.begin(), rgb.end()));
    std::printf("[ figures  ] %s frame %lld: mean |error| %.3f of 255, PSNR %.2f dB (the format alone: %.3f, "
                "%.2f dB)\n", c.name, static_cast<long long>(kFrom + kCompared - 1), error.meanAbsolute, error.psnr,
                format.meanAbsolute, format.psnr);
    EXPECT_LT(error.meanAbsolute, format.meanAbsolute * c.errorFactor);
    EXPECT_GT(error.psnr, format.psnr - c.psnrDrop);

    // The decoded sound is the WAV's, at lag 0.
    const std::string pcm = Output("ffmpeg -v error -i '" + (d / c.name) + "' -map 0:a -f s16le -ac 2 -ar 44100 -");
    const std::vector<int16_t> got = Samples(std::vector<uint8_t>(pcm.begin(), pcm.end()), 0);
    const std::vector<int16_t> wav = Samples(ReadFile(d / "a.wav"), 44);
    EXPECT_GE(got.size(), wav.size());
    const double atZero = Correlation(wav, got, 0);
    std::printf("[ figures  ] %s sound: correlation %.5f at lag 0\n", c.name, atZero);
    EXPECT_GE(atZero, 0.99);
    for (const int64_t lag : {-1024, -64, -8, -1, 1, 8, 64, 1024}) EXPECT_LT(Correlation(wav, got, lag), atZero) << lag;
  }
}

namespace {
bool OneLine(const std::string& text) { return text.size() > 1 && text.find('\n') == text.size() - 1; }
}  // namespace

TEST(EncodedVideo, FailuresSayWhyInOneLineAndLeaveNoFileUnderTheName) {
  // No ffmpeg on PATH: refused before anything runs.
  {
    const ScratchDir d, empty;
    const ToolRun run = RunCaptureTool({"--frames", "2", "--video", d / "v.mp4"}, "PATH=" + empty.Path().string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(OneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("needs ffmpeg, which is not installed"), std::string::npos) << run.err;
    EXPECT_TRUE(FilesIn(d.Path()).empty());
  }
  // A directory stands where the video or one of its helper files would be written. ffmpeg
  // failing, while it encodes the pictures or while it puts them with the sound, gives the
  // reason from its log, which stays. A helper file of ours that cannot be written is named
  // after the video the user asked for.
  const struct {
    const char* blocked;
    const char* says;  // after "cannot write <the video>"
    const char* reason;
    bool logged;  // the log is made, stays, and the line points at it
  } cases[] = {{"v.mp4.pictures.part", ": ffmpeg stopped reading: ", "Is a directory", true},
               {"v.mp4.part", ": ffmpeg failed: ", "Is a directory", true},
               {"v.mp4.log", " (its helper file ", "it is a directory", false},
               {"v.mp4.sound.wav", " (its helper file ", "it is a directory", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    const ScratchDir d;
    fs::create_directory(d / c.blocked);
    const ToolRun run = RunCaptureTool({"--frames", "30", "--video", d / "v.mp4"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(OneLine(run.err)) << run.err;
    EXPECT_EQ(run.err.rfind("intro-capture: cannot write " + (d / "v.mp4") + c.says, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    if (c.logged) {
      EXPECT_NE(run.err.find("see " + (d / "v.mp4.log")), std::string::npos) << run.err;
    } else {
      EXPECT_NE(run.err.find(c.says + (d / c.blocked) + "): "), std::string::npos) << run.err;
    }
    std::vector<std::string> left = {c.blocked};
    // The log is made first of all.
    if (std::string(c.blocked) != "v.mp4.log") left.push_back("v.mp4.log");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FilesIn(d.Path()), left);
  }
}

TEST(EncodedVideo, AFullDiskGivesOneLineAndLeavesNoFileUnderTheName) {
  // A file system of 256 KiB, in a mount namespace of the test's own.
  if (std::system("unshare -rm sh -c 'mount -t tmpfs -o size=4k none /mnt' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "this machine lets no one make a small file system to fill (unshare -rm with a tmpfs failed)";
  const ScratchDir disk, logs;
  const std::string command = "unshare -rm sh -c 'mount -t tmpfs -o size=256k none " + disk.Path().string() + " && " +
                              INTRO_BINARY_DIR + "/bin/intro-capture --from 701 --seconds 2 --video " +
                              (disk / "v.mp4") + " 2>" + (logs / "err") + "; code=$?; ls -A " + disk.Path().string() +
                              " >" + (logs / "left") + "; exit $code'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const auto err = ReadFile(logs / "err"), left = ReadFile(logs / "left");
  const std::string text(err.begin(), err.end());
  EXPECT_TRUE(OneLine(text)) << text;
  EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
  // Whichever file filled the disk, the line names the video asked for.
  const std::string named = "intro-capture: cannot write " + (disk / "v.mp4");
  EXPECT_TRUE(text.starts_with(named + ": ") || text.starts_with(named + " (its helper file ")) << text;
  EXPECT_EQ(std::string(left.begin(), left.end()), "v.mp4.log\n");
}
