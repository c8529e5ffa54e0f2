#include "sound/output/open_audio_output.h"

#include "sound/output/capture/capture_audio_output.h"
#include "sound/output/sdl/sdl_audio_output.h"

namespace {
bool captureOutput = false;
}

void UseCaptureAudioOutput(bool capture) { captureOutput = capture; }
bool UsingCaptureAudioOutput() { return captureOutput; }

std::shared_ptr<AudioOutput> OpenAudioOutput() {
  if (captureOutput) return CaptureAudioOutput::Open();
  return SdlAudioOutput::Open();
}
