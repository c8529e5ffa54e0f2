/*
 * Mixes on request: the vector form allocates two samples a frame, none for a negative count, and
 * fills them through the pointer form.
 */
#include "sound/output/capture/capture_audio_output.h"

std::shared_ptr<CaptureAudioOutput> CaptureAudioOutput::Open() { return std::make_shared<CaptureAudioOutput>(); }

CaptureAudioOutput::~CaptureAudioOutput() { Release(); }

std::vector<int16_t> CaptureAudioOutput::Mix(int32_t frames) {
  std::vector<int16_t> out(frames > 0 ? static_cast<size_t>(frames) * 2 : 0);
  Mix(out.data(), frames);
  return out;
}

void CaptureAudioOutput::Mix(int16_t* out, int32_t frames) {
  Guard guard(*this);
  MixLocked(out, frames);
}
