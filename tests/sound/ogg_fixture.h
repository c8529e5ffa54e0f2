#pragma once
// Ogg Vorbis files made by the tests, and a plain vorbisfile decode to compare against.
#include <cstdint>
#include <functional>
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
