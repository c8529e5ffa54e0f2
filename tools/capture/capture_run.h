#pragma once
// One capture: the intro run offscreen from start-up, with the chosen frames drawn with OpenGL
// and written as PNG or video, the mixer's sound of the span written as WAV and the state of
// every frame of the span as the trace. The intro runs unchanged; only its platform (virtual
// clock, offscreen framebuffer, scripted Escape) and its audio output (mixed into memory) differ.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/progress.h"

struct CaptureResult {
  int64_t firstFrame = 0, lastFrame = 0;  // the frames measured: the span's that ran, or all for picks (0, 0: none)
  int64_t pictures = 0;
  int64_t audioFrames = 0;                // 44 100 Hz frames written
  int64_t endedInFrame = 0;               // the frame in which the intro ended, 0 when it did not
  int exitCode = 0;
  double seconds = 0;                     // wall-clock time of the span's frames, writing included
  double introSeconds = 0;                // ... of running and drawing them alone
  std::vector<std::string> written;       // what was written, one line each
};

// Throws CaptureError (an output failed; nothing incomplete is left under an output's name),
// UsageError (a picked frame is never reached) or std::runtime_error. `stop` is asked between
// frames; when it says yes the capture fails as interrupted.
CaptureResult RunCapture(const CaptureOptions& options, Progress& progress, const std::function<bool()>& stop);

// "1200 frames in 3.41 s, 351.9 frames/s (5.87x real time); the intro alone 2.80 s, 428.6 frames/s"
std::string DescribeThroughput(const CaptureResult& result);
