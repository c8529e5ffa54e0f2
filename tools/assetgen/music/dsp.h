#pragma once
// Building blocks of the voices: band-limited oscillators (polyBLEP edges, so high notes stay clean),
// a seeded noise source, filters and an ADSR envelope. All state is explicit; nothing is shared.
#include <cstdint>

namespace music {

double MidiToHertz(double note);

// A phase accumulator in 0..1 with band-limited saw and pulse outputs.
class Oscillator {
 public:
  void SetFrequency(double hertz);
  double Saw();                   // -1..1, then advances
  double Pulse(double duty);      // zero mean, then advances
  double Triangle();              // -1..1, then advances
  double Sine();                  // then advances
 private:
  void Advance();
  double phase_ = 0.0;
  double step_ = 0.0;
};

// xorshift32: white noise in -1..1 from a fixed seed.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  double Next();
 private:
  uint32_t state_;
};

// Two-pole state-variable filter (trapezoidal); cutoff may change every sample.
class Svf {
 public:
  void Set(double cutoffHertz, double resonance);  // resonance 0.5 (soft) .. 10 (sharp)
  void Process(double in);
  double low = 0.0, band = 0.0, high = 0.0;
 private:
  double g_ = 0.1, k_ = 1.4;
  double ic1_ = 0.0, ic2_ = 0.0;
};

class OnePoleLowpass {
 public:
  explicit OnePoleLowpass(double cutoffHertz);
  double Process(double in);
 private:
  double a_;
  double state_ = 0.0;
};

// Attack, decay to sustain, release after the gate; times in seconds.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.05;
  // Level at `t` seconds after note-on for a gate of `gate` seconds.
  double At(double t, double gate) const;
};

}  // namespace music
