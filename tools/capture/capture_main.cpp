// intro-capture: the intro rendered frame by frame offscreen, at a virtual 60 Hz clock, to PNG
// frames or video, with its sound as WAV and its state as a CSV trace. `--help` lists the options.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/output_file.h"

namespace {
volatile std::sig_atomic_t stopSignal = 0;
void OnCaptureStop(int signal) { stopSignal = signal; }
}  // namespace

int main(int argc, char** argv) {
  CaptureOptions options;
  try {
    options = ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "intro-capture: %s (intro-capture --help lists the options)\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(kCaptureUsage, stdout);
    return 0;
  }
  // Stopped by Ctrl-C or a signal, the capture removes what it had not finished.
  std::signal(SIGINT, OnCaptureStop);
  std::signal(SIGTERM, OnCaptureStop);

  Progress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  try {
    const CaptureResult result = RunCapture(options, progress, [] { return stopSignal != 0; });
    // Standard output stays clean: the video may be going there (--video /dev/stdout).
    std::string wrote;
    for (const auto& item : result.written) wrote += (wrote.empty() ? "" : ", ") + item;
    if (!wrote.empty()) std::fprintf(stderr, "intro-capture: wrote %s\n", wrote.c_str());
    std::string summary = "intro-capture: " + DescribeThroughput(result);
    if (result.endedInFrame)
      summary += "; the intro ended in frame " + std::to_string(result.endedInFrame) + " with exit code " +
                 std::to_string(result.exitCode);
    std::fprintf(stderr, "%s\n", summary.c_str());
    return 0;
  } catch (const UsageError& e) {
    progress.Done();
    std::fprintf(stderr, "intro-capture: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    progress.Done();
    std::fprintf(stderr, "intro-capture: %s\n", e.what());
    return stopSignal ? 128 + stopSignal : 1;
  }
}
