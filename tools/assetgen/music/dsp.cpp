/*
 * Turns frequencies, noise and times into samples, one call per sample. An oscillator's frequency
 * is set first; its output methods read the current phase and then advance it, so calling two of
 * them on one oscillator would move it twice. Filters keep their memory between calls, while the
 * envelope is computed afresh from the time it is given.
 */
#include "tools/assetgen/music/dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/music/stereo_buffer.h"

namespace music {
namespace {

// Correction around a discontinuity of height 2 at phase 0, over one sample on each side.
double PolyBlep(double t, double dt) {
  // Just after the edge the correction runs from -1 to 0, just before it from 0 to 1. A saw
  // therefore passes through 0 at the wrap instead of jumping from 1 to -1. With dt = 0 neither
  // branch is taken, so nothing is divided by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double MidiToHertz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A step of at most 0.45 keeps the tone below half the sample rate, lets Advance wrap with one
// subtraction and stops PolyBlep's two windows from overlapping.
void Oscillator::SetFrequency(double hertz) { step_ = std::clamp(hertz / kSampleRate, 0.0, 0.45); }

void Oscillator::Advance() {
  phase_ += step_;
  if (phase_ >= 1.0) phase_ -= 1.0;
}

double Oscillator::Saw() {
  const double value = 2.0 * phase_ - 1.0 - PolyBlep(phase_, step_);
  Advance();
  return value;
}

double Oscillator::Pulse(double duty) {
  duty = std::clamp(duty, 0.05, 0.95);
  double value = phase_ < duty ? 1.0 : -1.0;
  value += PolyBlep(phase_, step_);
  // Shifts the phase so that the falling edge sits at 0: with duty 0.32, phase 0.32 becomes 1.0
  // and wraps to 0.
  double falling = phase_ + 1.0 - duty;
  if (falling >= 1.0) falling -= 1.0;
  value -= PolyBlep(falling, step_);
  Advance();
  // The raw mean is 2 * duty - 1, or -0.36 at duty 0.32. Removing it keeps a duty sweep from
  // moving the signal's centre.
  return value - (2.0 * duty - 1.0);
}

double Oscillator::Triangle() {
  const double value = phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_;
  Advance();
  return value;
}

double Oscillator::Sine() {
  const double value = std::sin(2.0 * std::numbers::pi * phase_);
  Advance();
  return value;
}

// A nonzero state never becomes zero under these shifts, and the constructor replaces a zero seed.
double Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

void Svf::Set(double cutoffHertz, double resonance) {
  // Staying below half the sample rate keeps the tangent finite and positive.
  const double cutoff = std::clamp(cutoffHertz, 20.0, kSampleRate * 0.45);
  g_ = std::tan(std::numbers::pi * cutoff / kSampleRate);
  k_ = 1.0 / std::max(resonance, 0.5);
}

void Svf::Process(double in) {
  const double a1 = 1.0 / (1.0 + g_ * (g_ + k_));
  const double a2 = g_ * a1;
  const double a3 = g_ * a2;
  const double v3 = in - ic2_;
  const double v1 = a1 * ic1_ + a2 * v3;
  const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  low = v2;
  band = v1;
  high = in - k_ * v1 - v2;
}

OnePoleLowpass::OnePoleLowpass(double cutoffHertz)
    : a_(1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHertz / kSampleRate)) {}

double OnePoleLowpass::Process(double in) {
  state_ += a_ * (in - state_);
  return state_;
}

double Adsr::At(double t, double gate) const {
  auto held = [this](double time) {
    if (time < attack) return time / attack;
    const double d = time - attack;
    // After one decay time about 5% of the way from 1 to sustain is left, since exp(-3) is 0.05.
    return sustain + (1.0 - sustain) * std::exp(-3.0 * d / decay);
  };
  if (t < gate) return held(t);
  const double released = t - gate;
  if (released >= release) return 0.0;
  // Fades from the level at gate end: no step when a short note is cut during its attack.
  const double left = 1.0 - released / release;
  return held(gate) * left * left;
}

}  // namespace music
