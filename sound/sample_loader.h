#pragma once
// The chain of audio sample loaders: a fixed list (sample_loader.cpp), in place once
// StartOggLoader (sound/ogg_loader.h) has run.
#include "assets/stream.h"
#include "sound/audio_sample.h"

// Opens `url` and asks every loader in turn, each from the stream's start position. Null when the
// URL opens nothing or no loader reads it; a stream failure inside a loader counts as its null
// result. Raises "Stream is not seekable" when the stream has no position.
std::shared_ptr<TAudioSample> LoadAudioSampleFromUrl(const Url& url);
