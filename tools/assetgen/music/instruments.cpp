/*
 * Renders single notes as mono signals, sample by sample, from local oscillators, noise and
 * filters, so no state passes from one note to the next. Pitched voices last for the gate plus the
 * envelope's release; drums have fixed lengths and ignore the note's length, and the riser fills
 * the note exactly. Velocity scales the result last, and in some voices it shapes the tone as
 * well. Equal notes, seeds and settings give equal signals.
 */
#include "tools/assetgen/music/instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/music/dsp.h"
#include "tools/assetgen/music/stereo_buffer.h"

namespace music {
namespace {

constexpr double kDt = 1.0 / kSampleRate;

// Rounds up, so a fractional last frame is still covered.
Signal MakeSignal(double seconds) { return Signal(static_cast<size_t>(std::ceil(seconds * kSampleRate))); }

double Seconds(int64_t frames) { return static_cast<double>(frames) / kSampleRate; }

}  // namespace

// A pulse and a quieter triangle an octave higher go through one fixed low-pass, then the
// envelope. The oscillators keep their phase while the frequency changes, so the vibrato bends the
// pitch without clicks.
Signal LeadVoice(const NoteEvent& note) {
  const Adsr env{0.004, 0.18, 0.62, 0.09};
  const double gate = Seconds(note.length);
  Signal out = MakeSignal(gate + env.release);
  Oscillator osc;
  Oscillator octave;
  Svf tone;
  tone.Set(5200.0, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    // Vibrato fades in after the attack, so short notes stay straight and long notes sing.
    const double depth = 0.16 * std::clamp((t - 0.16) / 0.2, 0.0, 1.0);
    // The bend is in semitones. Its depth is 0 until 0.16 s, 0.08 at 0.26 s and the full 0.16 from
    // 0.36 s on.
    const double bend = depth * std::sin(2.0 * std::numbers::pi * 5.3 * t);
    const double hertz = MidiToHertz(note.pitch + bend);
    osc.SetFrequency(hertz);
    octave.SetFrequency(hertz * 2.0);
    // Sweeps between 0.20 and 0.44, well inside the limits Pulse clamps to.
    const double duty = 0.32 + 0.12 * std::sin(2.0 * std::numbers::pi * 0.9 * t);
    tone.Process(osc.Pulse(duty) + 0.18 * octave.Triangle());
    out[i] = static_cast<float>(tone.low * env.At(t, gate) * note.velocity);
  }
  return out;
}

Signal HarmonyVoice(const NoteEvent& note) {
  const Adsr env{0.01, 0.3, 0.7, 0.12};
  const double gate = Seconds(note.length);
  Signal out = MakeSignal(gate + env.release);
  Oscillator osc;
  osc.SetFrequency(MidiToHertz(note.pitch));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(osc.Triangle() * env.At(i * kDt, gate) * note.velocity);
  }
  return out;
}

Signal BassVoice(const NoteEvent& note) {
  const Adsr env{0.002, 0.25, 0.72, 0.035};
  const double gate = Seconds(note.length);
  Signal out = MakeSignal(gate + env.release);
  Oscillator saw, pulse, sub;
  const double hertz = MidiToHertz(note.pitch);
  // About 5 cents sharp, so the saw drifts slowly against the pulse: at 100 Hz they beat once in
  // about 3.3 s.
  saw.SetFrequency(hertz * 1.003);
  pulse.SetFrequency(hertz);
  sub.SetFrequency(hertz);  // weight on the fundamental, which the low-pass keeps
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    // Velocity also opens the filter. At full velocity the cutoff starts at 2660 Hz and is near
    // 1143 Hz after 0.07 s; a softer note starts darker.
    filter.Set(260.0 + 2400.0 * note.velocity * std::exp(-t / 0.07), 1.8);
    filter.Process(0.6 * saw.Saw() + 0.5 * pulse.Pulse(0.4));
    // The sub joins after the filter, so the cutoff sweep leaves its level alone.
    const double body = filter.low + 0.35 * sub.Triangle();
    out[i] = static_cast<float>(body * env.At(t, gate) * note.velocity);
  }
  return out;
}

Signal ArpVoice(const NoteEvent& note) {
  const Adsr env{0.002, 0.12, 0.3, 0.07};
  const double gate = Seconds(note.length);
  Signal out = MakeSignal(gate + env.release);
  Oscillator osc;
  osc.SetFrequency(MidiToHertz(note.pitch));
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    // The cutoff falls from 4100 Hz towards 900 Hz and is near 2077 Hz after 45 ms, which gives
    // the pluck its bright start.
    filter.Set(900.0 + 3200.0 * std::exp(-t / 0.045), 1.2);
    filter.Process(osc.Pulse(0.5));
    out[i] = static_cast<float>(filter.low * env.At(t, gate) * note.velocity);
  }
  return out;
}

Signal PadVoice(const NoteEvent& note, double detuneCents, double duty) {
  const Adsr env{0.28, 0.6, 0.8, 0.45};
  const double gate = Seconds(note.length);
  Signal out = MakeSignal(gate + env.release);
  Oscillator osc;
  // A hundred cents make one semitone, so -7 cents lowers the pitch by 0.07. The same number also
  // offsets the width sweep below, in radians, so two layers with opposite detune do not sweep in
  // step.
  osc.SetFrequency(MidiToHertz(note.pitch + detuneCents / 100.0));
  Svf filter;
  filter.Set(1500.0, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    // Slow pulse-width sweep: the classic moving chip chord.
    const double width = duty + 0.15 * std::sin(2.0 * std::numbers::pi * 0.7 * t + detuneCents);
    filter.Process(osc.Pulse(width));
    out[i] = static_cast<float>(filter.low * env.At(t, gate) * note.velocity);
  }
  return out;
}

// A sine dropping from 171 Hz towards 46 Hz, plus a few milliseconds of noise for the click.
Signal KickDrum(const NoteEvent& note, uint32_t seed) {
  Signal out = MakeSignal(0.42);
  Noise noise(seed);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    const double hertz = 46.0 + 125.0 * std::exp(-t / 0.032);
    // Counts cycles by summing the changing frequency. Taking the sine of frequency times time
    // instead would give the wrong pitch during the drop.
    phase += hertz * kDt;
    // After 0.42 s the exponential still stands at about 7%, so the last 40 ms are faded to avoid
    // a step at the end.
    const double fade = std::clamp((0.42 - t) / 0.04, 0.0, 1.0);
    const double body = std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t / 0.16) * fade;
    const double click = noise.Next() * std::exp(-t / 0.0025) * 0.35;
    // Dividing by tanh(1.6) maps an input of 1 back to 1 before velocity is applied.
    out[i] = static_cast<float>(std::tanh(1.6 * (body + click)) / std::tanh(1.6) * note.velocity);
  }
  return out;
}

// A short falling tone under filtered noise. Unlike the kick, the saturation is divided by its
// drive of 1.5, so quiet parts keep their level and peaks stay below 0.67 before velocity.
Signal SnareDrum(const NoteEvent& note, uint32_t seed) {
  Signal out = MakeSignal(0.32);
  Noise noise(seed);
  Svf hiss;
  hiss.Set(2200.0, 0.6);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    phase += (175.0 + 60.0 * std::exp(-t / 0.015)) * kDt;
    const double fade = std::clamp((0.32 - t) / 0.03, 0.0, 1.0);
    hiss.Process(noise.Next());
    const double body = std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t / 0.045) * 0.6;
    const double rattle = (hiss.high * 0.7 + hiss.band * 0.5) * std::exp(-t / 0.11);
    // Gentle saturation tames the noise peaks without dulling the crack.
    out[i] = static_cast<float>(std::tanh(1.5 * (body + rattle)) / 1.5 * fade * note.velocity);
  }
  return out;
}

// Both hats share the filter and differ in length and decay. The fade over the last 20 ms removes
// what the decay leaves: about 4% for the open hat, 2% for the closed one.
Signal HiHat(const NoteEvent& note, uint32_t seed, bool open) {
  const double length = open ? 0.5 : 0.09;
  const double decay = open ? 0.15 : 0.022;
  Signal out = MakeSignal(length);
  Noise noise(seed);
  Svf filter;
  filter.Set(7800.0, 0.9);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    filter.Process(noise.Next());
    const double fade = std::clamp((length - t) / 0.02, 0.0, 1.0);
    out[i] = static_cast<float>(filter.high * std::exp(-t / decay) * fade * note.velocity);
  }
  return out;
}

Signal Crash(const NoteEvent& note, uint32_t seed) {
  const double length = 2.6;
  Signal out = MakeSignal(length);
  Noise noise(seed);
  Svf filter;
  filter.Set(5200.0, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * kDt;
    filter.Process(noise.Next());
    // The decay leaves about 3% at 2.6 s; the long fade takes it to silence gradually.
    const double fade = std::clamp((length - t) / 0.3, 0.0, 1.0);
    out[i] = static_cast<float>(filter.high * std::exp(-t / 0.75) * fade * note.velocity);
  }
  return out;
}

Signal Riser(const NoteEvent& note, uint32_t seed) {
  const double length = Seconds(note.length);
  Signal out = MakeSignal(length);
  Noise noise(seed);
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    // A note of zero length gives an empty signal, so this division is never reached with a zero
    // length.
    const double x = std::min(i * kDt / length, 1.0);
    // Rises five octaves, from 250 Hz to 8000 Hz, at an even rate in pitch: at x = 0.6 the factor
    // is 8 and the cutoff 2000 Hz.
    filter.Set(250.0 * std::pow(32.0, x), 2.5);
    filter.Process(noise.Next());
    // Swells, then closes in the last few milliseconds so the drop lands cleanly.
    const double close = std::clamp((length - i * kDt) / 0.01, 0.0, 1.0);
    out[i] = static_cast<float>(filter.band * x * x * close * note.velocity);
  }
  return out;
}

}  // namespace music
