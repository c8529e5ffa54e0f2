#pragma once
// The trace: a CSV line per frame with the intro's state at the end of that frame. Floats are
// written in the shortest form that reads back as the same 32-bit value.
#include <cstdint>
#include <string>

#include "intro/state.h"
#include "tools/capture/output_file.h"

class TraceWriter {
 public:
  static constexpr const char* kHeader =
      "frame,clock,sceneIndex,introPhase,fadeAlpha,fadeState,scrollStopped,exitRequested,exitAlpha\n";

  explicit TraceWriter(const std::string& path);
  // `clock`: the millisecond clock as the frame read it.
  void Add(int64_t frame, int32_t clock, const IntroState& state);
  // Closes the file; Publish() puts it under its name.
  void Finish();
  void Publish() { file_.Publish(); }

 private:
  OutputFile file_;
  std::string pending_;
};
