#pragma once
// What the mixer output and its buffers are described by: the PCM format of a buffer, the flags it
// was made with, and the result codes of their operations.
#include <cstdint>

struct PcmFormat {
  int32_t channels = 2;        // 1 or 2, interleaved left first
  int32_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed, little-endian)
  int32_t hertz = 44100;       // frames per second
};

// What a buffer was made for; an operation whose control the buffer lacks is refused.
enum OutputBufferFlags : int32_t {
  OutputStatic = 0x1,         // filled once, played whole
  OutputCtrlFrequency = 0x2,
  OutputCtrlPan = 0x4,
  OutputCtrlVolume = 0x8,
  OutputSoftware = 0x10,      // always mixed in software (every buffer of this mixer is)
};

enum OutputResult : int32_t {
  OutputOk = 0,
  OutputInvalidParam = 1,
  OutputAlreadyLocked = 2,
  OutputNotLocked = 3,
  OutputReleased = 4,
  OutputControlUnavailable = 5,
};
