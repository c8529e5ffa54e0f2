#pragma once
// A small stereo room (parallel damped combs into series all-passes) for the looping mix.
#include "tools/assetgen/music/stereo_buffer.h"

namespace music {

// The room's answer to `send`. The track is fed through twice and the second pass kept, so the tail
// of the last bars rings on over the start exactly as it does when the music repeats.
StereoBuffer LoopReverb(const StereoBuffer& send);

}  // namespace music
