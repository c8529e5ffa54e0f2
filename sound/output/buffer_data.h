#pragma once
// Internals shared by the output and its buffers: the audio data that duplicates share.
#include <cstdint>
#include <vector>

#include "sound/output/output_buffer.h"

struct TOutputBuffer::Data {
  TPcmFormat format;
  int32_t flags = 0;
  int32_t frameBytes = 0;
  int32_t frames = 0;
  std::vector<uint8_t> bytes;
  bool locked = false;
};

struct TOutputBuffer::Key {
 private:
  Key() = default;
  friend class TAudioOutput;
  friend class TOutputBuffer;
};
