/*
 * Generates sound one sample at a time at kRate and writes a finished buffer as a WAV file.
 * Oscillators, filters, voices and strings keep their phase or delay line between calls, so a
 * sounding note needs its own objects and one Next call per sample, in order; the envelope is
 * worked out from time alone. Voice mixes pulse and noise into three band-pass filters, and Reverb
 * sums parallel combs and then runs them through a chain of all-passes for each channel. WriteWav
 * scales to the loudest sample, so levels before it are only relative.
 */
#include "tools/sound/Synth.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace synth {

namespace {
// Correction that rounds off a jump of height 2 at phase 0, spread over one step `dt` on either
// side. It goes from 0 up to 1 just before the wrap and from -1 back to 0 just after it. With `dt`
// 0 neither branch is taken, so nothing divides by zero.
double PolyBlep(double t, double dt) {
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

double Osc::Next(double freq) {
  // Kept below half a cycle per sample, so one subtraction is enough to wrap the phase at the end.
  const double dt = std::clamp(freq / kRate, 0.0, 0.49);
  double v = 0;
  switch (wave_) {
    case Sine:
      v = std::sin(kTau * phase_);
      break;
    case Saw:
      v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
      break;
    case Square:
    case Pulse25: {
      const double width = wave_ == Square ? 0.5 : 0.25;
      v = phase_ < width ? 1.0 : -1.0;
      v += PolyBlep(phase_, dt);
      double t2 = phase_ - width;
      if (t2 < 0) t2 += 1.0;
      v -= PolyBlep(t2, dt);
      // High for a quarter of the cycle, the pulse averages 0.25 - 0.75 = -0.5.
      if (wave_ == Pulse25) v += 0.5;  // centre the narrow pulse
      break;
    }
    case Triangle: {
      // Integrated square: soft and band-limited.
      double sq = (phase_ < 0.5 ? 1.0 : -1.0) + PolyBlep(phase_, dt);
      double t2 = phase_ + 0.5;
      if (t2 >= 1) t2 -= 1;
      sq -= PolyBlep(t2, dt);
      // The leak of `dt` per sample lets any offset from the start die away. Half a cycle climbs
      // by about 0.5, from -0.25 to 0.25, hence the factor 4 below.
      tri_ = dt * sq + (1 - dt) * tri_;
      v = tri_ * 4.0;
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return v;
}

Osc::Wave WaveByName(const std::string& n) {
  if (n == "triangle") return Osc::Triangle;
  if (n == "saw") return Osc::Saw;
  if (n == "square") return Osc::Square;
  if (n == "pulse") return Osc::Pulse25;
  return Osc::Sine;
}

double Filter::Next(double in, double cutoff, double q) {
  // The divisor holds 2 * kRate because the loop below runs twice per sample. The order inside it
  // matters: low takes the old band, high the new low, and band the new high.
  const double f = 2.0 * std::sin(3.141592653589793 * std::clamp(cutoff, 10.0, kRate * 0.45) / (2.0 * kRate));
  const double damp = 1.0 / std::max(q, 0.5);
  double high = 0;
  for (int i = 0; i < 2; ++i) {
    low_ += f * band_;
    high = in - low_ - damp * band_;
    band_ += f * high;
  }
  switch (kind_) {
    case LowPass:
      return low_;
    case HighPass:
      return high;
    case BandPass:
      return band_;
  }
  return low_;
}

Filter::Kind FilterByName(const std::string& n) {
  if (n == "highpass") return Filter::HighPass;
  if (n == "bandpass") return Filter::BandPass;
  return Filter::LowPass;
}

// Past the attack the level nears sustain exponentially: with the default values, one decay time
// in, it is 0.7 + 0.3 * 0.37 = 0.81.
double Adsr::At(double t, double held) const {
  if (t < 0) return 0;
  auto level = [&](double x) {
    if (x < attack) return attack > 0 ? x / attack : 1.0;
    x -= attack;
    if (decay <= 0) return sustain;
    return sustain + (1.0 - sustain) * std::exp(-x / decay);
  };
  if (t < held) return level(t);
  if (release <= 0) return 0;
  const double r = (t - held) / release;
  // Fades from the level reached at `held`, so a note let go during its attack does not jump. The
  // square makes it a quarter of that level halfway through the release.
  return r >= 1 ? 0 : level(held) * (1 - r) * (1 - r);
}

// Counts semitones from A4. "F#3" is -4 + 1 - 12 = -15, which gives about 185 Hz. Several sharps
// or flats add up, and a name without an octave digit is refused.
double NoteFrequency(const std::string& name) {
  if (name.size() < 2) return 0;
  static const std::map<char, int> kSteps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
  auto it = kSteps.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  if (it == kSteps.end()) return 0;
  int semis = it->second;
  size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
    semis += name[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  int octave = std::atoi(name.c_str() + i);
  semis += (octave - 4) * 12;
  return 440.0 * std::pow(2.0, semis / 12.0);
}

Formants VowelByName(const std::string& n) {
  if (n == "a" || n == "ah") return {800, 1200, 2500};
  if (n == "e" || n == "ay") return {500, 1800, 2500};
  if (n == "i" || n == "ee") return {300, 2300, 3000};
  if (n == "u") return {320, 800, 2300};
  return {480, 850, 2600};  // "o", "oh"
}

double Voice::Next(double pitch, const Formants& f, double breath) {
  // Glottal pulse: a sharp saw-like rise and fall, rich in harmonics.
  phase_ += pitch / kRate;
  if (phase_ >= 1) phase_ -= 1;
  double glottis = phase_ < 0.6 ? std::sin(3.141592653589793 * phase_ / 0.6) : 0.0;
  // Squaring narrows the half sine; the result runs from -0.7 to 1.3.
  glottis = glottis * glottis * 2.0 - 0.7;
  const double src = glottis * (1 - breath) + noise_.Next() * breath;
  return b1_.Next(src, f.f1, 8) * 1.0 + b2_.Next(src, f.f2, 10) * 0.6 + b3_.Next(src, f.f3, 12) * 0.3;
}

Pluck::Pluck(double freq, double brightness, std::uint32_t seed) : brightness_(brightness) {
  // The line holds one period in whole samples: 440 Hz gives 100. The floor of 20 Hz bounds its
  // length, and Next needs at least two samples to average.
  const size_t n = std::max<size_t>(2, static_cast<size_t>(kRate / std::max(freq, 20.0)));
  line_.resize(n);
  Noise noise(seed);
  // A softened burst: the first pass of the string's filter, so high notes do not hiss.
  double prev = 0;
  for (auto& v : line_) {
    double x = noise.Next();
    v = prev = prev + (x - prev) * (0.3 + 0.7 * brightness);
  }
}

double Pluck::Next() {
  const size_t next = (pos_ + 1) % line_.size();
  const double out = line_[pos_];
  const double avg = 0.5 * (line_[pos_] + line_[next]);
  // Each trip round the line loses a little level and treble. A short line is passed more often
  // per second, so high notes die away sooner. Lower brightness leans more on the previous result.
  line_[pos_] = (brightness_ * avg + (1 - brightness_) * last_) * 0.996;
  last_ = line_[pos_];
  pos_ = next;
  return out;
}

// Room 0 to 1 gives a feedback of 0.7 to 0.98; it has to stay below 1 or the combs would grow
// without end. The right channel's lines are 23 samples longer, so the two sides differ.
Reverb::Reverb(double room, double damp) : feedback_(0.7 + 0.28 * room), damp_(damp) {
  const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491};
  const int alls[] = {556, 441, 341};
  for (int c : combs) {
    combsL_.push_back({std::vector<double>(static_cast<size_t>(c), 0.0)});
    combsR_.push_back({std::vector<double>(static_cast<size_t>(c + 23), 0.0)});
  }
  for (int a : alls) {
    allL_.push_back({std::vector<double>(static_cast<size_t>(a), 0.0)});
    allR_.push_back({std::vector<double>(static_cast<size_t>(a + 23), 0.0)});
  }
}

double Reverb::Run(Comb& c, double in) {
  double out = c.buf[c.pos];
  // A low-pass inside the loop: more damping makes the echoes lose their treble faster.
  c.store = out * (1 - damp_) + c.store * damp_;
  c.buf[c.pos] = in + c.store * feedback_;
  c.pos = (c.pos + 1) % c.buf.size();
  return out;
}

double Reverb::Run(AllPass& a, double in) {
  double b = a.buf[a.pos];
  double out = b - in;
  a.buf[a.pos] = in + b * 0.5;
  a.pos = (a.pos + 1) % a.buf.size();
  return out;
}

// Gives the reverberation alone; the caller adds the direct sound.
void Reverb::Process(double in, double& left, double& right) {
  in *= 0.03;
  double l = 0, r = 0;
  for (auto& c : combsL_) l += Run(c, in);
  for (auto& c : combsR_) r += Run(c, in);
  for (auto& a : allL_) l = Run(a, l);
  for (auto& a : allR_) r = Run(a, r);
  left = l;
  right = r;
}

bool WriteWav(const std::string& file, const std::vector<double>& samples, int channels, double peak,
              std::string& error) {
  // The tiny floor keeps silence from dividing by zero.
  double top = 1e-9;
  for (double v : samples) top = std::max(top, std::abs(v));
  const double scale = peak * 32767.0 / top;
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    error = file + ": cannot be created";
    return false;
  }
  // Bytes are written one by one, low byte first as WAV wants, whatever the machine's own order.
  auto put32 = [f](std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto put16 = [f](std::uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
  put32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16);
  put16(1);
  put16(static_cast<std::uint16_t>(channels));
  put32(kRate);
  put32(static_cast<std::uint32_t>(kRate * channels * 2));
  put16(static_cast<std::uint16_t>(channels * 2));
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(bytes);
  for (double v : samples) {
    long s = std::lround(v * scale);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp<long>(s, -32768, 32767))));
  }
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) error = file + ": cannot be written";
  return ok;
}

}  // namespace synth
