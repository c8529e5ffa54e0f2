#pragma once
// An output without a device: frames are mixed into memory only when asked, never in real time.
// For tests and the capture tool; everything runs on the calling thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/output/audio_output.h"

class CaptureAudioOutput : public AudioOutput {
 public:
  static std::shared_ptr<CaptureAudioOutput> Open();
  ~CaptureAudioOutput() override;

  // The next `frames` frames of the mix, 44 100 Hz stereo interleaved, left first.
  std::vector<int16_t> Mix(int32_t frames);
  void Mix(int16_t* out, int32_t frames);

 protected:
  void Lock() override {}
  void Unlock() override {}
  void CloseDevice() override {}
};
