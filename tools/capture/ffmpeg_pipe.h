#pragma once
// Bytes piped into an `ffmpeg` process that encodes them into a file. ffmpeg writes to
// "<name>.part"; Close() ends the input and waits for ffmpeg, failing when ffmpeg did; Publish()
// renames the file. Destroyed before that, ffmpeg is stopped and the partial file removed.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tools/capture/output_file.h"

// Whether an executable `ffmpeg` is on PATH.
bool FfmpegInstalled();

class FfmpegPipe : public ByteSink {
 public:
  // `inputArguments` describe what is piped in (e.g. {"-f", "yuv4mpegpipe"}); `format` is the
  // container ffmpeg writes ("mp4").
  FfmpegPipe(const std::string& path, const std::vector<std::string>& inputArguments, const std::string& format);
  ~FfmpegPipe() override;
  FfmpegPipe(const FfmpegPipe&) = delete;
  FfmpegPipe& operator=(const FfmpegPipe&) = delete;

  void Write(const void* data, size_t bytes) override;
  void Close() override;
  void Publish() override;

 private:
  std::string path_, writing_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool closed_ = false, published_ = false;

  int Wait();
};
