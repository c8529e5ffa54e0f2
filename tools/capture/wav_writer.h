#pragma once
// A WAV file of 16-bit stereo PCM at 44 100 Hz, written as the frames come. The sizes in the
// header are filled in by Finish(); where the file cannot be gone back in (a device, a pipe) the
// sound is kept in memory and written whole by Finish().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/capture/output_file.h"

class WavWriter {
 public:
  static constexpr int32_t kHertz = 44100;

  // `helps`: the output this WAV is a helper of, named first in failures (see OutputFile).
  explicit WavWriter(const std::string& path, const std::string& helps = {});
  // `frames` stereo frames, left first.
  void Append(const int16_t* samples, int64_t frames);
  int64_t Frames() const { return frames_; }
  // Writes the header and closes the file; Publish() puts it under its name.
  void Finish();
  void Publish() { file_.Publish(); }
  const std::string& WritingPath() const { return file_.WritingPath(); }

 private:
  OutputFile file_;
  std::vector<uint8_t> held_;  // for files that cannot be gone back in
  int64_t frames_ = 0;

  std::vector<uint8_t> Header() const;
};
