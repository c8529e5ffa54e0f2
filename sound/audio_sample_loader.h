#pragma once
// What every audio sample loader does: read one kind of file into a sample. The loaders are
// asked in turn by the chain in sound/sample_loader.h.
#include <memory>

#include "assets/stream.h"
#include "sound/audio_sample.h"

class TAudioSampleLoader {
 public:
  virtual ~TAudioSampleLoader() = default;
  // The decoded sample, or null when the stream holds nothing this loader reads.
  virtual std::shared_ptr<TAudioSample> LoadAudioSample(TStream& stream) = 0;
};
