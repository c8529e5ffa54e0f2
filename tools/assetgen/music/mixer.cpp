/*
 * Renders the score to one stereo track. A table ties each instrument to its score track, levels
 * and player; the player places every note in a dry bus and, where the levels ask for it, in the
 * shared echo and room sends. Ducking then acts on the finished dry bus alone, so the effects'
 * input is not pumped. The effects run after the last instrument, because the sends fill up as
 * instruments are rendered, and the sum is scaled to a fixed peak at the end.
 */
#include "tools/assetgen/music/mixer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "tools/assetgen/music/dsp.h"
#include "tools/assetgen/music/instruments.h"
#include "tools/assetgen/music/music.h"
#include "tools/assetgen/music/reverb.h"
#include "tools/assetgen/music/score.h"

namespace music {
namespace {

constexpr int kEchoFrames = 3 * kFramesPerStep;  // a dotted eighth
constexpr double kEchoFeedback = 0.42;
constexpr double kEchoReturn = 1.0;
constexpr double kRoomReturn = 0.9;

struct Levels {
  double gain;
  double echo;  // send levels, relative to the dry level
  double room;
  double duck = 0.0;  // how far the kick pushes the instrument down: the pumping groove
};

// Send amounts multiply the instrument's gain: the snare's echo goes out at 0.60 * 0.10 = 0.06.
// Changing a gain therefore keeps the balance between dry and wet.
void Place(Sends& out, StereoBuffer& dry, const NoteEvent& note, const Signal& signal, const Levels& levels,
           double pan) {
  dry.AddMono(note.frame, signal, levels.gain, pan);
  if (levels.echo > 0.0) out.echo.AddMono(note.frame, signal, levels.gain * levels.echo, pan);
  if (levels.room > 0.0) out.room.AddMono(note.frame, signal, levels.gain * levels.room, pan);
}

using Play = std::function<void(const NoteEvent&, uint32_t seed, const Levels&, StereoBuffer& dry, Sends&)>;

// Gives a pitched voice the common player signature; the seed is dropped because these voices use
// no noise.
Play Mono(Signal (*voice)(const NoteEvent&), double pan) {
  return [voice, pan](const NoteEvent& n, uint32_t, const Levels& l, StereoBuffer& dry, Sends& s) {
    Place(s, dry, n, voice(n), l, pan);
  };
}

Play Drum(std::function<Signal(const NoteEvent&, uint32_t)> voice, double pan) {
  return [voice, pan](const NoteEvent& n, uint32_t seed, const Levels& l, StereoBuffer& dry, Sends& s) {
    Place(s, dry, n, voice(n, seed), l, pan);
  };
}

struct Channel {
  std::string name;
  // A pointer to a member, so the table can be built once without a score and applied to whichever
  // score is rendered.
  const std::vector<NoteEvent> Score::*track;
  Levels levels;
  Play play;
};

// The position in this table feeds the noise seeds in RenderInstrument. Inserting or moving a row
// changes the noise of the drums whose position shifts; adding one at the end does not.
const std::vector<Channel>& Channels() {
  static const std::vector<Channel> channels = {
      {"kick", &Score::kick, {0.36, 0.0, 0.0}, Drum(KickDrum, 0.0)},
      {"snare", &Score::snare, {0.60, 0.10, 0.35}, Drum(SnareDrum, 0.08)},
      {"closedHat", &Score::closedHat, {0.26, 0.0, 0.0},
       Drum([](const NoteEvent& n, uint32_t s) { return HiHat(n, s, false); }, 0.4)},
      {"openHat", &Score::openHat, {0.20, 0.0, 0.2},
       Drum([](const NoteEvent& n, uint32_t s) { return HiHat(n, s, true); }, 0.4)},
      {"crash", &Score::crash, {0.12, 0.0, 0.3},
       [](const NoteEvent& n, uint32_t seed, const Levels& l, StereoBuffer& dry, Sends& s) {
         // Two independent noises, hard left and right: a wide cymbal.
         Place(s, dry, n, Crash(n, seed), l, -0.8);
         Place(s, dry, n, Crash(n, seed ^ 0x5bd1e995u), l, 0.8);
       }},
      {"riser", &Score::riser, {0.10, 0.3, 0.3}, Drum(Riser, -0.2)},
      {"bass", &Score::bass, {0.46, 0.0, 0.0, 0.3}, Mono(BassVoice, 0.0)},
      {"pad", &Score::pad, {0.028, 0.0, 0.5, 0.6},
       [](const NoteEvent& n, uint32_t, const Levels& l, StereoBuffer& dry, Sends& s) {
         // Two layers 14 cents apart with different pulse widths, placed on opposite sides, make
         // the chord wide.
         Place(s, dry, n, PadVoice(n, -7.0, 0.35), l, -0.85);
         Place(s, dry, n, PadVoice(n, 7.0, 0.5), l, 0.85);
       }},
      {"arp", &Score::arp, {0.11, 0.45, 0.25, 0.35}, Mono(ArpVoice, -0.6)},
      {"harmony", &Score::harmony, {0.11, 0.2, 0.3, 0.2}, Mono(HarmonyVoice, 0.5)},
      {"lead", &Score::lead, {0.19, 0.30, 0.25}, Mono(LeadVoice, 0.05)},
  };
  return channels;
}

// Gain over the track that dips on every kick and recovers within an eighth; wraps like the bus.
std::vector<float> KickDucking(const Score& score) {
  std::vector<float> dip(kTrackFrames, 0.0f);
  const int reach = 2 * kFramesPerStep;
  for (const NoteEvent& kick : score.kick) {
    for (int i = 0; i < reach; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      // A 5 ms slope into the dip so the gain change itself makes no click.
      const double shape = std::min(t / 0.005, 1.0) * std::exp(-t / 0.085) * kick.velocity;
      // The modulo carries the dip of a kick near the track's end over to its beginning.
      float& at = dip[static_cast<size_t>((kick.frame + i) % kTrackFrames)];
      // Takes the deeper of two overlapping dips instead of their sum, so close kicks cannot push
      // the dip past what a single one reaches. For velocity 1 that is about 0.94, which at the
      // pad's depth of 0.6 leaves a gain of about 0.43.
      at = std::max(at, static_cast<float>(shape));
    }
  }
  return dip;
}

void Duck(StereoBuffer& bus, const std::vector<float>& dip, double depth) {
  // The loop indexes the bus by the dip's length, so a bus of another length is left unchanged.
  if (depth <= 0.0 || static_cast<int>(dip.size()) != bus.Frames()) return;
  for (size_t i = 0; i < dip.size(); ++i) {
    const double gain = 1.0 - depth * dip[i];
    bus.left[i] = static_cast<float>(bus.left[i] * gain);
    bus.right[i] = static_cast<float>(bus.right[i] * gain);
  }
}

}  // namespace

// Built from the channel table, so the names keep its order and RenderInstrument accepts each of
// them.
const std::vector<std::string>& InstrumentNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const Channel& channel : Channels()) list.push_back(channel.name);
    return list;
  }();
  return names;
}

// Returns the dry signal and adds to the caller's sends, which must be the same object for all
// instruments of a mix. Rendering an instrument twice into them doubles its echo and room. An
// unknown name throws before anything is added.
StereoBuffer RenderInstrument(const Score& score, const std::string& name, Sends& sends) {
  for (size_t c = 0; c < Channels().size(); ++c) {
    const Channel& channel = Channels()[c];
    if (channel.name != name) continue;
    StereoBuffer dry;
    const auto& notes = score.*(channel.track);
    for (size_t i = 0; i < notes.size(); ++i) {
      // Depends on the table position and the note index, so repeated renders match while
      // successive hits get different noise. Unsigned overflow simply wraps.
      const uint32_t seed = 0x2545F491u * static_cast<uint32_t>(c + 1) + 7919u * static_cast<uint32_t>(i);
      channel.play(notes[i], seed, channel.levels, dry, sends);
    }
    if (channel.levels.duck > 0.0) Duck(dry, KickDucking(score), channel.levels.duck);
    return dry;
  }
  throw std::invalid_argument("no instrument named " + name);
}

StereoBuffer PingPongEcho(const StereoBuffer& send) {
  const int frames = send.Frames();
  StereoBuffer wet(frames);
  // The delay must be shorter than the buffer: at equal length the read position below would be
  // the frame being written.
  if (frames <= kEchoFrames) return wet;
  // Each repeat is darker than the one before, as on tape.
  OnePoleLowpass darkenLeft(3500.0), darkenRight(3500.0);
  // The first pass finds silence where it reads feedback across the loop point. The second
  // overwrites the result with the track's end already filled, so the echo tail runs into the
  // beginning.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < frames; ++i) {
      const int from = (i - kEchoFrames + frames) % frames;
      const double in = 0.5 * (send.left[from] + send.right[from]);
      // The input enters on the left, and each side is fed from the other. Before darkening, a hit
      // returns left at 1, right at 0.42, then left at about 0.18, one delay apart.
      wet.left[i] = static_cast<float>(darkenLeft.Process(in + kEchoFeedback * wet.right[from]));
      wet.right[i] = static_cast<float>(darkenRight.Process(kEchoFeedback * wet.left[from]));
    }
  }
  return wet;
}

StereoBuffer RenderMusic() {
  const Score score = ComposeScore();
  StereoBuffer master;
  Sends sends;
  for (const std::string& name : InstrumentNames()) master.Mix(RenderInstrument(score, name, sends), 1.0);
  master.Mix(PingPongEcho(sends.echo), kEchoReturn);
  master.Mix(LoopReverb(sends.room), kRoomReturn);
  float peak = 0.0f;
  for (int i = 0; i < master.Frames(); ++i) {
    peak = std::max({peak, std::fabs(master.left[i]), std::fabs(master.right[i])});
  }
  // One factor for both channels keeps the stereo balance, and a silent mix skips the division by
  // zero.
  if (peak > 0.0f) master.Scale(kMasterPeak / peak);
  return master;
}

}  // namespace music
