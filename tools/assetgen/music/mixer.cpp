#include "tools/assetgen/music/mixer.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include "tools/assetgen/music/dsp.h"
#include "tools/assetgen/music/instruments.h"
#include "tools/assetgen/music/music.h"
#include "tools/assetgen/music/score.h"

namespace music {
namespace {

constexpr int kEchoFrames = 3 * kFramesPerStep;  // a dotted eighth
constexpr double kEchoFeedback = 0.42;

struct Channel {
  std::string name;
  const std::vector<NoteEvent> Score::*track;
  double gain;
  double echo;  // send level
  // Renders note `index` of the track; may add more than one signal (stereo instruments).
  std::function<void(const NoteEvent&, uint32_t, StereoBuffer&, StereoBuffer&, double, double)> play;
};

void Place(StereoBuffer& dry, StereoBuffer& send, const NoteEvent& note, const Signal& signal, double gain,
           double echo, double pan) {
  dry.AddMono(note.frame, signal, gain, pan);
  if (echo > 0.0) send.AddMono(note.frame, signal, gain * echo, pan);
}

auto Mono(Signal (*voice)(const NoteEvent&), double pan) {
  return [voice, pan](const NoteEvent& n, uint32_t, StereoBuffer& dry, StereoBuffer& send, double gain,
                      double echo) { Place(dry, send, n, voice(n), gain, echo, pan); };
}

auto Drum(Signal (*voice)(const NoteEvent&, uint32_t), double pan) {
  return [voice, pan](const NoteEvent& n, uint32_t seed, StereoBuffer& dry, StereoBuffer& send, double gain,
                      double echo) { Place(dry, send, n, voice(n, seed), gain, echo, pan); };
}

const std::vector<Channel>& Channels() {
  static const std::vector<Channel> channels = {
      {"kick", &Score::kick, 0.50, 0.0, Drum(KickDrum, 0.0)},
      {"snare", &Score::snare, 0.50, 0.12, Drum(SnareDrum, 0.08)},
      {"closedHat", &Score::closedHat, 0.16, 0.0, Drum([](const NoteEvent& n, uint32_t s) { return HiHat(n, s, false); }, 0.3)},
      {"openHat", &Score::openHat, 0.13, 0.0, Drum([](const NoteEvent& n, uint32_t s) { return HiHat(n, s, true); }, 0.3)},
      {"crash", &Score::crash, 0.11, 0.0,
       [](const NoteEvent& n, uint32_t seed, StereoBuffer& dry, StereoBuffer& send, double gain, double echo) {
         // Two independent noises, hard left and right: a wide cymbal.
         Place(dry, send, n, Crash(n, seed), gain, echo, -0.8);
         Place(dry, send, n, Crash(n, seed ^ 0x5bd1e995u), gain, echo, 0.8);
       }},
      {"riser", &Score::riser, 0.10, 0.3, Drum(Riser, -0.2)},
      {"bass", &Score::bass, 0.36, 0.0, Mono(BassVoice, 0.0)},
      {"pad", &Score::pad, 0.028, 0.0,
       [](const NoteEvent& n, uint32_t, StereoBuffer& dry, StereoBuffer& send, double gain, double echo) {
         Place(dry, send, n, PadVoice(n, -7.0, 0.35), gain, echo, -0.7);
         Place(dry, send, n, PadVoice(n, 7.0, 0.5), gain, echo, 0.7);
       }},
      {"arp", &Score::arp, 0.085, 0.45, Mono(ArpVoice, -0.45)},
      {"harmony", &Score::harmony, 0.11, 0.25, Mono(HarmonyVoice, 0.35)},
      {"lead", &Score::lead, 0.19, 0.32, Mono(LeadVoice, 0.05)},
  };
  return channels;
}

}  // namespace

const std::vector<std::string>& InstrumentNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const Channel& channel : Channels()) list.push_back(channel.name);
    return list;
  }();
  return names;
}

StereoBuffer RenderInstrument(const Score& score, const std::string& name, StereoBuffer& echoSend) {
  for (size_t c = 0; c < Channels().size(); ++c) {
    const Channel& channel = Channels()[c];
    if (channel.name != name) continue;
    StereoBuffer dry;
    const auto& notes = score.*(channel.track);
    for (size_t i = 0; i < notes.size(); ++i) {
      const uint32_t seed = 0x2545F491u * static_cast<uint32_t>(c + 1) + 7919u * static_cast<uint32_t>(i);
      channel.play(notes[i], seed, dry, echoSend, channel.gain, channel.echo);
    }
    return dry;
  }
  throw std::invalid_argument("no instrument named " + name);
}

StereoBuffer PingPongEcho(const StereoBuffer& send) {
  const int frames = send.Frames();
  StereoBuffer wet(frames);
  if (frames <= kEchoFrames) return wet;
  // Each repeat is darker than the one before, as on tape.
  OnePoleLowpass darkenLeft(3500.0), darkenRight(3500.0);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < frames; ++i) {
      const int from = (i - kEchoFrames + frames) % frames;
      const double in = 0.5 * (send.left[from] + send.right[from]);
      wet.left[i] = static_cast<float>(darkenLeft.Process(in + kEchoFeedback * wet.right[from]));
      wet.right[i] = static_cast<float>(darkenRight.Process(kEchoFeedback * wet.left[from]));
    }
  }
  return wet;
}

StereoBuffer RenderMusic() {
  const Score score = ComposeScore();
  StereoBuffer master;
  StereoBuffer echoSend;
  for (const std::string& name : InstrumentNames()) master.Mix(RenderInstrument(score, name, echoSend), 1.0);
  master.Mix(PingPongEcho(echoSend), 1.0);
  float peak = 0.0f;
  for (int i = 0; i < master.Frames(); ++i) {
    peak = std::max({peak, std::fabs(master.left[i]), std::fabs(master.right[i])});
  }
  if (peak > 0.0f) master.Scale(kMasterPeak / peak);
  return master;
}

}  // namespace music
