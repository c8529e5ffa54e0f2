/*
 * Decides which frames are pictured: those in the picked set when it has entries, otherwise, if
 * the options ask for pictures, a fixed step through the span.
 */
#include "tools/capture/picture_choice.h"

PictureChoice::PictureChoice(const CaptureOptions& o, std::set<int64_t> picks)
    : picks_(std::move(picks)), span_(o.Pictures() && picks_.empty()), from_(o.from), every_(o.every) {}

bool PictureChoice::Wanted(int64_t frame, std::optional<int64_t> spanEnd) const {
  if (!span_) return picks_.contains(frame);
  return frame >= from_ && (!spanEnd || frame <= *spanEnd) && (frame - from_) % every_ == 0;
}

std::optional<int64_t> PictureChoice::Next(int64_t frame, std::optional<int64_t> spanEnd) const {
  if (!span_) {
    const auto it = picks_.upper_bound(frame);
    return it == picks_.end() ? std::nullopt : std::optional<int64_t>(*it);
  }
  // From 10 by 5, frame 17 gives 10 + (7 / 5 + 1) * 5 = 20; frame 15 also gives 20, since the
  // result must lie after `frame`.
  const int64_t next = frame < from_ ? from_ : from_ + ((frame - from_) / every_ + 1) * every_;
  if (spanEnd && next > *spanEnd) return std::nullopt;
  return next;
}

std::optional<int64_t> PictureChoice::LastPick() const {
  return picks_.empty() ? std::nullopt : std::optional<int64_t>(*picks_.rbegin());
}
