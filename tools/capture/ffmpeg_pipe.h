#pragma once
// One run of the `ffmpeg` program, optionally fed through a pipe on its standard input. Its
// standard output and error go to a log file, never to the terminal. Finish() ends the input and
// waits for ffmpeg, failing with the last thing ffmpeg said when it failed. Destroyed before that,
// ffmpeg is stopped and waited for.
#include <sys/types.h>

#include <string>
#include <vector>

// Whether an executable `ffmpeg` is on PATH.
bool FfmpegInstalled();

class FfmpegProcess {
 public:
  // Runs `ffmpeg args...`, appending its output to `logPath`; `what` names the file it makes, for
  // the error texts. With `pipeInput`, Write() feeds its standard input.
  FfmpegProcess(std::vector<std::string> args, const std::string& logPath, bool pipeInput, std::string what);
  ~FfmpegProcess();
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  void Write(const void* data, size_t bytes);
  // Throws CaptureError: "cannot write NAME: ffmpeg failed: <the error it logged> (see LOG)".
  void Finish();

 private:
  std::string logPath_, what_;
  int fd_ = -1;
  pid_t child_ = -1;
  off_t logStart_ = 0;  // where this run's lines begin in the log

  int Wait();
  [[noreturn]] void Failed(const std::string& how) const;
};
