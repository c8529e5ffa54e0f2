#pragma once
// A block of PCM in memory: `length` frames at `hertz` in a SampleFormat. A sample whose
// `capacity` is not negative owns its bytes; -1 marks memory that belongs to someone else.
#include <cstdint>
#include <memory>

#include "sound/sample_format.h"
#include "support/big_buffer.h"

class TAudioSample {
 public:
  virtual ~TAudioSample() = default;

  // A new sample with its own copy of the bytes.
  virtual std::shared_ptr<TAudioSample> Copy();
  // A new sample in `format`; raises "Unimplemented sample format conversion" for an unknown code.
  virtual std::shared_ptr<TAudioSample> Convert(int32_t format);

  // Owns length x bytes-per-frame bytes of uninitialised memory (an unknown format owns none),
  // in huge pages where the system has them: a decode writes all of it at once.
  static std::shared_ptr<TAudioSample> Create(int32_t length, int32_t hertz, int32_t format);
  // Over memory the caller keeps alive for the sample's lifetime.
  static std::shared_ptr<TAudioSample> CreateStatic(uint8_t* samples, int32_t length, int32_t hertz, int32_t format);

  // Hands the bytes this sample owns to a new owner, so that they need not be copied; the sample
  // is left empty (no samples, length 0, capacity -1). Null when it owns none.
  BigBuffer TakeMemory();

  uint8_t* samples = nullptr;
  int32_t length = 0;
  int32_t hertz = 0;
  int32_t format = 0;
  int32_t capacity = -1;

 private:
  BigBuffer _owned;
};

// Converts `count` frames between two formats, through Stereo16BE. 8-bit v becomes the 16-bit value
// with high byte v - 128 and low byte v; mono is copied to both channels; to mono the channels are
// averaged toward zero; to 8 bits, s becomes (s + 32768) / 257.
void ConvertSampleRun(const void* src, int32_t srcFormat, void* dst, int32_t dstFormat, int32_t count);
