#pragma once
// The building blocks of the sound generator: oscillators, envelopes, filters, a formant
// voice, plucked strings, drums and a small reverb. Everything is deterministic (noise comes
// from seeded generators), so the same recipe always gives the same file.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

/// Small, seeded noise source.
class Noise {
 public:
  explicit Noise(std::uint32_t seed = 1) : s_(seed ? seed : 1) {}
  /// White noise in -1..1.
  double Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_) / 2147483648.0 - 1.0;
  }
  /// Uniform in lo..hi.
  double Range(double lo, double hi) { return lo + (hi - lo) * (Next() * 0.5 + 0.5); }

 private:
  std::uint32_t s_;
};

/// Band-limited oscillator (PolyBLEP for the edges of saw and pulse waves).
class Osc {
 public:
  enum Wave { Sine, Triangle, Saw, Square, Pulse25 };
  explicit Osc(Wave w = Sine, double phase = 0) : wave_(w), phase_(phase) {}
  double Next(double freq);

 private:
  Wave wave_;
  double phase_;
  double tri_ = 0;
};

Osc::Wave WaveByName(const std::string& name);

/// A state-variable filter (Chamberlin, oversampled twice for stable high cut-offs).
class Filter {
 public:
  enum Kind { LowPass, HighPass, BandPass };
  explicit Filter(Kind k = LowPass) : kind_(k) {}
  double Next(double in, double cutoff, double q);

 private:
  Kind kind_;
  double low_ = 0, band_ = 0;
};

Filter::Kind FilterByName(const std::string& name);

/// Attack-decay-sustain-release envelope over a note of known length (seconds).
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
  /// Level at `t` seconds into a note held for `held` seconds.
  double At(double t, double held) const;
  /// Seconds the note sounds in all, release included.
  double Length(double held) const { return held + release; }
};

/// Frequency of a note name such as "C4", "F#3", "Bb5" (A4 = 440 Hz); 0 when not a note.
double NoteFrequency(const std::string& name);

/// Vowel formants (F1, F2, F3 in Hz) for "a", "e", "i", "o", "u", "ah", "oh", "ay", "ee".
struct Formants {
  double f1, f2, f3;
};
Formants VowelByName(const std::string& name);

/// A sung vowel: a glottal pulse train through three formant band-passes.
class Voice {
 public:
  explicit Voice(std::uint32_t seed = 7) : noise_(seed) {}
  /// One sample at `pitch` Hz with the formants `f`; `breath` mixes in noise (0..1).
  double Next(double pitch, const Formants& f, double breath);

 private:
  double phase_ = 0;
  Filter b1_{Filter::BandPass}, b2_{Filter::BandPass}, b3_{Filter::BandPass};
  Noise noise_;
};

/// Karplus-Strong plucked string.
class Pluck {
 public:
  Pluck(double freq, double brightness, std::uint32_t seed);
  double Next();

 private:
  std::vector<double> line_;
  size_t pos_ = 0;
  double brightness_;
  double last_ = 0;
};

/// A mono-in, stereo-out room (Freeverb's combs and all-passes, fewer of them).
class Reverb {
 public:
  explicit Reverb(double room = 0.8, double damp = 0.3);
  void Process(double in, double& left, double& right);

 private:
  struct Comb {
    std::vector<double> buf;
    size_t pos = 0;
    double store = 0;
  };
  struct AllPass {
    std::vector<double> buf;
    size_t pos = 0;
  };
  double Run(Comb& c, double in);
  static double Run(AllPass& a, double in);
  std::vector<Comb> combsL_, combsR_;
  std::vector<AllPass> allL_, allR_;
  double feedback_, damp_;
};

/// Writes 16-bit PCM; samples are interleaved when `channels` is 2. Scales so the peak sits at
/// `peak` (0..1) of full scale.
bool WriteWav(const std::string& file, const std::vector<double>& samples, int channels, double peak,
              std::string& error);

}  // namespace synth
