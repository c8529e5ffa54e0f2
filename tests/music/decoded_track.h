#pragma once
// The committed music asset, read back with libvorbisfile as 16-bit interleaved stereo.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedTrack {
  int channels = 0;
  long hertz = 0;
  int64_t frames = 0;  // what the stream reports
  long nominalBitrate = 0;
  long averageBitrate = 0;
  int streams = 0;
  std::vector<int16_t> samples;  // interleaved, as decoded
};

// Decodes the whole file; fails the calling test (ADD_FAILURE) and returns what it has on error.
DecodedTrack DecodeTrack(const std::string& path);

inline const std::string kCommittedTrack = INTRO_SOURCE_DIR "/assets/eggi2.ogg";
