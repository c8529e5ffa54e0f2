#include "sound/output/open_audio_output.h"

#include "sound/output/capture/capture_audio_output.h"
#include "sound/output/sdl/sdl_audio_output.h"
#ifdef __EMSCRIPTEN__
#include "sound/output/web/web_audio_output.h"
#endif

namespace {
bool captureOutput = false;
}

void UseCaptureAudioOutput(bool capture) { captureOutput = capture; }
bool UsingCaptureAudioOutput() { return captureOutput; }

std::shared_ptr<AudioOutput> OpenAudioOutput() {
  if (captureOutput) return CaptureAudioOutput::Open();
#ifdef __EMSCRIPTEN__
  // In a page, a worklet first: SDL's device mixes on the page's thread under a lock the browser's
  // audio thread needs, and cuts the sound whenever they meet (web_audio_output.h). SDL's where the
  // page may have no worklet (served from an origin that is not secure).
  if (auto worklet = WebAudioOutput::Open()) return worklet;
#endif
  return SdlAudioOutput::Open();
}
