/*
 * Produces a shareable video in two ffmpeg runs. The constructor starts the first, which encodes
 * the frames from Write() while the caller fills a separate sound file; Finish() ends both and
 * starts the second, which joins them, and Publish() gives the result its final name. Publish()
 * calls Finish() itself, so a caller may go straight to it.
 */
#include "tools/capture/ffmpeg_video.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/capture/output_file.h"

bool IsEncodedVideoName(const std::string& path) {
  // The length test rejects a bare ".mp4", which is an extension with no name; matching is
  // case-sensitive, so "a.MP4" is not accepted.
  return path.size() > 4 && (path.ends_with(".mp4") || path.ends_with(".mkv"));
}

FfmpegVideo::FfmpegVideo(const std::string& path, const VideoEncoding& encoding, int width, int height,
                         int rateNumerator, int rateDenominator)
    : path_(path),
      log_(path + ".log"),
      pictures_(path + ".pictures.part"),
      writing_(path + ".part"),
      width_(width),
      height_(height),
      mp4_(path.ends_with(".mp4")) {
  // A fresh log for this file; each ffmpeg run appends to it.
  WriteWholeFile(log_, "", 0, path_);
  sound_ = std::make_unique<WavWriter>(path + ".sound.wav", path_);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = std::to_string(rateNumerator) + "/" + std::to_string(rateDenominator);
  // The frames as drawn, RGBA, converted once to limited-range BT.601 4:2:0, and tagged so.
  encoder_ = std::make_unique<FfmpegProcess>(
      std::vector<std::string>{"-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate", rate,
                               "-i", "pipe:0", "-an",
                               "-vf", "scale=out_color_matrix=bt601:out_range=tv:flags=bicubic+accurate_rnd",
                               "-pix_fmt", "yuv420p", "-color_range", "tv", "-colorspace", "smpte170m",
                               "-color_primaries", "smpte170m", "-color_trc", "smpte170m",
                               "-c:v", "libx264", "-preset", encoding.preset, "-crf", std::to_string(encoding.crf),
                               "-f", "nut", pictures_},
      log_, true, path_);
}

FfmpegVideo::~FfmpegVideo() {
  // ffmpeg is stopped before the unlink, since a run still starting up could create the file again
  // afterwards.
  encoder_.reset();
  sound_.reset();
  ::unlink(pictures_.c_str());
  if (!published_) ::unlink(writing_.c_str());
}

void FfmpegVideo::Write(RgbaView picture) {
  // Raw video carries no frame boundaries: ffmpeg cuts the pipe every width x height x 4 bytes, so
  // one frame of another size would shift the ones after it.
  if (picture.width != width_ || picture.height != height_ || !picture.rgba)
    throw CaptureError("cannot write " + path_ + ": a frame does not have the video's size");
  encoder_->Write(picture.rgba, picture.Bytes());
}

void FfmpegVideo::Finish() {
  if (finished_) return;
  encoder_->Finish();
  sound_->Finish();
  std::vector<std::string> args = {"-i", pictures_, "-i", sound_->WritingPath(), "-map", "0:v:0", "-map", "1:a:0",
                                   "-c:v", "copy"};
  // The container is named with -f because the ".part" ending tells ffmpeg nothing about it.
  if (mp4_)
    args.insert(args.end(), {"-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart", "-f", "mp4", writing_});
  else
    args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k", "-cues_to_front", "1", "-f", "matroska", writing_});
  FfmpegProcess(std::move(args), log_, false, path_).Finish();
  finished_ = true;
}

void FfmpegVideo::Publish() {
  Finish();
  if (published_) return;
  if (std::rename(writing_.c_str(), path_.c_str()) != 0)
    throw CaptureError("cannot write " + path_ + ": " + std::strerror(errno));
  published_ = true;
}
