#pragma once
// Sample formats: interleaved PCM of one or two channels, left first; a frame is one sample of
// every channel. Code 0 means no format.
#include <array>
#include <cstdint>

enum SampleFormat : int32_t {
  Mono8 = 1,       // unsigned 8-bit, 128 is silence
  Mono16LE = 2,    // signed 16-bit, low byte first
  Mono16BE = 3,    // signed 16-bit, high byte first
  Stereo8 = 4,     // left, right, unsigned 8-bit each
  Stereo16LE = 5,  // left, right, signed 16-bit, low byte first
  Stereo16BE = 6,  // left, right, signed 16-bit, high byte first
};

// Indexed by the format code.
inline constexpr std::array<int32_t, 7> BytesPerSampleFrame{0, 1, 2, 2, 2, 4, 4};
inline constexpr std::array<int32_t, 7> ChannelsOfFormat{0, 1, 1, 1, 2, 2, 2};

inline bool IsSampleFormat(int32_t format) { return format >= Mono8 && format <= Stereo16BE; }
// The tables read safely: an unknown code has no bytes and no channels.
inline int32_t FrameBytesOf(int32_t format) { return IsSampleFormat(format) ? BytesPerSampleFrame[format] : 0; }
inline int32_t ChannelsOf(int32_t format) { return IsSampleFormat(format) ? ChannelsOfFormat[format] : 0; }
