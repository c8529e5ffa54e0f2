// intro-capture run as a program: what it writes, what it shows, its exit codes.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "assets/embedded_files.h"
#include "capture/tool_runner.h"
#include "harness/harness.h"
#include "sound/ogg_loader.h"
#include "sound/sample_loader.h"
#include "tools/capture/scene_frames.h"
#include "tools/capture/y4m_writer.h"

namespace fs = std::filesystem;

namespace {
// The frames in which sceneIndex becomes -1 -> 0, 0 -> 1, ... 4 -> 5 with the clock at 3,600,000
// in frame 1 (the tool's default): scene 0 waits on the clock for its fade-out steps, so these
// move with the boot clock.
constexpr std::array<int64_t, 6> kSceneChanges = {680, 5492, 7492, 12603, 16304, 21704};
constexpr int32_t kFirstFrameMillis = 3'600'000;

struct TraceLine {
  int64_t frame;
  int64_t clock;
  int sceneIndex, introPhase;
  float fadeAlpha;
  int fadeState, scrollStopped, exitRequested;
  float exitAlpha;
};

std::vector<TraceLine> ReadTrace(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "frame,clock,sceneIndex,introPhase,fadeAlpha,fadeState,scrollStopped,exitRequested,exitAlpha");
  std::vector<TraceLine> lines;
  while (std::getline(in, line)) {
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    TraceLine t{};
    fields >> t.frame >> t.clock >> t.sceneIndex >> t.introPhase >> t.fadeAlpha >> t.fadeState >> t.scrollStopped >>
        t.exitRequested >> t.exitAlpha;
    EXPECT_TRUE(fields && fields.eof()) << line;
    lines.push_back(t);
  }
  return lines;
}

// Frame k of the intro lasts 16 ms when k + 1 is a multiple of 3, else 17 (start-up's two
// presents take the first 16 and 17 of the clock's 16, 17, 17).
int64_t MillisBefore(int64_t frame) {
  int64_t ms = 0;
  for (int64_t k = 1; k < frame; ++k) ms += (k + 1) % 3 == 0 ? 16 : 17;
  return ms;
}
int64_t AudioFrameAt(int64_t millis) { return millis * 44100 / 1000; }

// The music as decoded, stereo 16-bit frames, for comparing with the mix.
const std::vector<int16_t>& Track() {
  static const std::vector<int16_t> track = [] {
    StartStreamModule();
    StartOggLoader();
    for (const CompiledFile& file : CompiledFiles()) RegisterEmbeddedFile(file.name, file.data, file.size);
    const auto sample = LoadAudioSampleFromUrl(std::string("incbin::eggi2.ogg"));
    std::vector<int16_t> t(size_t(sample->length) * 2);
    std::memcpy(t.data(), sample->samples, t.size() * 2);
    return t;
  }();
  return track;
}

// Checks that the WAV holds the looping track from frame `first` on, and how many frames.
void ExpectTrackInWav(const fs::path& wav, int64_t first, int64_t frames) {
  const auto bytes = ReadFile(wav);
  ASSERT_EQ(bytes.size(), 44 + size_t(frames) * 4);
  const auto& track = Track();
  const int64_t length = int64_t(track.size() / 2);
  int64_t differing = 0;
  for (int64_t i = 0; i < frames * 2; ++i) {
    const int16_t got = int16_t(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
    const int64_t at = ((first + i / 2) % length) * 2 + i % 2;
    if (got != track[size_t(at)]) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

Picture ReadPng(const fs::path& path) {
  const auto bytes = ReadFile(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) p = {};
  return p;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr size_t kY4mFrameBytes = 6 + 800 * 600 * 3 / 2;
const std::string kY4mHeader = "YUV4MPEG2 W800 H600 F60:1 Ip A1:1 C420jpeg XCOLORRANGE=FULL\n";
}  // namespace

TEST(CaptureTool, TheSameCaptureTwiceIsByteIdentical) {
  const ScratchDir a, b;
  for (const ScratchDir* d : {&a, &b}) {
    const ToolRun run = RunCaptureTool({"--from", "679", "--frames", "3", "--out", *d / "png", "--audio", *d / "a.wav",
                                        "--trace", *d / "t.csv", "--video", *d / "v.y4m"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  EXPECT_EQ(FilesIn(a.Path() / "png"), (std::vector<std::string>{"frame-000679.png", "frame-000680.png", "frame-000681.png"}));
  for (const char* name : {"png/frame-000679.png", "png/frame-000680.png", "png/frame-000681.png", "a.wav", "t.csv", "v.y4m"}) {
    SCOPED_TRACE(name);
    const auto first = ReadFile(a.Path() / name);
    EXPECT_GT(first.size(), 40u);
    EXPECT_EQ(first, ReadFile(b.Path() / name));
  }
  const auto video = ReadFile(a.Path() / "v.y4m");
  EXPECT_EQ(video.size(), kY4mHeader.size() + 3 * kY4mFrameBytes);
  EXPECT_EQ(std::string(video.begin(), video.begin() + kY4mHeader.size()), kY4mHeader);
}

TEST(CaptureTool, AFrameIsWhatTheHarnessRendersForItWithEitherDriver) {
  constexpr int64_t kFrame = 760;  // the logo, the scroller, scene 0 fading in, stars
  struct Case {
    std::vector<std::string> renderer;  // arguments; none: the default, the CPU driver
    Render2DChoice harness;
  };
  for (const Case& c : {Case{{}, Render2DChoice::Cpu}, Case{{"--renderer", "gl"}, Render2DChoice::OpenGL}}) {
    const ScratchDir d;
    // The capture draws from two frames before on; the harness switches to drawing for the frame.
    std::vector<std::string> args = {"--from", std::to_string(kFrame - 2), "--frames", "3", "--out", d / "png",
                                     "--video", d / "v.y4m"};
    args.insert(args.end(), c.renderer.begin(), c.renderer.end());
    const ToolRun run = RunCaptureTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    OffscreenIntroOptions options;
    options.firstFrameMillis = kFirstFrameMillis;
    options.drawWith = c.harness;
    OffscreenIntro intro(options);
    const Picture expected = intro.Render(kFrame);
    ASSERT_FALSE(expected.Empty());
    // The PNG by its decoded pixels (its bytes follow the encoder's settings), the video by its bytes.
    const Picture got = ReadPng(d.Path() / "png" / "frame-000760.png");
    ASSERT_EQ(got.width, 800);
    ASSERT_EQ(got.height, 600);
    int64_t differing = 0;
    for (size_t i = 0; i < got.rgba.size(); ++i)
      if (i % 4 != 3 && got.rgba[i] != expected.rgba[i]) ++differing;
    EXPECT_EQ(differing, 0) << (c.renderer.empty() ? "cpu" : "gl");

    // The video's third frame is the same picture.
    const auto video = ReadFile(d.Path() / "v.y4m");
    ASSERT_EQ(video.size(), kY4mHeader.size() + 3 * kY4mFrameBytes);
    const auto third = video.begin() + ptrdiff_t(kY4mHeader.size() + 2 * kY4mFrameBytes);
    EXPECT_EQ(std::string(third, third + 6), "FRAME\n");
    EXPECT_TRUE(std::equal(third + 6, video.end(), ToYuv420(expected).begin()));
  }
}

TEST(CaptureTool, TheTraceAndSoundOfAWholeRunFollowTheTimeline) {
  const ScratchDir d;
  const ToolRun run = RunCaptureTool({"--no-pictures", "--trace", d / "t.csv", "--audio", d / "a.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto trace = ReadTrace(d.Path() / "t.csv");
  ASSERT_FALSE(trace.empty());

  // Frames counted from 1, one line each; the clock starts where it was asked to and moves
  // 16, 17, 17 ms a frame.
  for (size_t i = 0; i < trace.size(); ++i) {
    ASSERT_EQ(trace[i].frame, int64_t(i) + 1);
    ASSERT_EQ(trace[i].clock, kFirstFrameMillis + MillisBefore(trace[i].frame)) << "frame " << trace[i].frame;
    ASSERT_EQ(trace[i].exitRequested, 0);
  }
  const auto first = [&](auto holds) {
    const auto it = std::find_if(trace.begin(), trace.end(), holds);
    return it == trace.end() ? -1 : it->frame;
  };
  EXPECT_EQ(first([](const TraceLine& t) { return t.introPhase == 1; }), 400);
  EXPECT_EQ(first([](const TraceLine& t) { return t.introPhase == 2; }), 680);
  for (int k = 0; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const int64_t change = first([k](const TraceLine& t) { return t.sceneIndex == k; });
    EXPECT_EQ(change, kSceneChanges[size_t(k)]);
    // A scene's reveal begins, from full black, in the frame it begins.
    if (k > 0) {
      EXPECT_EQ(trace[size_t(change - 1)].fadeAlpha, 0.999f);
    }
  }
  EXPECT_EQ(kSceneChanges[2] - kSceneChanges[1] + 1, 2001);  // scene 1: reveal and cover

  // The default span ends 6 s into scene 5.
  EXPECT_EQ(trace.back().frame, kSceneChanges[5] + 359);

  // The sound is the track as the mixer plays it, looping, for exactly the span's time.
  ExpectTrackInWav(d.Path() / "a.wav", 0, AudioFrameAt(MillisBefore(trace.back().frame + 1)));
}

TEST(CaptureTool, EscapeCapturesTheWhiteFadeAndTheEnd) {
  const ScratchDir d;
  const ToolRun run = RunCaptureTool({"--escape-at", "1000", "--from", "990", "--every", "209", "--out", d / "png",
                                      "--trace", d / "t.csv", "--audio", d / "a.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("the intro ended in frame 1200 with exit code 0"), std::string::npos) << run.err;

  // The last frame presented is the 200th of the fade, almost white.
  EXPECT_EQ(FilesIn(d.Path() / "png"), (std::vector<std::string>{"frame-000990.png", "frame-001199.png"}));
  const Picture last = ReadPng(d.Path() / "png" / "frame-001199.png");
  ASSERT_FALSE(last.Empty());
  EXPECT_EQ(last.Count(0, 0, 800, 600, [](Rgba p) { return !IsBrighterThan(p, 253); }), 0);

  // The trace goes on to frame 1200, in which the program ended.
  const auto trace = ReadTrace(d.Path() / "t.csv");
  ASSERT_EQ(trace.size(), 211u);
  EXPECT_EQ(trace.front().frame, 990);
  EXPECT_EQ(trace[9].exitRequested, 0);
  EXPECT_EQ(trace[10].frame, 1000);
  EXPECT_EQ(trace[10].exitRequested, 1);
  EXPECT_EQ(trace[10].exitAlpha, 0.005f);
  EXPECT_EQ(trace.back().frame, 1200);
  EXPECT_GE(trace.back().exitAlpha, 1.0f);
  EXPECT_LT(trace[209].exitAlpha, 1.0f);

  // The sound of frames 990 to 1199, the time up to the end, from where the track was then.
  const int64_t from = AudioFrameAt(MillisBefore(990));
  ExpectTrackInWav(d.Path() / "a.wav", from, AudioFrameAt(MillisBefore(1200)) - from);
}

TEST(CaptureTool, PickedFramesAndScenesAreNamedByTheirFrame) {
  const ScratchDir d;
  const ToolRun run = RunCaptureTool({"--pick", "scene0,3", "--out", d / "png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const int64_t middle = (kSceneChanges[0] + kSceneChanges[1]) / 2;
  EXPECT_EQ(FilesIn(d.Path() / "png"),
            (std::vector<std::string>{"frame-000003.png", "frame-00" + std::to_string(middle) + ".png"}));

  // A scene that Escape keeps from showing is a mistake on the command line.
  const ToolRun early = RunCaptureTool({"--pick", "scene5", "--out", d / "more", "--escape-at", "100"});
  EXPECT_EQ(early.exitCode, 2);
  EXPECT_NE(early.err.find("ends before that scene"), std::string::npos) << early.err;
}

TEST(CaptureTool, MistakesExitWithTwoAndOutputFailuresWithOneLeavingNothing) {
  const ScratchDir d;
  std::ofstream(d / "plain") << "a regular file";
  const ToolRun usage = RunCaptureTool({"--frames", "x", "--trace", d / "t.csv"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.err.find("whole number"), std::string::npos) << usage.err;
  EXPECT_NE(usage.err.find("--help"), std::string::npos) << usage.err;

  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--trace", d / "t.csv", "--audio", "/dev/full"}, "No space left on device"},
      {{"--trace", d / "t.csv", "--video", "/dev/full"}, "No space left on device"},
      {{"--audio", d / "a.wav", "--trace", d / "plain/t.csv"}, "Not a directory"},
      {{"--trace", d / "t.csv", "--out", d / "plain/png"}, "plain/png"},
      // A video's helper files are named after the video.
      {{"--trace", d / "t.csv", "--video", d / "plain/v.mp4"}, "cannot write " + (d / "plain/v.mp4") + " (its helper file "},
      {{"--trace", d / "t.csv", "--escape-at", "10", "--from", "500"}, "ended in frame 210, before frame 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    auto args = c.args;
    args.insert(args.end(), {"--frames", "2"});
    const ToolRun run = RunCaptureTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(FilesIn(d.Path()), (std::vector<std::string>{"plain"}));
  }
}

TEST(CaptureTool, AFrameThatCannotBeWrittenEndsTheCaptureLeavingNoVideo) {
  // The frames are encoded and written on other threads while the next ones are drawn; a
  // failure there still ends the run, with its reason, and removes the unfinished outputs.
  const ScratchDir d;
  fs::create_directories(d.Path() / "png" / "frame-000003.png");
  const ToolRun run = RunCaptureTool({"--frames", "6", "--out", d / "png", "--video", d / "v.y4m"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("frame-000003.png: it is a directory"), std::string::npos) << run.err;
  EXPECT_EQ(FilesIn(d.Path()), (std::vector<std::string>{"png"}));
  // The frames are written in order: those before it are complete files, none after it is written.
  EXPECT_EQ(FilesIn(d.Path() / "png"),
            (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));
  for (const char* name : {"frame-000001.png", "frame-000002.png"}) EXPECT_EQ(ReadPng(d.Path() / "png" / name).width, 800) << name;
}

TEST(SceneFrames, MiddleOfEachSceneAndScene5AfterItsLandscapeCameIn) {
  const std::array<int64_t, 6> starts = {680, 5492, 7492, 12603, 16304, 21704};
  EXPECT_EQ(SceneFrame(starts, 0), (680 + 5492) / 2);
  EXPECT_EQ(SceneFrame(starts, 4), (16304 + 21704) / 2);
  EXPECT_EQ(SceneFrame(starts, 5), 21704 + 1200);
  const std::array<int64_t, 6> cut = {680, 5492, -1, -1, -1, -1};
  EXPECT_EQ(SceneFrame(cut, 0), (680 + 5492) / 2);
  EXPECT_EQ(SceneFrame(cut, 1), -1);  // its end is never reached
  EXPECT_EQ(SceneFrame(cut, 5), -1);
}
