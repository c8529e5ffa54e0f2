#pragma once
// The composition: 50 bars of 4/4 at 125 bpm in A minor, with a swung sixteenth grid, written out as
// note events per instrument. Intro, theme A, A with doubling, theme B, a breakdown that builds, A at
// full strength, B again, and two bars on the dominant that lead back into the intro when it loops.
#include <cstdint>
#include <string>
#include <vector>

namespace music {

struct NoteEvent {
  int64_t frame = 0;      // start, in frames from the top of the track
  int64_t length = 0;     // gate, in frames
  double pitch = 0.0;     // MIDI note number (drums ignore it)
  double velocity = 1.0;  // 0..1
};

struct Score {
  std::vector<NoteEvent> lead, harmony, bass, arp, pad;
  std::vector<NoteEvent> kick, snare, closedHat, openHat, crash, riser;
};

Score ComposeScore();

// Start frame of a sixteenth step, counted from the top of the track; odd steps are pushed late
// by the swing.
int64_t StepFrame(int64_t step);

struct MelodyNote {
  int pitch;  // MIDI note number, -1 for a rest
  int steps;  // length in sixteenths
};

// Parses a line of notes such as "E5:3 A5:3 .:2 G#4:8": name and octave (A4 is 69), or '.' for a rest,
// then the length in sixteenths. Throws std::invalid_argument on a token it cannot read.
std::vector<MelodyNote> ParseMelody(const std::string& text);

}  // namespace music
