#pragma once
// The sound of a span of virtual time, into WAV files: the mixer's frames from the span's first
// millisecond up to its end, counted from the moment the music started (the clock in frame 1).
// Millisecond t of the run is mixer frame t * 44100 / 1000, so the frames of consecutive video
// frames join without a gap or an overlap.
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/capture/wav_writer.h"

class CaptureAudioOutput;

class AudioSpan {
 public:
  // The same sound goes to each of `wavs` (the --audio file, an encoded video's sound).
  explicit AudioSpan(std::vector<WavWriter*> wavs) : wavs_(std::move(wavs)) {}
  // The output the intro's sound plays on, once start-up has made it.
  void Listen(std::shared_ptr<CaptureAudioOutput> output) { output_ = std::move(output); }

  // The frame that ran over [startMillis, endMillis) of the run's time is in the span. The
  // mixer's frames before the span are pulled and dropped, as a device would have played them.
  void AddFrame(int64_t startMillis, int64_t endMillis);

 private:
  std::vector<WavWriter*> wavs_;
  std::shared_ptr<CaptureAudioOutput> output_;
  int64_t mixed_ = 0;
  std::vector<int16_t> buffer_;

  void Pull(int64_t frames, bool keep);
};
