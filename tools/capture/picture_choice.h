#pragma once
// Which frames of a capture are pictured: every K-th frame of the span, or the picked frames.
#include <cstdint>
#include <optional>
#include <set>

#include "tools/capture/capture_options.h"

class PictureChoice {
 public:
  // `picks`: the picked frames, resolved to numbers; when there are none, the span's frames.
  PictureChoice(const CaptureOptions& o, std::set<int64_t> picks);

  // `spanEnd` is unknown until the run has found where scene 5 begins.
  bool Wanted(int64_t frame, std::optional<int64_t> spanEnd) const;
  // The next pictured frame after `frame`, if any is known.
  std::optional<int64_t> Next(int64_t frame, std::optional<int64_t> spanEnd) const;
  std::optional<int64_t> LastPick() const;
  // Whether the span's frames are pictured (rather than picked ones, or none).
  bool Span() const { return span_; }

 private:
  std::set<int64_t> picks_;
  bool span_;
  int64_t from_, every_;
};
