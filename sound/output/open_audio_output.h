#pragma once
// Which output the mixer driver opens: the real device by default (in a browser page the page's
// worklet, or SDL's device where it has none; elsewhere SDL's device), or, once
// UseCaptureAudioOutput() was called, an in-memory capture output (tests, the capture tool).
#include <memory>

#include "sound/output/audio_output.h"

// A process-wide setting read whenever an output is opened.
void UseCaptureAudioOutput(bool capture = true);
bool UsingCaptureAudioOutput();

// Null when no device opens.
std::shared_ptr<AudioOutput> OpenAudioOutput();
