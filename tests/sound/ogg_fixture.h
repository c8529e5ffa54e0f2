#pragma once
// Ogg Vorbis files made by the tests, and a plain vorbisfile decode to compare against.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "assets/stream.h"

struct OggRecipe {
  int channels = 2;
  int hertz = 44100;
  int frames = 4410;
  // Added to the granule position of the last packet: the file then promises more frames than
  // its data holds.
  int64_t extraFrames = 0;
};

// A tone per channel (different pitch on each), encoded at a fixed serial number.
std::vector<uint8_t> EncodeOgg(const OggRecipe& recipe);

// Every byte vorbisfile decodes from `file`, 16-bit signed little-endian interleaved.
std::vector<uint8_t> DecodeWithVorbisfile(const std::vector<uint8_t>& file);

// The files the tests share, encoded once per process.
const std::vector<uint8_t>& StereoOgg();  // 2 channels, 44 100 Hz, 4410 frames
const std::vector<uint8_t>& MonoOgg();    // 1 channel, 22 050 Hz, 2205 frames

// A one-pixel PNG file.
std::vector<uint8_t> TinyPng();

// A read-only stream over the bytes of `file` (which must outlive it).
std::shared_ptr<TStream> StreamOver(const std::vector<uint8_t>& file);

// A stream over `bytes` (which must outlive it) that raises Failure("the medium broke") when a
// read reaches into the `brokenBytes` from `breakAt` on, as a broken medium would: from that point
// to the end, or only in one stretch, so that what lies beyond stays readable.
template <class Failure>
class BreakingStream : public TStream {
 public:
  BreakingStream(const std::vector<uint8_t>& bytes, int32_t breakAt, int64_t brokenBytes = INT64_MAX / 2)
      : _bytes(bytes), _breakAt(breakAt), _brokenBytes(brokenBytes) {}
  int32_t Pos() override { return _pos; }
  int32_t Size() override { return static_cast<int32_t>(_bytes.size()); }
  int32_t Seek(int32_t pos) override { return _pos = std::clamp(pos, 0, Size()); }
  int32_t Read(void* buf, int32_t count) override {
    count = std::min(count, Size() - _pos);
    if (_pos + count > _breakAt && _pos < _breakAt + _brokenBytes) throw Failure("the medium broke");
    std::memcpy(buf, _bytes.data() + _pos, static_cast<size_t>(count));
    _pos += count;
    return count;
  }
  int32_t Write(const void*, int32_t) override { return 0; }

 private:
  const std::vector<uint8_t>& _bytes;
  int32_t _breakAt;
  int64_t _brokenBytes;
  int32_t _pos = 0;
};
