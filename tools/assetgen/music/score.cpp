/*
 * Composes the track as lists of timed note events. Arrangement lays out one chord, part and theme
 * bar for each bar of the track; ComposeScore walks through them and, depending on the part, calls
 * the Writer, which turns patterns and melody text into events in the Score. ParseMelody reads the
 * melody text, and StepFrame puts every event on the swung grid. Nothing here is random, so the
 * same score results each time.
 */
#include "tools/assetgen/music/score.h"

#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "tools/assetgen/music/stereo_buffer.h"

namespace music {
namespace {

constexpr double kSwing = 0.16;  // share of a sixteenth by which the off-sixteenths come late

// The fifth is not stored, since the Writer takes it as 7 semitones above the root for every
// chord.
struct Chord {
  int root;   // pitch class, C = 0
  int third;  // 3 minor, 4 major
};
constexpr Chord kAm{9, 3}, kF{5, 4}, kC{0, 4}, kG{7, 4}, kE{4, 4}, kEm{4, 3};

// Theme A over Am F C G Am F G E, theme B over F G Em Am F G E E; each bar is 16 sixteenths.
const std::array<std::string, 8> kThemeA = {
    "E5:3 A5:3 E5:2 C5:2 D5:2 E5:4",      "F5:3 E5:3 C5:2 A4:4 C5:4",
    "G5:3 E5:3 C5:2 G4:2 C5:2 E5:4",      "D5:6 B4:2 G4:4 A4:2 B4:2",
    "E5:3 A5:3 E5:2 C5:2 D5:2 E5:2 G5:2", "A5:3 G5:3 F5:2 E5:2 F5:2 A5:4",
    "G5:3 F5:3 D5:2 B4:2 D5:2 G5:4",      "E5:2 G#5:4 B5:2 G#5:2 E5:2 D5:2 B4:2",
};
// The last time round, theme A climbs to its peak in its second half instead of repeating itself.
const std::array<std::string, 4> kThemeAClimax = {
    "E5:2 A5:2 C6:4 B5:2 A5:2 E5:4", "F5:2 A5:2 C6:4 D6:2 C6:2 A5:4",
    "B5:3 D6:3 B5:2 G5:2 A5:2 B5:4", "G#5:4 B5:4 E6:6 .:2",
};
// Bars 0 to 3 also serve the breakdown. The second time round, bars 0 to 5 belong to ThemeB2 and
// bars 6 and 7 to the outro.
const std::array<std::string, 8> kThemeB = {
    "A5:2 C6:4 A5:2 G5:2 F5:2 E5:4",      "D5:2 G5:4 B5:2 A5:2 G5:2 D5:4",
    "E5:2 G5:4 B5:2 G5:2 E5:2 B4:4",      "C5:2 E5:4 A5:4 G5:2 E5:2 C5:2",
    "A5:2 C6:4 A5:2 G5:2 F5:2 E5:2 F5:2", "G5:4 B5:2 D6:2 C6:2 B5:2 A5:2 G5:2",
    "G#5:6 B5:2 E6:4 D6:2 B5:2",          "G#5:8 .:8",
};

// Repeats of a theme are parts of their own, because ComposeScore finds the end of a phrase by the
// change of part.
enum class Part { Intro, ThemeA, ThemeA2, ThemeB, Breakdown, Build, ThemeA3, ThemeB2, Outro };

struct Bar {
  Chord chord;
  Part part;
  int themeBar;  // index into the theme of the part, or -1
};

// The parts add up to 4 + 8 + 8 + 8 + 4 + 2 + 8 + 6 + 2 = 50 bars. A bar too many throws in at(),
// and too few are caught by the check at the end.
std::array<Bar, kBars> Arrangement() {
  std::array<Bar, kBars> bars{};
  const std::array<Chord, 8> progA = {kAm, kF, kC, kG, kAm, kF, kG, kE};
  const std::array<Chord, 8> progB = {kF, kG, kEm, kAm, kF, kG, kE, kE};
  int at = 0;
  auto add = [&](Chord chord, Part part, int themeBar) { bars.at(at++) = Bar{chord, part, themeBar}; };
  for (int i = 0; i < 4; ++i) add(progA[i], Part::Intro, -1);
  for (int i = 0; i < 8; ++i) add(progA[i], Part::ThemeA, i);
  for (int i = 0; i < 8; ++i) add(progA[i], Part::ThemeA2, i);
  for (int i = 0; i < 8; ++i) add(progB[i], Part::ThemeB, i);
  for (int i = 0; i < 4; ++i) add(progB[i], Part::Breakdown, i);
  for (int i = 0; i < 2; ++i) add(kE, Part::Build, -1);
  for (int i = 0; i < 8; ++i) add(progA[i], Part::ThemeA3, i);
  for (int i = 0; i < 6; ++i) add(progB[i], Part::ThemeB2, i);
  for (int i = 6; i < 8; ++i) add(progB[i], Part::Outro, i);
  if (at != kBars) throw std::logic_error("arrangement does not fill the track");
  return bars;
}

// Semitones above C for a capital letter, or -1 for anything else.
int PitchClass(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

// A fixed value in 0..1 for a step: an integer hash, the same on every run.
double Wobble(int step) {
  // Unsigned on purpose: the multiplications wrap round, where signed ones would overflow with
  // undefined behaviour.
  uint32_t x = static_cast<uint32_t>(step) * 0x9E3779B1u;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  return static_cast<double>(x & 0xFFFF) / 65535.0;
}

// The chord's root placed in the octave starting at `low`.
int RootFrom(const Chord& chord, int low) { return low + ((chord.root - low) % 12 + 12) % 12; }

// Appends events to a Score it only refers to, so the Score must outlive it. Bars count from the
// top of the track and steps from the start of their bar.
class Writer {
 public:
  explicit Writer(Score& score) : score_(score) {}

  // Both ends come from the swung grid, so the gate length depends on the step: a sixteenth on
  // step 0 lasts 6139 frames, one on step 1 only 4445. `shorten` takes frames off the end, but at
  // least 64 remain.
  void Note(std::vector<NoteEvent>& track, int bar, int step, int steps, double pitch, double velocity,
            int64_t shorten = 0) {
    const int64_t first = static_cast<int64_t>(bar) * kStepsPerBar + step;
    const int64_t start = StepFrame(first);
    const int64_t end = StepFrame(first + steps) - shorten;
    track.push_back(NoteEvent{start, std::max<int64_t>(end - start, 64), pitch, velocity});
  }

  // Rests only move the position on. All lengths together must fill the bar exactly, so a typing
  // error in a theme stops the run instead of shifting the tune.
  void Melody(std::vector<NoteEvent>& track, int bar, const std::string& line, int transpose,
              double velocity) {
    int step = 0;
    for (const MelodyNote& note : ParseMelody(line)) {
      if (note.pitch >= 0) {
        // Downbeats a little stronger; a short gap between notes keeps the phrasing articulate.
        const double accent = step % 4 == 0 ? 1.0 : 0.85;
        Note(track, bar, step, note.steps, note.pitch + transpose, velocity * accent, 700);
      }
      step += note.steps;
    }
    if (step != kStepsPerBar) throw std::logic_error("melody bar is not 16 sixteenths: " + line);
  }

  // Pattern letters: L root, H root an octave up, F fifth, '-' holds the previous note, '.' rest.
  void Bass(int bar, const Chord& chord, const std::string& pattern, double velocity) {
    // For Am the root is 33 and for F it is 41.
    const int root = RootFrom(chord, 33);  // A1 .. G#2
    for (int step = 0; step < kStepsPerBar; ++step) {
      const char c = pattern.at(step);
      // A '-' was already counted into the note before it. Holds do not cross the bar line, so one
      // at the start of a bar is silent.
      if (c == '-' || c == '.') continue;
      int steps = 1;
      while (step + steps < kStepsPerBar && pattern.at(step + steps) == '-') ++steps;
      // "L-HL." gives a root of two steps, a high root of one, a root of one and a rest. Letters
      // other than H and F play the root.
      const int pitch = c == 'H' ? root + 12 : c == 'F' ? root + 7 : root;
      Note(score_.bass, bar, step, steps, pitch, velocity * (c == 'H' ? 0.8 : 1.0), 300);
    }
  }

  // Chord tones 0..4 (root, third, fifth, octave, tenth) in one of two orders: up and down, or rolling.
  void Arp(int bar, const Chord& chord, double velocity, bool rolling = false) {
    // Both orders end on tone 1, a step away from the root that opens the next bar.
    static constexpr std::array<int, 16> kUpDown = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1};
    static constexpr std::array<int, 16> kRolling = {0, 2, 1, 3, 2, 4, 3, 1, 0, 2, 1, 3, 2, 4, 3, 1};
    const auto& kOrder = rolling ? kRolling : kUpDown;
    const int root = RootFrom(chord, 57);  // A3 .. G#4
    // Am gives 57, 60, 64, 69 and 72.
    const std::array<int, 5> tones = {root, root + chord.third, root + 7, root + 12, root + 12 + chord.third};
    for (int step = 0; step < kStepsPerBar; ++step) {
      Note(score_.arp, bar, step, 1, tones.at(kOrder.at(step)), velocity * (step % 2 == 0 ? 1.0 : 0.8));
    }
  }

  void Pad(int bar, const Chord& chord, double velocity) {
    const int root = RootFrom(chord, 50);  // D3 .. C#4
    for (int tone : {root, root + chord.third, root + 7, root + 12}) {
      // The chord stops 2000 frames before the bar line, leaving a gap ahead of the next one.
      Note(score_.pad, bar, 0, kStepsPerBar, tone, velocity, 2000);
    }
  }

  // `upTo` is the first step left silent. With 12, the last beat is free for the snare fill and
  // the open hat on step 14 is never reached.
  void Hats(int bar, bool sixteenths, bool openOnLast, int upTo = kStepsPerBar) {
    for (int step = 0; step < upTo; ++step) {
      // A drummer never hits two alike: a fixed wobble of a few per cent on every hit.
      const double feel = 0.92 + 0.08 * Wobble(bar * kStepsPerBar + step);
      if (step == 14 && openOnLast) {
        Note(score_.openHat, bar, step, 2, 0, 0.8 * feel);
      } else if (step % 2 == 0) {
        // The eighths between the beats are the loudest, at 1.0 against 0.65 on the beat.
        Note(score_.closedHat, bar, step, 1, 0, (step % 4 == 2 ? 1.0 : 0.65) * feel);
      } else if (sixteenths) {
        Note(score_.closedHat, bar, step, 1, 0, 0.35 * feel);
      }
    }
  }

  // Steps 4 and 12 are the backbeat. A fill replaces the hit on 12 and the ghost note with four
  // rising hits on steps 12 to 15. Kicks off the beat are softer.
  void Beat(int bar, std::initializer_list<int> kicks, bool fill) {
    for (int step : kicks) Note(score_.kick, bar, step, 1, 0, step % 4 == 0 ? 1.0 : 0.8);
    Note(score_.snare, bar, 4, 1, 0, 1.0);
    if (fill) {
      const std::array<double, 4> rise = {0.55, 0.65, 0.8, 1.0};
      for (int i = 0; i < 4; ++i) Note(score_.snare, bar, 12 + i, 1, 0, rise.at(i));
    } else {
      Note(score_.snare, bar, 12, 1, 0, 1.0);
      Note(score_.snare, bar, 15, 1, 0, 0.22);  // ghost note for the groove
    }
  }

  void Crash(int bar) { Note(score_.crash, bar, 0, 16, 0, 1.0); }

  // Ends exactly on the downbeat after the last of its bars, where the next part comes in.
  void Riser(int bar, int bars) { Note(score_.riser, bar, 0, bars * kStepsPerBar, 0, 1.0); }

 private:
  Score& score_;
};

}  // namespace

int64_t StepFrame(int64_t step) {
  // 0.16 of 5292 rounds to 847 frames, so step 1 starts at 6139 and step 2 at 10584.
  const int64_t swing = std::lround(kSwing * kFramesPerStep);
  return step * kFramesPerStep + (step % 2 != 0 ? swing : 0);
}

std::vector<MelodyNote> ParseMelody(const std::string& text) {
  std::vector<MelodyNote> notes;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    const size_t colon = token.find(':');
    // There must be text on both sides of the colon.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= token.size()) {
      throw std::invalid_argument("bad melody token: " + token);
    }
    const std::string name = token.substr(0, colon);
    int steps = 0;
    for (size_t i = colon + 1; i < token.size(); ++i) {
      // Testing the value before the next digit is added keeps it at 649 or below, so a long row
      // of digits cannot overflow.
      if (token[i] < '0' || token[i] > '9' || steps > 64) throw std::invalid_argument("bad length: " + token);
      steps = steps * 10 + (token[i] - '0');
    }
    if (steps == 0) throw std::invalid_argument("bad length: " + token);
    if (name == ".") {
      notes.push_back({-1, steps});
      continue;
    }
    int pitch = PitchClass(name[0]);
    if (pitch < 0) throw std::invalid_argument("bad note: " + token);
    size_t at = 1;
    // Only a small b is a flat; a capital B is the note itself.
    if (at < name.size() && (name[at] == '#' || name[at] == 'b')) pitch += name[at++] == '#' ? 1 : -1;
    // Exactly one octave digit must be left. The length test comes first, so a name without an
    // octave, such as "G#", is rejected before the digit is read.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') {
      throw std::invalid_argument("bad note: " + token);
    }
    // A4 gives 12 * 5 + 9 = 69, and G#4 gives 68.
    notes.push_back({12 * (name[at] - '0' + 1) + pitch, steps});
  }
  return notes;
}

Score ComposeScore() {
  Score score;
  Writer w(score);
  const auto bars = Arrangement();
  const std::string bassA = "L-HL.LH-L-HLF-H.";
  const std::string bassB = "L---L-H-L--HL-H-";
  for (int bar = 0; bar < kBars; ++bar) {
    const Bar& b = bars.at(bar);
    // True in the last bar before the part changes, as in bars 3, 11 and 19. The track's final bar
    // has no successor and never counts.
    const bool phraseEnd = bar + 1 < kBars && bars.at(bar + 1).part != b.part;
    // Each theme starts on an even bar, so this also picks every second bar within a theme.
    const bool oddBar = bar % 2 == 1;
    switch (b.part) {
      case Part::Intro:
        w.Pad(bar, b.chord, 0.9);
        // The intro opens the track, so `bar` runs from 0 to 3 and the level climbs from 0.55 to
        // 0.85.
        w.Arp(bar, b.chord, 0.55 + 0.1 * bar);
        if (bar >= 2) w.Hats(bar, false, false);
        if (bar == 3) {
          for (int step : {0, 4, 8}) w.Note(score.kick, bar, step, 1, 0, 0.8);
          // The kicks are written separately at an even 0.8, so Beat gets none and adds just the
          // snare and its fill.
          w.Beat(bar, {}, true);
          w.Riser(bar, 1);
        }
        break;
      case Part::ThemeA:
      case Part::ThemeA2:
      case Part::ThemeA3: {
        const bool full = b.part != Part::ThemeA;
        if (b.themeBar == 0) w.Crash(bar);
        // The fourth and eighth bars get an extra kick on step 10.
        if (b.themeBar % 4 == 3) {
          w.Beat(bar, {0, 6, 8, 10, 11}, phraseEnd);
        } else {
          w.Beat(bar, {0, 6, 8, 11}, phraseEnd);
        }
        // A phrase end gives up the open hat and the last four steps to the fill.
        w.Hats(bar, full, full && oddBar && !phraseEnd, phraseEnd ? 12 : kStepsPerBar);
        w.Bass(bar, b.chord, bassA, 1.0);
        w.Arp(bar, b.chord, b.part == Part::ThemeA ? 0.7 : 0.85);
        const bool climax = b.part == Part::ThemeA3 && b.themeBar >= 4;
        const std::string& line = climax ? kThemeAClimax.at(b.themeBar - 4) : kThemeA.at(b.themeBar);
        w.Melody(score.lead, bar, line, 0, 1.0);
        if (full) {
          w.Pad(bar, b.chord, 0.7);
          // The same line an octave lower doubles the lead.
          w.Melody(score.harmony, bar, line, -12, b.part == Part::ThemeA3 ? 1.0 : 0.8);
        }
        break;
      }
      case Part::ThemeB:
      case Part::ThemeB2:
        if (b.themeBar == 0) w.Crash(bar);
        if (oddBar) {
          w.Beat(bar, {0, 3, 8, 10, 14}, phraseEnd);
        } else {
          w.Beat(bar, {0, 3, 8, 10}, phraseEnd);
        }
        w.Hats(bar, true, oddBar && !phraseEnd, phraseEnd ? 12 : kStepsPerBar);
        w.Bass(bar, b.chord, bassB, 1.0);
        w.Arp(bar, b.chord, 0.75, true);
        w.Pad(bar, b.chord, 0.9);
        w.Melody(score.lead, bar, kThemeB.at(b.themeBar), 0, 1.0);
        if (b.part == Part::ThemeB2) w.Melody(score.harmony, bar, kThemeB.at(b.themeBar), -12, 0.8);
        break;
      case Part::Breakdown:
        w.Pad(bar, b.chord, 1.0);
        w.Arp(bar, b.chord, 0.6, true);
        w.Bass(bar, b.chord, "L---------------", 0.7);
        // The tune moves to the harmony track an octave down, while the lead and the drums stay
        // silent.
        w.Melody(score.harmony, bar, kThemeB.at(b.themeBar), -12, 0.9);
        break;
      case Part::Build: {
        const bool last = bar + 1 < kBars && bars.at(bar + 1).part != Part::Build;
        w.Pad(bar, b.chord, 1.0);
        w.Arp(bar, b.chord, 0.8);
        w.Bass(bar, b.chord, "L-------L-------", 0.8);
        for (int step = 0; step < kStepsPerBar; step += 4) w.Note(score.kick, bar, step, 1, 0, 0.9);
        // Snare roll: eighths, then sixteenths, growing louder towards the drop.
        const int every = last ? 1 : 2;
        for (int step = 0; step < kStepsPerBar; step += every) {
          // The first bar covers 0 to 14/32 and the second 16/32 to 31/32, so the velocity grows
          // from 0.3 to about 0.93 across both without a jump at the bar line.
          const double progress = (last ? 16.0 + step : step) / 32.0;
          w.Note(score.snare, bar, step, 1, 0, 0.3 + 0.65 * progress);
        }
        // Started once, in the first build bar, and long enough for both.
        if (!last) w.Riser(bar, 2);
        break;
      }
      case Part::Outro:
        w.Pad(bar, b.chord, 0.9);
        w.Arp(bar, b.chord, 0.65);
        w.Hats(bar, false, false);
        w.Bass(bar, b.chord, "L-------L-------", 0.8);
        w.Melody(score.lead, bar, kThemeB.at(b.themeBar), 0, 0.8);
        // Only the first outro bar has kicks; the last one keeps just the hats, which thins the
        // beat before the loop restarts.
        if (bar == kBars - 2) {
          for (int step : {0, 8}) w.Note(score.kick, bar, step, 1, 0, 0.8);
        }
        break;
    }
  }
  return score;
}

}  // namespace music
