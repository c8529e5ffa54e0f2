/*
 * Gathers CSV rows in a string and hands them to the file in batches; Finish must come last to
 * write the remainder.
 */
#include "tools/capture/trace_writer.h"

#include <charconv>

namespace {
void Append(std::string& out, float v) {
  char text[32];
  // to_chars adds no terminating zero, so its end pointer bounds the text.
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  out.append(text, end);
}
void Append(std::string& out, int64_t v) { out += std::to_string(v); }
}  // namespace

TraceWriter::TraceWriter(const std::string& path) : file_(path) { pending_ = kHeader; }

void TraceWriter::Add(int64_t frame, int32_t clock, const IntroState& s) {
  Append(pending_, frame);
  // Widening to int64_t selects the integer Append; an int32_t would be ambiguous between the two
  // overloads.
  for (const int64_t v : {int64_t(clock), int64_t(s.sceneIndex), int64_t(s.introPhase)}) {
    pending_ += ',';
    Append(pending_, v);
  }
  pending_ += ',';
  Append(pending_, s.fadeAlpha);
  for (const int64_t v : {int64_t(s.fadeState), int64_t(s.scrollStopped), int64_t(s.exitRequested)}) {
    pending_ += ',';
    Append(pending_, v);
  }
  pending_ += ',';
  Append(pending_, s.exitAlpha);
  pending_ += '\n';
  // Tested after a full row, so batches end on line boundaries.
  if (pending_.size() >= 1 << 16) {
    file_.Write(pending_.data(), pending_.size());
    pending_.clear();
  }
}

void TraceWriter::Finish() {
  file_.Write(pending_.data(), pending_.size());
  pending_.clear();
  file_.Close();
}
