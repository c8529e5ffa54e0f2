/*
 * Asks the output for its status at each call instead of keeping a playing flag, so a sound that
 * reaches its end by itself is noticed; a failed query throws.
 */
#include "sound/mixer_buf.h"

#include <stdexcept>
#include <string>

namespace {
int32_t BufferPlaying(OutputBuffer* buffer) {
  if (!buffer) return 0;
  int32_t status = 0;
  if (const int32_t error = buffer->GetStatus(&status)) {
    throw std::runtime_error("Mixer failed (" + std::to_string(error & 0xFFFF) + ")");
  }
  return (status & OutputBuffer::kStatusPlaying) ? 1 : 0;
}
}  // namespace

int32_t TBuf::Playing() { return _paused ? 0 : BufferPlaying(_buffer.get()); }

int32_t TBuf::Active() { return _paused ? 1 : BufferPlaying(_buffer.get()); }

void TBuf::Release() {
  _buffer = nullptr;
  _paused = 0;
  ++_seq;
}
