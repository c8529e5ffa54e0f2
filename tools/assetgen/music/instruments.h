#pragma once
// The instruments: each turns one note event into a mono signal, from note-on to the end of its
// release. Drums take a seed so that every hit has its own, fixed noise.
#include <cstdint>
#include <vector>

#include "tools/assetgen/music/score.h"

namespace music {

using Signal = std::vector<float>;

Signal LeadVoice(const NoteEvent& note);      // pulse lead with delayed vibrato
Signal HarmonyVoice(const NoteEvent& note);   // soft triangle doubling
Signal BassVoice(const NoteEvent& note);      // saw and pulse through a plucked low-pass
Signal ArpVoice(const NoteEvent& note);       // short square pluck
Signal PadVoice(const NoteEvent& note, double detuneCents, double duty);  // slow, filtered pulse chord tone
Signal KickDrum(const NoteEvent& note, uint32_t seed);
Signal SnareDrum(const NoteEvent& note, uint32_t seed);
Signal HiHat(const NoteEvent& note, uint32_t seed, bool open);
Signal Crash(const NoteEvent& note, uint32_t seed);
Signal Riser(const NoteEvent& note, uint32_t seed);  // filtered noise swelling up to the note's end

}  // namespace music
