#pragma once
// The intro's music track, "eggi2.ogg": composed, synthesised and encoded here, byte for byte the
// same on every run.
#include <string>

#include "tools/assetgen/music/stereo_buffer.h"

namespace music {

// The whole track as floats, already looped: what runs off the end has been mixed back into the start.
StereoBuffer RenderMusic();

// Encodes a rendered track as Ogg Vorbis (one stream, fixed serial number). Throws std::runtime_error
// when the file cannot be written or the encoder refuses the settings.
void EncodeOggVorbis(const StereoBuffer& pcm, const std::string& path);

}  // namespace music

// Renders and encodes the track into `path`.
void WriteMusic(const std::string& path);
