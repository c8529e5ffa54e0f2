#pragma once
// A video to share: the pictures encoded by ffmpeg as H.264 (limited-range 4:2:0, tagged BT.601)
// together with the span's sound, in an MP4 (AAC sound, its index at the front) or a Matroska
// file (Opus sound, its index at the front too). The pictures are piped to ffmpeg as RGBA as
// they come and encoded into "<name>.pictures.part"; the sound is kept, exact, in
// "<name>.sound.wav.part". Finish() then has ffmpeg put the two together into "<name>.part",
// Publish() renames that over the name. Both ffmpeg runs log to "<name>.log". Destroyed before
// Publish(), ffmpeg is stopped and every temporary file removed, so nothing incomplete is left.
#include <memory>
#include <string>

#include "runner/picture.h"
#include "tools/capture/ffmpeg_pipe.h"
#include "tools/capture/wav_writer.h"

struct VideoEncoding {
  int crf = 18;                   // x264's constant quality: 0 lossless, 51 worst
  std::string preset = "medium";  // x264's speed: ultrafast ... veryslow
};

// Whether `path` names a video ffmpeg encodes (.mp4 or .mkv) rather than raw .y4m.
bool IsEncodedVideoName(const std::string& path);

class FfmpegVideo {
 public:
  // Frames of width x height at rateNumerator / rateDenominator per second.
  FfmpegVideo(const std::string& path, const VideoEncoding& encoding, int width, int height, int rateNumerator,
              int rateDenominator);
  ~FfmpegVideo();
  FfmpegVideo(const FfmpegVideo&) = delete;
  FfmpegVideo& operator=(const FfmpegVideo&) = delete;

  void Write(RgbaView picture);
  // The sound of the span goes here, as it comes.
  WavWriter& Sound() { return *sound_; }
  // Encodes the sound and puts picture and sound together under the temporary name.
  void Finish();
  void Publish();
  const std::string& LogPath() const { return log_; }

 private:
  std::string path_, log_, pictures_, writing_;
  int width_, height_;
  bool mp4_;
  std::unique_ptr<FfmpegProcess> encoder_;
  std::unique_ptr<WavWriter> sound_;
  bool finished_ = false, published_ = false;
};
