#pragma once
// The Ogg Vorbis loader: decodes a whole track, in one pass, straight into a Mono16LE or
// Stereo16LE sample. Files of more than two channels are refused (null).
#include "sound/sample_loader.h"

class TAudioSampleLoaderOGG : public TAudioSampleLoader {
 public:
  std::shared_ptr<TAudioSample> LoadAudioSample(TStream& stream) override;
};

// Creates the one Ogg loader of the process (once; later calls do nothing).
void StartOggLoader();
