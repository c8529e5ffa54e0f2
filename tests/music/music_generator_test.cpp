// Parts of the generator whose faults would not show in one listen: the looping bus and effects
// that must carry what runs off the end round to the start, and the melody notation.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "tools/assetgen/music/mixer.h"
#include "tools/assetgen/music/reverb.h"
#include "tools/assetgen/music/score.h"

namespace {

using music::StereoBuffer;

// Sum of squares over the half-open range from..to. The caller keeps both ends inside the signal,
// as nothing is checked here.
double Energy(const std::vector<float>& signal, int from, int to) {
  double sum = 0.0;
  for (int i = from; i < to; ++i) sum += signal[i] * signal[i];
  return sum;
}

TEST(MusicLoopBus, NoteRunningOffTheEndContinuesAtTheStart) {
  StereoBuffer bus(10);
  // The note starts at frame 8 of 10: 1 and 2 land on frames 8 and 9, then 3 and 4 wrap to frames
  // 0 and 1. With gain 1 and pan 0 both sides get the samples unscaled.
  bus.AddMono(8, {1.0f, 2.0f, 3.0f, 4.0f}, 1.0, 0.0);
  const std::vector<float> expected = {3, 4, 0, 0, 0, 0, 0, 0, 1, 2};
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(bus.left[i], expected[i], 1e-5) << i;
    EXPECT_NEAR(bus.right[i], expected[i], 1e-5) << i;
  }
}

TEST(MusicLoopBus, PanMovesTheSoundBetweenTheSides) {
  struct Case {
    double pan;
    double left, right;
  };
  // The squares of the two sides add up to 2 at each of these positions, so the power stays the
  // same while the centre keeps a gain of 1 per side.
  for (const Case& c : {Case{-1.0, std::sqrt(2.0), 0.0}, Case{1.0, 0.0, std::sqrt(2.0)}, Case{0.0, 1.0, 1.0}}) {
    StereoBuffer bus(1);
    bus.AddMono(0, {1.0f}, 1.0, c.pan);
    EXPECT_NEAR(bus.left[0], c.left, 1e-5) << "pan " << c.pan;
    EXPECT_NEAR(bus.right[0], c.right, 1e-5) << "pan " << c.pan;
  }
}

// An echo of the last beat must be heard at the top of the next pass, first left, then right.
TEST(MusicLoopBus, EchoOfTheLastBeatWrapsRoundToTheStart) {
  constexpr int kFrames = 200000;
  constexpr int kDelay = 3 * music::kFramesPerStep;
  StereoBuffer send(kFrames);
  // A single impulse at frame 199900. One delay later it passes the end and lands on 199900 +
  // kDelay - 200000 = kDelay - 100.
  send.left[kFrames - 100] = send.right[kFrames - 100] = 1.0f;
  const StereoBuffer wet = music::PingPongEcho(send);
  const int first = kDelay - 100;  // where the first repeat lands after wrapping
  const double firstLeft = Energy(wet.left, first, first + 400);
  // The second repeat comes one more kDelay later, on the right. Windows of 400 frames leave room
  // for a repeat that is spread out rather than a single sample.
  const double firstRight = Energy(wet.right, first + kDelay, first + kDelay + 400);
  EXPECT_GT(firstLeft, 1e-3);
  EXPECT_GT(firstRight, 1e-2 * firstLeft);
  EXPECT_LT(firstRight, firstLeft) << "each repeat is softer";
  EXPECT_LT(Energy(wet.left, 0, first), 1e-6 * firstLeft) << "nothing before the first repeat";
  EXPECT_LT(Energy(wet.right, 0, first + kDelay), 1e-6 * firstLeft) << "the first repeat is left only";
}

TEST(MusicLoopBus, RoomTailOfTheLastBeatRingsOverTheStart) {
  constexpr int kFrames = 120000;
  StereoBuffer send(kFrames);
  // The impulse sits at frame 119900, so frames 0 to 9999 can only hold its tail by wrapping.
  // Frame 88000 is 88100 frames after it, and the late window ends at 98000, before the impulse
  // itself comes round again.
  send.left[kFrames - 100] = send.right[kFrames - 100] = 1.0f;
  const StereoBuffer wet = music::LoopReverb(send);
  const double early = Energy(wet.left, 0, 10000);
  EXPECT_GT(early, 1e-4);
  EXPECT_GT(Energy(wet.right, 0, 10000), 1e-4);
  // Two seconds after the impulse the room has died away: its tail is not fed back for ever.
  EXPECT_LT(Energy(wet.left, 88000, 98000), 1e-6 * early);
  double difference = 0.0;
  // Both sides were sent the same impulse, so a difference can only come from the reverb. Absolute
  // values keep opposite deviations from cancelling out.
  for (int i = 0; i < 10000; ++i) difference += std::fabs(wet.left[i] - wet.right[i]);
  EXPECT_GT(difference, 1.0) << "the two sides of the room should differ";
}

TEST(MelodyParse, ReadsNotesRestsAndLengths) {
  struct Case {
    const char* text;
    int pitch;
    int steps;
  };
  // Pitches are MIDI numbers, 12 * (octave + 1) plus the semitone above C: Bb3 is 12 * 4 + 10 =
  // 58. A rest has pitch -1 but still takes up its steps.
  for (const Case& c : {Case{"A4:4", 69, 4}, Case{"E5:3", 76, 3}, Case{"G#4:2", 68, 2}, Case{"Bb3:1", 58, 1},
                        Case{"C6:12", 84, 12}, Case{".:8", -1, 8}}) {
    const auto notes = music::ParseMelody(c.text);
    ASSERT_EQ(notes.size(), 1u) << c.text;
    EXPECT_EQ(notes[0].pitch, c.pitch) << c.text;
    EXPECT_EQ(notes[0].steps, c.steps) << c.text;
  }
  // Runs of spaces and tabs separate tokens, and blanks at either end add no empty note.
  EXPECT_EQ(music::ParseMelody("  E5:3 A5:3\t.:2 ").size(), 3u);
}

TEST(MelodyParse, RejectsMalformedTokens) {
  // A9:1 is the one token here with a valid form: it would be pitch 12 * 10 + 9 = 117, so it is
  // refused for its height. The others have a wrong letter, a missing part, a length below 1 or
  // stray characters.
  for (const char* text : {"H5:2", "E5", "E5:", "E:2", "E5:0", "E#5x:2", ":3", "E5:-1", "E5:2x", "A9:1"}) {
    EXPECT_THROW(music::ParseMelody(text), std::invalid_argument) << text;
  }
}

TEST(MusicScore, EveryNoteLiesInsideTheTrackOnTheSwungGrid) {
  const music::Score score = music::ComposeScore();
  for (const auto* track : {&score.lead, &score.harmony, &score.bass, &score.arp, &score.pad, &score.kick,
                            &score.snare, &score.closedHat, &score.openHat, &score.crash, &score.riser}) {
    ASSERT_FALSE(track->empty());
    // Only the start must lie inside the track; a length may reach past the end, as the looping
    // bus carries the rest round. The lower bound on pitch also keeps a rest's -1 out of the
    // events.
    for (const music::NoteEvent& note : *track) {
      EXPECT_GE(note.frame, 0);
      EXPECT_LT(note.frame, music::kTrackFrames);
      EXPECT_GT(note.length, 0);
      EXPECT_GE(note.pitch, 0.0);
      EXPECT_LE(note.pitch, 96.0);
      EXPECT_GT(note.velocity, 0.0);
      EXPECT_LE(note.velocity, 1.0);
    }
  }
  // The step after the last bar falls exactly on the track's end, so the loop closes without a gap
  // or an overlap.
  EXPECT_EQ(music::StepFrame(music::kBars * music::kStepsPerBar), music::kTrackFrames);
  EXPECT_GT(music::StepFrame(1) - music::StepFrame(0), music::StepFrame(2) - music::StepFrame(1))
      << "off-sixteenths come late: the groove swings";
}

}  // namespace
