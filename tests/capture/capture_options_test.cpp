// The command line of intro-capture: what it accepts and the mistakes it refuses before running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/capture_options.h"

namespace {
using Args = std::vector<std::string>;
}

TEST(CaptureOptions, ReadsTheSpanOutputsAndRun) {
  // The arguments come without a program name. The "-5" also shows that a value may start with a
  // dash without being taken for an option.
  const auto o = ParseCaptureOptions({"--from", "990", "--seconds", "2.5", "--every", "10", "--out", "dir", "--audio",
                                      "a.wav", "--trace", "t.csv", "--video", "v.y4m", "--boot-millis", "-5",
                                      "--escape-at", "1000"});
  EXPECT_EQ(o.from, 990);
  EXPECT_EQ(o.frames, 150);  // 2.5 s at 60 frames a second
  EXPECT_EQ(o.every, 10);
  EXPECT_EQ(o.outDir, "dir");
  EXPECT_EQ(o.audio, "a.wav");
  EXPECT_EQ(o.trace, "t.csv");
  EXPECT_EQ(o.video, "v.y4m");
  // A .y4m file is written raw, so it does not count as encoded and takes neither --crf nor
  // --preset.
  EXPECT_FALSE(o.VideoIsEncoded());
  EXPECT_EQ(o.firstFrameMillis, -5);
  EXPECT_EQ(o.escapeAt, 1000);

  // One output is the least a run needs; everything else here is a default.
  const auto d = ParseCaptureOptions({"--trace", "t.csv"});
  EXPECT_EQ(d.from, 1);
  EXPECT_FALSE(d.frames);  // until 6 s into scene 5
  EXPECT_EQ(d.firstFrameMillis, 3'600'000);
  // Unset, as frames is above: both hold a value only when their option is given.
  EXPECT_FALSE(d.escapeAt);
  EXPECT_EQ(d.renderer, Render2DChoice::Cpu);
  EXPECT_EQ(ParseCaptureOptions({"--trace", "t", "--renderer", "gl"}).renderer, Render2DChoice::OpenGL);
  EXPECT_EQ(ParseCaptureOptions({"--trace", "t", "--renderer", "cpu"}).renderer, Render2DChoice::Cpu);

  // The empty item between the two commas is dropped, and the picks keep the order given: 7 stays
  // after scene5.
  const auto p = ParseCaptureOptions({"--pick", "200,,scene0,scene5,7", "--out", "dir"});
  EXPECT_EQ(p.picks, (Args{"200", "scene0", "scene5", "7"}));
  // Help is accepted alone, though a command line without an output is otherwise refused.
  EXPECT_TRUE(ParseCaptureOptions({"--help"}).help);

  // An encoded video, its quality and speed.
  const auto v = ParseCaptureOptions({"--video", "v.mkv", "--crf", "0", "--preset", "slow"});
  EXPECT_TRUE(v.VideoIsEncoded());
  // 0 is a real setting at the bottom of the range, and must not be mistaken for "not given".
  EXPECT_EQ(v.encoding.crf, 0);
  EXPECT_EQ(v.encoding.preset, "slow");
  EXPECT_TRUE(ParseCaptureOptions({"--video", "v.mp4"}).VideoIsEncoded());
  // Compared with a default-made VideoEncoding, so the default can change without touching this
  // test.
  EXPECT_EQ(ParseCaptureOptions({"--video", "v.mp4"}).encoding.crf, VideoEncoding().crf);
}

// Each row holds one mistake and a fragment of the message expected for it. Most carry "--trace t"
// merely to have an output, as "nothing to write" could otherwise hide the refusal meant. Some sit
// just past a limit: 2147483648 is one more than a signed 32-bit number holds, 52 is one above the
// highest --crf, and 0.001 s at 60 frames a second is 0.06 of a frame. A bare ".y4m" or ".wav" has
// the ending but no name before it.
TEST(CaptureOptions, RefusesMistakesWithAReason) {
  const struct {
    Args args;
    const char* says;
  } cases[] = {
      {{}, "nothing to write"},
      {{"--frames", "10"}, "nothing to write"},
      {{"--trace"}, "wants a value"},
      {{"--trace", "t", "--frobnicate"}, "unknown option"},
      {{"--trace", "t", "--renderer", "vulkan"}, "cpu or gl"},
      {{"--trace", "t", "--frames", "0"}, "between 1 and"},
      {{"--trace", "t", "--frames", "12x"}, "whole number"},
      {{"--trace", "t", "--frames", "99999999999999999999"}, "whole number"},
      {{"--trace", "t", "--from", "-3"}, "between 1 and"},
      {{"--trace", "t", "--every", "0"}, "between 1 and"},
      {{"--trace", "t", "--seconds", "nan"}, "wants a number"},
      {{"--trace", "t", "--seconds", "0"}, "above 0"},
      {{"--trace", "t", "--seconds", "0.001"}, "at least one frame"},
      {{"--trace", "t", "--frames", "5", "--seconds", "1"}, "not both"},
      {{"--trace", "t", "--trace", "u"}, "given twice"},
      {{"--trace", ""}, "wants a path"},
      {{"--boot-millis", "2147483648", "--trace", "t"}, "between"},
      {{"--out", "d", "--no-pictures"}, "--no-pictures cannot"},
      {{"--video", "v.y4m", "--no-pictures"}, "--no-pictures cannot"},
      {{"--pick", "5"}, "give --out"},
      {{"--pick", "scene6", "--out", "d"}, "whole number"},
      {{"--pick", "scene9", "--out", "d"}, "scene0 to scene5, not \"scene9\""},
      {{"--pick", "5,last", "--out", "d"}, "scene0 to scene5, not \"last\""},
      {{"--pick", "0", "--out", "d"}, "between 1 and"},
      {{"--pick", ",", "--out", "d"}, "list of frames"},
      {{"--pick", "5", "--out", "d", "--video", "v.y4m"}, "cannot go with --video"},
      {{"--pick", "5", "--out", "d", "--every", "2"}, "cannot go with --every"},
      {{"--video", "v.avi"}, ".y4m, .mp4 or .mkv"},
      {{"--video", ".y4m"}, ".y4m, .mp4 or .mkv"},
      {{"--video", "v.mp4", "--crf", "52"}, "between 0 and 51"},
      {{"--video", "v.mp4", "--preset", "quick"}, "one of the speeds"},
      {{"--video", "v.y4m", "--crf", "18"}, "set how --video FILE.mp4"},
      {{"--out", "d", "--preset", "fast"}, "set how --video FILE.mp4"},
      {{"--audio", "a.mp3"}, "ending in .wav, not \"a.mp3\""},
      {{"--audio", ".wav"}, "ending in .wav"},
      {{"--trace", "t", "--audio", "a.wav.part"}, "ending in .wav"},
  };
  for (const auto& c : cases) {
    // Names the failing row by its arguments; the row without any shows as an empty trace.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    try {
      ParseCaptureOptions(c.args);
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // Matching a fragment leaves the rest of the wording free to change. An exception of another
      // type is not caught here and fails the test.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}
