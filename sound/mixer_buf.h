#pragma once
// One output buffer of a mixer sound: the sound's own buffer or one of its duplicates. A channel
// controls a TBuf only while its `_seq` equals the TBuf's; bumping `_seq` takes the buffer away
// from whichever channel held it. A TBuf neither paused nor playing is free for reuse.
#include <cstdint>
#include <memory>

#include "sound/output/output_buffer.h"

class TBuf {
 public:
  explicit TBuf(std::shared_ptr<OutputBuffer> buffer) : _buffer(std::move(buffer)) {}

  // 0 while paused, else whether the output buffer plays.
  int32_t Playing();
  // 1 while paused, else whether the output buffer plays.
  int32_t Active();
  // Lets the output buffer go; a channel still pointing here loses its claim.
  void Release();

  std::shared_ptr<TBuf> _succ;
  std::shared_ptr<OutputBuffer> _buffer;  // null once released
  int32_t _seq = 0;
  int32_t _paused = 0;
};
