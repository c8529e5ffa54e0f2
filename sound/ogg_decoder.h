#pragma once
// The small decoding layer over the vorbisfile interface: a decoder reads an Ogg Vorbis stream
// through four callbacks whose data source is the stream, and decodes into 16-bit signed
// little-endian interleaved PCM.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "assets/stream.h"

// What the callbacks receive as their data source. A failure raised by the stream inside a
// callback is kept here (it must not unwind through the C decoder) and raised again by the
// decoder call that ran the callback.
struct OggSource {
  TStream* stream = nullptr;
  std::exception_ptr failure;
};

// Read: bytes read / element size. Seek: origin 0 start, 1 current, 2 end, low 32 bits of the
// offset; 0 when the position reached is not negative, else -1. Close: nothing (the loader chain
// closes the stream). Tell: the stream's position.
size_t OggReadCallback(void* dst, size_t size, size_t count, void* source);
int OggSeekCallback(void* source, int64_t offset, int origin);
int OggCloseCallback(void* source);
long OggTellCallback(void* source);

using OggReadFunc = decltype(&OggReadCallback);
using OggSeekFunc = decltype(&OggSeekCallback);
using OggCloseFunc = decltype(&OggCloseCallback);
using OggTellFunc = decltype(&OggTellCallback);

// One decoding state, alive inside one load; destroying it releases the vorbisfile state.
class OggDecoder {
 public:
  OggDecoder();
  ~OggDecoder();
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  struct State;
  std::unique_ptr<State> _state;
};
using OggDecoderPtr = std::unique_ptr<OggDecoder>;

// Null when the stream is not Ogg Vorbis (or its headers are damaged). Sets `frames` to -1 first;
// on success `frames` is the PCM length of the first logical bitstream (-1 when it is unknown or
// does not fit 32 bits), `channels` and `hertz` those of the current link.
OggDecoderPtr OpenOggDecoder(TStream& stream, OggReadFunc read, OggSeekFunc seek, OggCloseFunc close,
                             OggTellFunc tell, int32_t& frames, int32_t& channels, int32_t& hertz);

// Decodes `bytes` bytes into `buffer`: 0 when done, -2 (-1) when decoding failed in the first
// (a later) logical bitstream. Should the data end early, the rest of the buffer is zero-filled,
// which is silence, and the decode counts as done. With a null `buffer` it releases the decoder
// and returns the result of that release.
int32_t ReadOggPcm(OggDecoderPtr& decoder, void* buffer, int32_t bytes);

// ReadOggPcm for a part of a track: also tells whether the data ended before `bytes` bytes were
// decoded (the rest is then zero-filled), and ends the decode with -1 as soon as `stop` is set.
int32_t ReadOggPcmPart(OggDecoderPtr& decoder, void* buffer, int32_t bytes, bool& endedEarly,
                       const std::atomic<bool>* stop = nullptr);

// The frame the next read decodes, counted from the first frame of the stream; -1 on failure.
int64_t TellOggPcm(OggDecoderPtr& decoder);
// Positions the decoder at `frame` exactly: what it decodes from there is what a straight decode
// gives from that frame on. False when the stream cannot be positioned there.
bool SeekOggPcm(OggDecoderPtr& decoder, int64_t frame);
