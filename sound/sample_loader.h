#pragma once
// The chain of audio sample loaders: one process-wide list, newest first. Creating a loader links
// it at the head; destroying it unlinks it.
#include <memory>

#include "assets/stream.h"
#include "sound/audio_sample.h"

class TAudioSampleLoader {
 public:
  TAudioSampleLoader();
  virtual ~TAudioSampleLoader();
  TAudioSampleLoader(const TAudioSampleLoader&) = delete;
  TAudioSampleLoader& operator=(const TAudioSampleLoader&) = delete;

  // The decoded sample, or null when the stream holds nothing this loader reads.
  virtual std::shared_ptr<TAudioSample> LoadAudioSample(TStream& stream) = 0;

  TAudioSampleLoader* _succ = nullptr;
};

// Opens `url` and asks every loader in turn, each from the stream's start position. Null when the
// URL opens nothing or no loader reads it; a stream failure inside a loader counts as its null
// result. Raises "Stream is not seekable" when the stream has no position.
std::shared_ptr<TAudioSample> LoadAudioSampleFromUrl(const Url& url);
