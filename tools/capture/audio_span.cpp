/*
 * Turns each video frame's time range into mixer frames and pulls them in chunks, with mixed_ as
 * the position that only moves forward.
 */
#include "tools/capture/audio_span.h"

#include <algorithm>

#include "sound/output/capture/capture_audio_output.h"

namespace {
constexpr int64_t kChunk = 1 << 16;
// Rounds down: at 44 100 Hz, 16 ms gives 705 and 33 ms gives 1455.
int64_t FrameAt(int64_t millis) { return millis * WavWriter::kHertz / 1000; }
}  // namespace

void AudioSpan::AddFrame(int64_t startMillis, int64_t endMillis) {
  const int64_t from = FrameAt(startMillis), to = FrameAt(endMillis);
  while (mixed_ < from) Pull(std::min(from - mixed_, kChunk), false);
  while (mixed_ < to) Pull(std::min(to - mixed_, kChunk), true);
}

void AudioSpan::Pull(int64_t frames, bool keep) {
  buffer_.resize(size_t(frames) * 2);
  output_->Mix(buffer_.data(), int32_t(frames));
  if (keep)
    for (WavWriter* wav : wavs_) wav->Append(buffer_.data(), frames);
  mixed_ += frames;
}
