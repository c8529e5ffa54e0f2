#pragma once
// The Ogg Vorbis loader: decodes a whole track straight into a Mono16LE or Stereo16LE sample.
// Files of more than two channels are refused (null).
#include <cstdint>

#include "sound/audio_sample_loader.h"

class TAudioSampleLoaderOGG : public TAudioSampleLoader {
 public:
  // Where two cores or more exist, a track of a second and more is decoded in two halves at once
  // (DecodeOggSample with 2 parts).
  std::shared_ptr<TAudioSample> LoadAudioSample(TStream& stream) override;
};

// Decodes the Ogg Vorbis stream at the stream's position, in one pass (`parts` 1) or in two
// halves on two threads (`parts` 2): a second decoder is placed exactly at the middle frame and
// decodes the second half into the same sample while the first decodes the first. The sample is
// the same byte for byte either way; so are the failures (null, or the stream's own failure).
// A track of fewer than `minSplitFrames` frames is decoded in one pass: a second thread would
// cost more than it saves.
std::shared_ptr<TAudioSample> DecodeOggSample(TStream& stream, int32_t parts, int32_t minSplitFrames = 44100);

// Puts the Ogg loader in the list that LoadAudioSampleFromUrl (sound/sample_loader.h) asks;
// until then no sample loads. Later calls do nothing.
void StartOggLoader();
