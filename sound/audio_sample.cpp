/*
 * Makes audio samples that either own a buffer or point at the caller's memory, and converts runs
 * of frames between formats. Conversion copies when the formats match, takes one step when either
 * side is Stereo16BE, and otherwise goes through a temporary Stereo16BE buffer, so a format needs
 * just one reader and one writer. Lengths and counts are in frames; capacity is in bytes.
 */
#include "sound/audio_sample.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

std::shared_ptr<TAudioSample> TAudioSample::Create(int32_t length, int32_t hertz, int32_t format) {
  // capacity is a 32-bit count of bytes: a length that cannot be held is refused, never wrapped.
  const int64_t bytes = int64_t{length} * FrameBytesOf(format);
  // At 4 bytes a frame, 600,000,000 frames need 2,400,000,000 bytes, which is over 2,147,483,647
  // and throws.
  if (length < 0 || bytes > std::numeric_limits<int32_t>::max()) {
    throw std::length_error("Invalid audio sample length");
  }
  auto sample = std::make_shared<TAudioSample>();
  sample->_owned = AllocateBigBuffer(static_cast<size_t>(bytes), BigBufferPages::Huge);
  sample->samples = sample->_owned.get();
  sample->length = length;
  sample->hertz = hertz;
  sample->format = format;
  sample->capacity = static_cast<int32_t>(bytes);
  return sample;
}

std::shared_ptr<TAudioSample> TAudioSample::CreateStatic(uint8_t* samples, int32_t length, int32_t hertz,
                                                         int32_t format) {
  auto sample = std::make_shared<TAudioSample>();
  sample->samples = samples;
  sample->length = length;
  sample->hertz = hertz;
  sample->format = format;
  // Here -1 stands for memory the sample does not own; the caller must keep it alive while the
  // sample is used.
  sample->capacity = -1;
  return sample;
}

// Hands the buffer over and leaves the sample empty; length 0 keeps a later Copy or Convert from
// reading the null pointer. A sample that owns nothing returns null and stays as it was.
BigBuffer TAudioSample::TakeMemory() {
  if (!_owned) return nullptr;
  samples = nullptr;
  length = 0;
  capacity = -1;
  return std::move(_owned);
}

std::shared_ptr<TAudioSample> TAudioSample::Copy() {
  // Create sizes the buffer from length, not capacity, so copying a static sample gives one that
  // owns its memory.
  auto copy = Create(length, hertz, format);
  if (copy->capacity > 0) std::memcpy(copy->samples, samples, static_cast<size_t>(copy->capacity));
  return copy;
}

std::shared_ptr<TAudioSample> TAudioSample::Convert(int32_t toFormat) {
  auto converted = Create(length, hertz, toFormat);
  ConvertSampleRun(samples, format, converted->samples, toFormat, length);
  return converted;
}

namespace {

// Stereo16BE is the hub every conversion passes through: 4 bytes a frame, left then right.
void Put16BE(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>((v >> 8) & 0xFF);
  p[1] = static_cast<uint8_t>(v & 0xFF);
}
// The cast to int16_t restores the sign: bytes 0xFF, 0xFE form 65534, which reads as -2.
int32_t Get16BE(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1])); }
int32_t Get16LE(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>((p[1] << 8) | p[0])); }
void Put16LE(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// High byte v - 128, low byte v: 255 -> 0x7FFF, 128 -> 0x0080, 0 -> 0x8000.
void Put8As16BE(uint8_t* p, uint8_t v) {
  p[0] = static_cast<uint8_t>(v - 128);
  p[1] = v;
}
// Maps -32768..32767 onto 0..255 and exactly undoes Put8As16BE, which stores 257 * v - 32768: 128
// is stored as 128, and (128 + 32768) / 257 is 128 again.
uint8_t To8(int32_t s) { return static_cast<uint8_t>((s + 32768) / 257); }

void IntoStereo16BE(const uint8_t* src, int32_t format, uint8_t* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i, dst += 4) {
    switch (format) {
      case Mono8:
        Put8As16BE(dst, src[i]);
        Put8As16BE(dst + 2, src[i]);
        break;
      case Mono16LE:
        Put16BE(dst, Get16LE(src + 2 * i));
        Put16BE(dst + 2, Get16LE(src + 2 * i));
        break;
      case Mono16BE:
        Put16BE(dst, Get16BE(src + 2 * i));
        Put16BE(dst + 2, Get16BE(src + 2 * i));
        break;
      case Stereo8:
        Put8As16BE(dst, src[2 * i]);
        Put8As16BE(dst + 2, src[2 * i + 1]);
        break;
      case Stereo16LE:
        Put16BE(dst, Get16LE(src + 4 * i));
        Put16BE(dst + 2, Get16LE(src + 4 * i + 2));
        break;
      default:
        break;
    }
  }
}

void FromStereo16BE(const uint8_t* src, uint8_t* dst, int32_t format, int32_t count) {
  for (int32_t i = 0; i < count; ++i, src += 4) {
    const int32_t left = Get16BE(src);
    const int32_t right = Get16BE(src + 2);
    // The sum is taken in 32 bits, so 32767 + 32767 does not overflow. Equal channels, as from a
    // mono source, average to themselves; -3 and 0 give -1.
    const int32_t mono = (left + right) / 2;  // integer division truncates toward zero
    switch (format) {
      case Mono8:
        dst[i] = To8(mono);
        break;
      case Mono16LE:
        Put16LE(dst + 2 * i, mono);
        break;
      case Mono16BE:
        Put16BE(dst + 2 * i, mono);
        break;
      case Stereo8:
        dst[2 * i] = To8(left);
        dst[2 * i + 1] = To8(right);
        break;
      case Stereo16LE:
        Put16LE(dst + 4 * i, left);
        Put16LE(dst + 4 * i + 2, right);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void ConvertSampleRun(const void* src, int32_t srcFormat, void* dst, int32_t dstFormat, int32_t count) {
  // Checked before the count, so a bad format throws even for an empty run, and before the format
  // indexes BytesPerSampleFrame.
  if (!IsSampleFormat(srcFormat) || !IsSampleFormat(dstFormat)) {
    throw std::runtime_error("Unimplemented sample format conversion");
  }
  if (count <= 0) return;
  const auto* in = static_cast<const uint8_t*>(src);
  auto* out = static_cast<uint8_t*>(dst);
  if (srcFormat == dstFormat) {
    // The two runs must not overlap, as memcpy requires.
    std::memcpy(out, in, static_cast<size_t>(count) * static_cast<size_t>(BytesPerSampleFrame[srcFormat]));
  } else if (srcFormat == Stereo16BE) {
    FromStereo16BE(in, out, dstFormat, count);
  } else if (dstFormat == Stereo16BE) {
    IntoStereo16BE(in, srcFormat, out, count);
  } else {
    std::vector<uint8_t> hub(static_cast<size_t>(count) * 4);
    IntoStereo16BE(in, srcFormat, hub.data(), count);
    FromStereo16BE(hub.data(), out, dstFormat, count);
  }
}
