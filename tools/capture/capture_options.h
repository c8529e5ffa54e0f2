#pragma once
// The command line of intro-capture, read and checked before anything runs.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/render2d_module.h"

#include "tools/capture/ffmpeg_video.h"

// A bad command line; the text says what is wrong.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CaptureOptions {
  // The span: frames [from, from + frames - 1]; without a count, until 6 s into scene 5.
  int64_t from = 1;
  std::optional<int64_t> frames;
  int64_t every = 1;  // every K-th frame of the span is pictured

  std::string outDir;  // PNG frames
  std::string video;   // .y4m, or .mp4 / .mkv through ffmpeg
  std::string audio;   // .wav
  std::string trace;   // .csv
  bool noPictures = false;
  VideoEncoding encoding;  // for .mp4 and .mkv
  // Frames to picture instead of the span's: numbers, or "sceneN" for the middle of scene N.
  std::vector<std::string> picks;

  Render2DChoice renderer = Render2DChoice::Cpu;  // draws the pictures
  int32_t firstFrameMillis = 3'600'000;  // the clock in frame 1
  std::optional<int64_t> escapeAt;
  bool help = false;

  bool Pictures() const { return !outDir.empty() || !video.empty(); }
  bool VideoIsEncoded() const { return IsEncodedVideoName(video); }
};

extern const char* const kCaptureUsage;

// Throws UsageError. `args` excludes the program name.
CaptureOptions ParseCaptureOptions(const std::vector<std::string>& args);

// "sceneN" -> N (0 to 5), a frame number -> -1; anything else throws UsageError.
int ParsePickScene(const std::string& item, int64_t& frame);
