// critters-soundgen: makes the game's sounds from the recipes kept beside it.
//
//   critters-soundgen effects RECIPES.json OUTDIR     one WAV per effect (mono)
//   critters-soundgen music SONG.json OUT.wav        one stereo WAV (encode it to Ogg after)
//
// tools/sound/make-sounds.sh runs both over every recipe and encodes the music; see README.md.

#include "platform/core/CommandLineParser.h"
#include "tools/sound/Synth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;
using namespace synth;

namespace {

/// A value that may sweep: a number, or [from, to] over the layer's length.
struct Sweep {
  double from = 0, to = 0;
  bool exponential = true;
  // `u` runs from 0 to 1. An exponential sweep moves by equal ratios, as pitch is heard: 200 to
  // 800 is at 400 halfway, where a linear one is at 500. With an end at zero or below no ratio
  // exists, so it goes linearly.
  double At(double u) const {
    if (from == to) return from;
    if (exponential && from > 0 && to > 0) return from * std::pow(to / from, u);
    return from + (to - from) * u;
  }
};

Sweep ReadSweep(const json& j, const char* key, double fallback, bool exponential = true) {
  Sweep s{fallback, fallback, exponential};
  // Looked up first because reading a missing key from a const json object is undefined. A missing
  // key gives a constant sweep at the fallback.
  if (!j.contains(key)) return s;
  const json& v = j[key];
  if (v.is_number()) {
    s.from = s.to = v.get<double>();
  } else if (v.is_array() && v.size() == 2) {
    s.from = v[0].get<double>();
    s.to = v[1].get<double>();
  } else {
    throw std::runtime_error(std::string("\"") + key + "\" wants a number or [from, to]");
  }
  return s;
}

Adsr ReadEnvelope(const json& j) {
  Adsr e;
  e.attack = j.value("attack", 0.002);
  e.decay = j.value("decay", 0.0);
  // The default depends on the decay read just above: without one the sound holds at full level,
  // with one it fades towards silence unless the recipe names a sustain.
  e.sustain = j.value("sustain", e.decay > 0 ? 0.0 : 1.0);
  e.release = j.value("release", 0.02);
  return e;
}

// ---------------------------------------------------------------------------------------
// Effects: layers of tones, noise, voices, plucks and FM bells, each with its envelope.

void RenderLayer(const json& L, std::vector<double>& out) {
  // The layer is added onto what `out` already holds, so layers may overlap in any order. Missing
  // settings take the defaults given here.
  const std::string type = L.value("type", "tone");
  const double start = L.value("start", 0.0);
  const double held = L.value("length", 0.1);
  const double gain = L.value("gain", 1.0);
  const Adsr env = ReadEnvelope(L);
  const Sweep freq = ReadSweep(L, "freq", 440);
  const Sweep cutoff = ReadSweep(L, "cutoff", 0);
  const double q = L.value("q", 0.8);
  const auto seed = static_cast<std::uint32_t>(L.value("seed", 1));
  const std::string filterName = L.value("filter", "");
  double vibRate = 0, vibDepth = 0;
  if (L.contains("vibrato")) {
    vibRate = L["vibrato"][0].get<double>();
    vibDepth = L["vibrato"][1].get<double>();
  }
  const int count = L.value("repeat", 1);
  // Repeats start `every` seconds apart, and the two factors build up: a repeatGain of 0.5 gives
  // gains of 1, 0.5 and 0.25.
  const double every = L.value("every", 0.1);
  const double repeatGain = L.value("repeatGain", 1.0);
  const double repeatPitch = L.value("repeatPitch", 1.0);

  for (int r = 0; r < count; ++r) {
    const double t0 = start + r * every;
    const double g = gain * std::pow(repeatGain, r);
    const double pitchFactor = std::pow(repeatPitch, r);
    const size_t first = static_cast<size_t>(t0 * kRate);
    const size_t n = static_cast<size_t>(env.Length(held) * kRate);
    // Only ever grows, so a short layer does not cut off a longer one before it.
    if (out.size() < first + n) out.resize(first + n, 0.0);

    // Made afresh for each repeat, so no phase or filter ringing carries over from the one before.
    Osc osc(WaveByName(L.value("wave", "sine")));
    Osc mod(Osc::Sine);
    Filter filter(FilterByName(filterName));
    // A different seed for each repeat keeps a row of noise bursts from sounding identical.
    Noise noise(seed + static_cast<std::uint32_t>(r) * 7919u);
    Voice voice(seed + static_cast<std::uint32_t>(r));
    std::vector<Formants> vowels;
    if (L.contains("vowels"))
      for (const auto& v : L["vowels"]) vowels.push_back(VowelByName(v.get<std::string>()));
    if (vowels.empty()) vowels.push_back(VowelByName("o"));
    // The string's length is fixed here from the start of the sweep, so a later sweep or vibrato
    // does not bend a pluck.
    Pluck pluck(freq.from * pitchFactor, L.value("brightness", 0.5), seed);
    const Sweep index = ReadSweep(L, "index", 2.0, false);
    const double ratio = L.value("ratio", 3.5);
    const double breath = L.value("breath", 0.05);

    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Reaches 1 when the note is let go and stays there, so sweeps rest at their end value
      // during the release. The tiny minimum guards a length of 0.
      const double u = std::min(1.0, t / std::max(held, 1e-6));
      double f = freq.At(u) * pitchFactor;
      // The depth is in semitones: 12 would swing the pitch an octave up and down.
      if (vibDepth > 0) f *= std::pow(2.0, vibDepth / 12.0 * std::sin(kTau * vibRate * t));
      double v = 0;
      if (type == "tone") {
        v = osc.Next(f);
      } else if (type == "noise") {
        v = noise.Next();
      } else if (type == "voice") {
        // Glide through the vowels over the length.
        double pos = u * static_cast<double>(vowels.size() - 1);
        // With four vowels, u = 0.5 gives pos 1.5: halfway between the second and the third. At u
        // = 1 both indices are the last vowel, so nothing is read past the end.
        size_t a = std::min(static_cast<size_t>(pos), vowels.size() - 1);
        size_t b = std::min(a + 1, vowels.size() - 1);
        double w = pos - static_cast<double>(a);
        Formants fm{vowels[a].f1 + (vowels[b].f1 - vowels[a].f1) * w, vowels[a].f2 + (vowels[b].f2 - vowels[a].f2) * w,
                    vowels[a].f3 + (vowels[b].f3 - vowels[a].f3) * w};
        v = voice.Next(f, fm, breath) * 0.5;
      } else if (type == "pluck") {
        v = pluck.Next();
      } else if (type == "fm") {
        // The modulator runs at `ratio` times the pitch, and `index` sets how far it pushes the
        // phase, and so how many overtones sound.
        v = std::sin(kTau * t * f + index.At(u) * mod.Next(f * ratio));
      } else {
        throw std::runtime_error("unknown layer type \"" + type + "\"");
      }
      // Without a cutoff of its own the filter follows the note's current pitch.
      if (!filterName.empty()) v = filter.Next(v, cutoff.At(u) > 0 ? cutoff.At(u) : f, q);
      // The envelope comes after the filter, so the filter's own ringing fades with the note too.
      out[first + i] += v * g * env.At(t, held);
    }
  }
}

/// A cheering crowd: many small voices rising on "yay" with hand claps.
void RenderCrowd(const json& L, std::vector<double>& out) {
  const double start = L.value("start", 0.0);
  const double held = L.value("length", 1.5);
  const int voices = L.value("count", 12);
  const int claps = L.value("claps", 20);
  const double gain = L.value("gain", 1.0);
  // One generator supplies every draw below, and a braced list is evaluated from left to right, so
  // the same seed gives the same crowd. Adding or moving a draw changes all that follow it.
  Noise rnd(static_cast<std::uint32_t>(L.value("seed", 5)));
  for (int v = 0; v < voices; ++v) {
    // Each voice is written as an ordinary layer and handed to RenderLayer. Start, length, gain,
    // vibrato rate and pitch vary, so the voices do not move as one.
    json one = {{"type", "voice"},
                {"start", start + rnd.Range(0.0, 0.25)},
                {"length", held * rnd.Range(0.6, 1.0)},
                {"attack", 0.05},
                {"release", 0.3},
                {"gain", gain * rnd.Range(0.5, 1.0)},
                {"vowels", json::array({"e", "ay", "ee", "e"})},
                {"vibrato", json::array({rnd.Range(5.0, 7.0), 0.4})},
                {"breath", 0.25},
                {"seed", 100 + v}};
    double p = rnd.Range(L.value("low", 260.0), L.value("high", 520.0));
    // Each voice slides up by 15 to 40 percent over its length.
    one["freq"] = json::array({p, p * rnd.Range(1.15, 1.4)});
    RenderLayer(one, out);
  }
  for (int c = 0; c < claps; ++c) {
    // A clap is 4 ms of band-passed noise with a short release; its own cutoff and seed make it
    // differ from its neighbours.
    json clap = {{"type", "noise"},
                 {"start", start + rnd.Range(0.05, held)},
                 {"length", 0.004},
                 {"release", 0.05},
                 {"filter", "bandpass"},
                 {"cutoff", rnd.Range(1200.0, 2200.0)},
                 {"q", 1.5},
                 {"gain", gain * rnd.Range(0.6, 1.2)},
                 {"seed", 300 + c}};
    RenderLayer(clap, out);
  }
}

// Writes one file per entry and stops at the first that cannot be written, leaving the earlier
// ones in place. The folder has to exist, since WriteWav only opens files. A malformed recipe
// throws and is reported by main.
int Effects(const std::string& recipes, const std::string& outDir) {
  std::ifstream in(recipes);
  if (!in) {
    std::fprintf(stderr, "critters-soundgen: %s cannot be read\n", recipes.c_str());
    return 1;
  }
  json doc = json::parse(in);
  for (const auto& [name, fx] : doc.items()) {
    std::vector<double> samples;
    for (const auto& layer : fx.at("layers")) {
      if (layer.value("type", "") == "crowd")
        RenderCrowd(layer, samples);
      else
        RenderLayer(layer, samples);
    }
    // Silence after the last layer, given in seconds: 0.5 adds 22050 samples.
    samples.resize(samples.size() + static_cast<size_t>(fx.value("tail", 0.0) * kRate), 0.0);
    std::string error;
    const std::string file = outDir + "/" + name + ".wav";
    // Each effect is scaled to its own peak, so the gains of its layers only set their balance
    // with each other.
    if (!WriteWav(file, samples, 1, fx.value("peak", 0.9), error)) {
      std::fprintf(stderr, "critters-soundgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %.2f s\n", file.c_str(), static_cast<double>(samples.size()) / kRate);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Music: sections of note lines per track, played in order.

struct Note {
  double beat;                       // start, in beats from the song's start
  double beats;                      // held
  std::vector<std::string> pitches;  // note names, or drum names
};

// Reads words such as "C4:1.5", "E4+G4:2" or "r:0.5": names joined by "+" sound together, "r" is a
// rest, the number is the length in beats (1 when left out), and a lone "|" is skipped. Starting
// at beat 8, those three words put C4 at 8 and the chord at 9.5, and after the rest `endBeat` is
// 12.
std::vector<Note> ParseLine(const std::string& line, double startBeat, double& endBeat) {
  std::vector<Note> notes;
  std::istringstream words(line);
  std::string w;
  double beat = startBeat;
  while (words >> w) {
    if (w == "|") continue;
    double beats = 1;
    auto colon = w.find(':');
    std::string what = w.substr(0, colon);
    if (colon != std::string::npos) beats = std::stod(w.substr(colon + 1));
    if (what != "r") {
      Note n{beat, beats, {}};
      std::stringstream parts(what);
      std::string p;
      while (std::getline(parts, p, '+')) n.pitches.push_back(p);
      notes.push_back(n);
    }
    // Rests move the time on too, though they leave no note.
    beat += beats;
  }
  endBeat = beat;
  return notes;
}

/// One note of a pitched instrument into a mono buffer, starting at sample `at`.
void RenderNote(const std::string& instrument, double f, double held, double velocity, size_t at,
                std::vector<double>& out, std::uint32_t seed) {
  // The values are attack, decay, sustain and release. Pluck, bell and marimba fade by the
  // formulas further down, so for them the envelope only adds to the length, and `tail` gives the
  // extra seconds they ring. An unknown name keeps the defaults here and is refused in the loop.
  Adsr env;
  double tail = 0;
  if (instrument == "lead")
    env = {0.01, 0.25, 0.55, 0.08};
  else if (instrument == "flute")
    env = {0.05, 0.2, 0.8, 0.12};
  else if (instrument == "bass")
    env = {0.005, 0.2, 0.45, 0.06};
  else if (instrument == "pad")
    env = {0.35, 0.6, 0.75, 0.7};
  else if (instrument == "pluck")
    env = {0.001, 0, 1, 0.08}, tail = 1.2;
  else if (instrument == "bell")
    env = {0.001, 0, 1, 0.05}, tail = 1.6;
  else if (instrument == "marimba")
    env = {0.001, 0, 1, 0.05}, tail = 0.6;
  // A bell held for 0.5 s lasts 0.5 + 0.05 + 1.6 = 2.15 s.
  const double length = env.Length(held) + tail;
  const size_t n = static_cast<size_t>(length * kRate);
  if (out.size() < at + n) out.resize(at + n, 0.0);

  // Different start phases keep layered waves from jumping together at the start of a note.
  Osc a(Osc::Pulse25), b(Osc::Square, 0.3), c(Osc::Saw, 0.6), sub(Osc::Sine), tri(Osc::Triangle);
  Osc s1(Osc::Saw, 0.1), s2(Osc::Saw, 0.4), s3(Osc::Saw, 0.7);
  Filter lp(Filter::LowPass);
  Noise breath(seed);
  Pluck pluck(f, 0.55, seed);
  Osc mod(Osc::Sine);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    if (instrument == "lead") {
      // The vibrato sets in only after 0.15 s, so short notes stay straight.
      double vib = t > 0.15 ? std::pow(2.0, 0.15 / 12.0 * std::sin(kTau * 5.5 * t)) : 1.0;
      // The second wave is slightly sharp: against 440 Hz it runs at 441.3 Hz, and the two beat
      // slowly.
      v = 0.6 * a.Next(f * vib) + 0.4 * b.Next(f * vib * 1.003);
      // The cutoff falls from 3500 towards 900 Hz, which makes the start bright and the rest
      // mellow.
      v = lp.Next(v, 900 + 2600 * std::exp(-t / 0.25), 0.9) * env.At(t, held);
    } else if (instrument == "flute") {
      double vib = std::pow(2.0, 0.1 / 12.0 * std::sin(kTau * 5.0 * t));
      v = 0.8 * sub.Next(f * vib) + 0.25 * tri.Next(f * 2 * vib) + 0.05 * breath.Next();
      v *= env.At(t, held);
    } else if (instrument == "bass") {
      // A saw at the written pitch over a sine an octave below it.
      v = 0.55 * c.Next(f) + 0.6 * sub.Next(f * 0.5);
      v = lp.Next(v, 250 + 900 * std::exp(-t / 0.12), 1.1) * env.At(t, held);
    } else if (instrument == "pad") {
      // Eight cents, a ratio of about 1.0046: one saw is in tune, one above and one below, which
      // widens the sound without shifting its centre.
      const double d = std::pow(2.0, 8.0 / 1200.0);
      v = (s1.Next(f) + s2.Next(f * d) + s3.Next(f / d)) / 3.0;
      v = lp.Next(v, 1400, 0.7) * env.At(t, held);
    } else if (instrument == "pluck") {
      // The string rings by itself while held; letting go adds a faster fade.
      v = pluck.Next() * (t < held ? 1.0 : std::exp(-(t - held) / 0.35));
    } else if (instrument == "bell") {
      // The index drops from 3 to 0.4, so the clang of the strike gives way to a purer tone.
      double idx = 0.4 + 2.6 * std::exp(-t / 0.3);
      v = std::sin(kTau * f * t + idx * mod.Next(f * 3.5)) * std::exp(-t / 0.7);
    } else if (instrument == "marimba") {
      // The partial two octaves up dies within a fraction of the main tone's fade, leaving just a
      // knock at the start.
      v = (std::sin(kTau * f * t) + 0.35 * std::sin(kTau * 4 * f * t) * std::exp(-t / 0.05)) * std::exp(-t / 0.3);
    } else {
      throw std::runtime_error("unknown instrument \"" + instrument + "\"");
    }
    out[at + i] += v * velocity;
  }
}

/// One drum hit: k kick, s snare, h closed hat, o open hat, c crash, t tom.
void RenderDrum(const std::string& d, double velocity, size_t at, std::vector<double>& out, std::uint32_t seed) {
  // Long enough for each hit's own fade; a drum takes no notice of the length written for its
  // note.
  double length = d == "c" ? 1.5 : d == "o" ? 0.35 : 0.3;
  const size_t n = static_cast<size_t>(length * kRate);
  if (out.size() < at + n) out.resize(at + n, 0.0);
  Noise noise(seed);
  Filter hp(Filter::HighPass), bp(Filter::BandPass);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    if (d == "k") {
      double f = 45 + 110 * std::exp(-t / 0.03);
      // The pitch falls from 155 towards 45 Hz, so the phase is summed step by step; that way each
      // sample advances by the frequency of its own moment.
      phase += f / kRate;
      v = std::sin(kTau * phase) * std::exp(-t / 0.16) * 1.2 + noise.Next() * std::exp(-t / 0.003) * 0.3;
    } else if (d == "t") {
      double f = 90 + 80 * std::exp(-t / 0.05);
      phase += f / kRate;
      v = std::sin(kTau * phase) * std::exp(-t / 0.2);
    } else if (d == "s") {
      phase += 190.0 / kRate;
      v = 0.5 * std::sin(kTau * phase) * std::exp(-t / 0.05) + bp.Next(noise.Next(), 2500, 0.7) * std::exp(-t / 0.09);
    } else if (d == "h" || d == "o") {
      // Open and closed hats share one sound and differ only in how fast it fades.
      v = 0.5 * hp.Next(noise.Next(), 7500, 0.8) * std::exp(-t / (d == "h" ? 0.03 : 0.15));
    } else if (d == "c") {
      v = 0.45 * hp.Next(noise.Next(), 4500, 0.7) * std::exp(-t / 0.6);
    } else {
      throw std::runtime_error("unknown drum \"" + d + "\"");
    }
    out[at + i] += v * velocity;
  }
}

// Works in three passes: lay the sections out on one beat line, render each track to mono and mix
// it into the shared buffers, then run the reverb over the whole mix and write it. A missing
// "tracks", "sections" or "order" throws and ends up in main.
int Music(const std::string& songFile, const std::string& outFile) {
  std::ifstream in(songFile);
  if (!in) {
    std::fprintf(stderr, "critters-soundgen: %s cannot be read\n", songFile.c_str());
    return 1;
  }
  json song = json::parse(in);
  const double secondsPerBeat = 60.0 / song.value("tempo", 110.0);
  const double swing = song.value("swing", 0.0);  // delays every second eighth, in beats
  const json& tracks = song.at("tracks");
  const json& sections = song.at("sections");

  std::vector<double> left, right;
  Reverb reverb(song.value("room", 0.75), 0.35);
  // What the tracks send to the reverb, in mono; one room serves the whole song.
  std::vector<double> send;
  double songBeat = 0;
  std::map<std::string, std::vector<Note>> notesByTrack;
  for (const auto& sectionName : song.at("order")) {
    const json& section = sections.at(sectionName.get<std::string>());
    double longest = 0;
    for (const auto& [track, line] : section.items()) {
      double end = 0;
      auto notes = ParseLine(line.get<std::string>(), songBeat, end);
      auto& all = notesByTrack[track];
      all.insert(all.end(), notes.begin(), notes.end());
      // The longest line sets the section's length. If one track writes 6 beats and another 8, the
      // first rests for 2, and the next section starts together for both.
      longest = std::max(longest, end - songBeat);
    }
    songBeat += longest;
  }

  // Counts on over all tracks, so each note gets noise of its own. Adding a note changes the seeds
  // of those rendered after it.
  std::uint32_t seed = 1;
  for (const auto& [track, settings] : tracks.items()) {
    const std::string instrument = settings.value("instrument", "lead");
    const double gain = settings.value("gain", 0.5);
    const double pan = std::clamp(settings.value("pan", 0.0), -1.0, 1.0);
    const double wet = settings.value("reverb", 0.3);
    // Semitones to a frequency ratio: 12 doubles the pitch. Drums do not use it.
    const double transpose = std::pow(2.0, settings.value("transpose", 0) / 12.0);
    std::vector<double> mono;
    // A track that no section mentions gets an empty list here and adds nothing. Lines for a name
    // absent from "tracks" are never rendered.
    for (const Note& note : notesByTrack[track]) {
      double beat = note.beat;
      // Swing: the off-beat eighths come a little late.
      double frac = beat - std::floor(beat);
      // Only notes exactly halfway between beats move: with a swing of 1/6, beat 2.5 becomes
      // 2.667, a triplet feel. The tolerance absorbs rounding from summed lengths.
      if (swing > 0 && std::abs(frac - 0.5) < 1e-6) beat += swing;
      const size_t at = static_cast<size_t>(beat * secondsPerBeat * kRate);
      // Notes on a whole beat play at full level, others a little softer.
      const double accent = std::abs(beat - std::floor(beat)) < 1e-6 ? 1.0 : 0.85;
      for (const auto& p : note.pitches) {
        ++seed;
        if (instrument == "drums") {
          RenderDrum(p, gain * accent, at, mono, seed);
        } else {
          const double f = NoteFrequency(p);
          if (f <= 0) throw std::runtime_error("track " + track + ": \"" + p + "\" is not a note");
          // Holding 92 percent of the written length leaves a small gap, so repeated notes stay
          // apart: a beat of 0.5 s is held for 0.46 s.
          RenderNote(instrument, f * transpose, note.beats * secondsPerBeat * 0.92, gain * accent, at, mono, seed);
        }
      }
    }
    // Pan -1 to 1 becomes an angle from 0 to 90 degrees. The squares of both gains add up to 1, so
    // loudness stays even: the centre gives 0.707 on each side.
    const double gl = std::cos((pan + 1) * 0.25 * 3.141592653589793);
    const double gr = std::sin((pan + 1) * 0.25 * 3.141592653589793);
    // The three buffers grow together, so checking one is enough.
    if (left.size() < mono.size()) {
      left.resize(mono.size(), 0.0);
      right.resize(mono.size(), 0.0);
      send.resize(mono.size(), 0.0);
    }
    for (size_t i = 0; i < mono.size(); ++i) {
      left[i] += mono[i] * gl;
      right[i] += mono[i] * gr;
      send[i] += mono[i] * wet;
    }
  }
  // The room rings on after the last note.
  const size_t tail = static_cast<size_t>(song.value("tail", 1.5) * kRate);
  left.resize(left.size() + tail, 0.0);
  right.resize(right.size() + tail, 0.0);
  send.resize(send.size() + tail, 0.0);
  std::vector<double> stereo(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    double rl = 0, rr = 0;
    // The reverb carries its echoes from sample to sample, so this loop has to run once, in order,
    // over the whole song.
    reverb.Process(send[i], rl, rr);
    // Gentle saturation keeps the peaks round.
    stereo[2 * i] = std::tanh(left[i] + rl);
    stereo[2 * i + 1] = std::tanh(right[i] + rr);
  }
  // Fade the last half second so the end never clicks.
  const size_t fade = std::min<size_t>(left.size(), kRate / 2);
  // Counts back from the end: i = 0 is the last stereo pair, with gain 0. A song shorter than half
  // a second fades over its whole length, and an empty one skips the loop.
  for (size_t i = 0; i < fade; ++i) {
    double g = static_cast<double>(i) / fade;
    stereo[2 * (left.size() - 1 - i)] *= g;
    stereo[2 * (left.size() - 1 - i) + 1] *= g;
  }
  std::string error;
  if (!WriteWav(outFile, stereo, 2, song.value("peak", 0.85), error)) {
    std::fprintf(stderr, "critters-soundgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %.1f s\n", outFile.c_str(), static_cast<double>(left.size()) / kRate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both subcommands fill the same two strings, as only one of them runs.
  std::string in, out;
  CommandLineParser parser("critters-soundgen: makes the game's sounds from the recipes kept beside it");
  parser.RequireSubcommand();
  CommandLineParser& effects = parser.Subcommand("effects", "One WAV per effect (mono)");
  effects.Add("RECIPES.json", in, "The effect recipes").Required();
  effects.Add("OUTDIR", out, "The folder for the WAV files").Required();
  CommandLineParser& music = parser.Subcommand("music", "One stereo WAV (encode it to Ogg after)");
  music.Add("SONG.json", in, "The song").Required();
  music.Add("OUT.wav", out, "The WAV file to write").Required();
  std::string error;
  // Exit codes: 0 after help, 2 for a command line that is refused, 1 when the work itself fails.
  switch (parser.Parse(argc, argv, error)) {
    case CommandLineParser::Result::Printed:  // --help
      return 0;
    case CommandLineParser::Result::Refused:
      std::fprintf(stderr,
                   "usage: critters-soundgen effects RECIPES.json OUTDIR\n"
                   "       critters-soundgen music SONG.json OUT.wav\n");
      return 2;
    case CommandLineParser::Result::Go:
      break;
  }
  try {
    // Anything but effects is taken as music, which relies on a subcommand being required above.
    // Faults in the JSON, unknown names and bad note lengths arrive as exceptions and are reported
    // with the input file's name.
    return effects.Chosen() ? Effects(in, out) : Music(in, out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "critters-soundgen: %s: %s\n", in.c_str(), e.what());
    return 1;
  }
}
