#pragma once
// Internals shared by the output and its buffers: the audio data that duplicates share.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sound/output/output_format.h"
#include "support/big_buffer.h"

struct OutputBufferData {
  PcmFormat format;
  int32_t flags = 0;
  int32_t frameBytes = 0;
  int32_t frames = 0;
  BigBuffer bytes;  // frames x frameBytes of them
  size_t size = 0;
  bool locked = false;
};
