/*
 * Turns JSON recipes into mono samples. The two render functions size a silent buffer, hand every
 * voice, drum hit or note to AddLayer, which adds it into the buffer, and let Normalize set the
 * peak at the end, so a layer's gain counts only relative to the others. One Noise generator runs
 * by reference through a whole render: each noise sample and each random voice moves it on, so a
 * change to one layer can also change the random values of those after it.
 */
#include "content/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Content {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

/// A small, fixed generator: the same recipe and seed give the same sound everywhere.
struct Noise {
  // Unsigned overflow wraps, which the recurrence relies on. Next drops the low 8 bits, which
  // repeat soonest in such a generator; the remaining 0..16777215 divided by 8388607.5 gives 0..2,
  // and so -1..1.
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388607.5f - 1.0f;
  }
};

/// A state-variable filter, stable for cutoffs below a sixth of the rate.
struct Filter {
  enum class Type { None, Low, High, Band } type = Type::None;
  float low = 0, band = 0;
  // Each call is one sample step, and the order matters: `low` takes the old band, `high` the new
  // low, and `band` the new high. The state carries over between samples, so each layer needs its
  // own Filter. At a rate of 48000 the cutoff stops at 8000 Hz, where f is 2 sin(pi / 6) = 1.
  float Process(float x, float cutoff, float q, int rate) {
    if (type == Type::None) return x;
    const float f = 2.0f * std::sin(std::numbers::pi_v<float> *
                                    std::min(cutoff, static_cast<float>(rate) / 6.0f) /
                                    static_cast<float>(rate));
    const float damping = 1.0f / std::max(q, 0.5f);
    low += f * band;
    const float high = x - low - damping * band;
    band += f * high;
    switch (type) {
      case Type::Low:
        return low;
      case Type::High:
        return high;
      default:
        return band;
    }
  }
};

enum class WaveShape { Sine, Square, Saw, Triangle, Noise };

WaveShape ShapeOf(const std::string& wave) {
  if (wave == "square") return WaveShape::Square;
  if (wave == "saw") return WaveShape::Saw;
  if (wave == "triangle") return WaveShape::Triangle;
  if (wave == "noise") return WaveShape::Noise;
  return WaveShape::Sine;
}

float Wave(WaveShape wave, float phase, Noise& noise) {
  // Only the fraction counts, so the caller may let the phase grow. The triangle runs from -1 at p
  // = 0 to 1 at p = 0.5 and back; noise ignores the phase and with it the pitch.
  const float p = phase - std::floor(phase);
  switch (wave) {
    case WaveShape::Sine:
      return std::sin(kTau * p);
    case WaveShape::Square:
      return p < 0.5f ? 0.8f : -0.8f;
    case WaveShape::Saw:
      return 2.0f * p - 1.0f;
    case WaveShape::Triangle:
      return 1.0f - 4.0f * std::fabs(p - 0.5f);
    default:
      return noise.Next();
  }
}

struct Pair {
  float from = 0, to = 0;
};

Pair ReadPair(const nlohmann::json& j, const char* key, float fallback) {
  if (!j.contains(key)) return {fallback, fallback};
  const auto& v = j.at(key);
  if (v.is_array()) return {v.at(0).get<float>(), v.at(1).get<float>()};
  return {v.get<float>(), v.get<float>()};
}

float Sweep(Pair p, float t) {
  // Moves by equal ratios, as the ear hears pitch: 400 to 100 is at 200 halfway, not 250. A ratio
  // needs both ends above zero, so other pairs go in a straight line.
  if (p.from > 0 && p.to > 0) return p.from * std::pow(p.to / p.from, t);
  return p.from + (p.to - p.from) * t;
}

/// Adds one layer, `gain` times louder, starting at `start` seconds, wrapping past the end of
/// `out` when `wrap` is set.
void AddLayer(std::vector<float>& out, const nlohmann::json& layer, int rate, float start,
              float frequencyScale, Noise& noise, bool wrap, const std::string* waveOverride) {
  const float attack = layer.value("attack", 0.005f);
  const float hold = layer.value("hold", 0.0f);
  const float release = layer.value("release", 0.2f);
  const float length = attack + hold + release;
  const WaveShape wave =
      ShapeOf(waveOverride ? *waveOverride : layer.value("wave", std::string("sine")));
  const Pair freq = ReadPair(layer, "freq", 440);
  const float gain = layer.value("gain", 1.0f);
  Filter filter;
  Pair cutoff{1000, 1000};
  float q = 0.7f;
  if (layer.contains("filter")) {
    const auto& f = layer.at("filter");
    const std::string type = f.value("type", std::string("lowpass"));
    filter.type = type == "highpass"   ? Filter::Type::High
                  : type == "bandpass" ? Filter::Type::Band
                                       : Filter::Type::Low;
    cutoff = ReadPair(f, "cutoff", 1000);
    q = f.value("q", 0.7f);
  }
  const nlohmann::json none = nlohmann::json::object();
  const auto& tremolo = layer.contains("tremolo") ? layer.at("tremolo") : none;
  const auto& vibrato = layer.contains("vibrato") ? layer.at("vibrato") : none;
  const float tremRate = tremolo.value("rate", 0.0f), tremDepth = tremolo.value("depth", 0.0f);
  const float vibRate = vibrato.value("rate", 0.0f), vibDepth = vibrato.value("depth", 0.0f);
  const int frames = static_cast<int>(length * static_cast<float>(rate));
  const auto size = static_cast<int>(out.size());
  const int first = static_cast<int>(start * static_cast<float>(rate));
  float phase = 0;
  for (int i = 0; i < frames; ++i) {
    int at = first + i;
    if (at >= size) {
      // With `wrap` a tail goes on at the loop's start, several times round if it is longer than
      // the buffer; without it the tail is cut.
      if (!wrap || size == 0) break;
      at %= size;
    }
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float progress = length > 0 ? t / length : 0;
    float envelope = 1;
    if (t < attack)
      envelope = t / attack;
    else if (t > attack + hold) {
      // Squared, so the fade is quick at first: halfway through the release the level is 0.25. The
      // lower bound keeps a release of 0 from dividing by zero.
      const float r = 1.0f - (t - attack - hold) / std::max(release, 1e-4f);
      envelope = r * r;
    }
    float hz = Sweep(freq, progress) * frequencyScale;
    if (vibDepth > 0) hz *= std::exp2(vibDepth / 12.0f * std::sin(kTau * vibRate * t));
    // The phase adds up step by step because hz changes within the layer; computing it as hz * t
    // would make it jump whenever hz moves.
    phase += hz / static_cast<float>(rate);
    float x = Wave(wave, phase, noise);
    x = filter.Process(x, Sweep(cutoff, progress), q, rate);
    if (tremDepth > 0) x *= 1.0f - tremDepth * 0.5f * (1.0f + std::sin(kTau * tremRate * t));
    out[static_cast<std::size_t>(at)] += x * envelope * gain;
  }
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    if (end > i) tokens.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return tokens;
}

void Normalize(std::vector<float>& samples, float peak) {
  float largest = 0;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  if (largest <= 0) return;
  const float scale = peak / largest;
  for (float& s : samples) s *= scale;
}

}  // namespace

std::optional<float> NoteFrequency(const std::string& name) {
  static constexpr int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
  int semitone = kSemitones[name[0] - 'A'];
  std::size_t at = 1;
  if (name[at] == '#')
    ++semitone, ++at;
  else if (name[at] == 'b')
    --semitone, ++at;
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return std::nullopt;
  const int octave = name[at] - '0';
  // Octaves start at C, and A is 9 semitones above it. F#2 gives (2 - 4) * 12 + 6 - 9 = -27, which
  // is about 92.5 Hz; Cb4 falls to B3.
  const int fromA4 = (octave - 4) * 12 + semitone - 9;
  return 440.0f * std::exp2(static_cast<float>(fromA4) / 12.0f);
}

std::vector<float> RenderSound(const nlohmann::json& recipe, int rate, uint32_t seed) {
  std::vector<float> out(static_cast<std::size_t>(recipe.at("seconds").get<float>() * rate));
  Noise noise{seed};
  for (const auto& layer : recipe.at("layers")) {
    const int voices = std::max(1, layer.value("voices", 1));
    const float spread = layer.value("spread", 0.0f);
    const float detune = layer.value("detune", 0.0f);
    for (int v = 0; v < voices; ++v) {
      // A single voice draws no random numbers. With more, each starts 0..spread seconds late and
      // is up to `detune` cents off either way, 100 cents being a semitone.
      const float offset = voices > 1 ? spread * 0.5f * (noise.Next() + 1.0f) : 0.0f;
      const float cents = voices > 1 ? detune * noise.Next() : 0.0f;
      AddLayer(out, layer, rate, layer.value("start", 0.0f) + offset, std::exp2(cents / 1200.0f),
               noise, false, nullptr);
    }
  }
  Normalize(out, recipe.value("peak", 0.5f));
  return out;
}

std::vector<float> RenderMusic(const nlohmann::json& music, const nlohmann::json& variation,
                               int rate, uint32_t seed) {
  const float bpm = variation.value("bpm", music.value("bpm", 110.0f));
  const int steps = music.value("steps", 64);
  // A sixteenth note: at 120 bpm 60 / 120 / 4 = 0.125 s, so 64 steps last 8 s.
  const float step = 60.0f / bpm / 4.0f;
  std::vector<float> out(
      static_cast<std::size_t>(static_cast<float>(steps) * step * static_cast<float>(rate)));
  Noise noise{seed};
  const float transpose = std::exp2(variation.value("transpose", 0.0f) / 12.0f);
  const std::string lead = variation.value("lead", std::string());
  for (const auto& track : music.at("tracks")) {
    const bool isLead = track.value("lead", false) && !lead.empty();
    if (track.contains("drum")) {
      const std::vector<std::string> pattern = Tokens(track.at("pattern").get<std::string>());
      for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != "x") continue;
        // Repeats the pattern until it covers the loop: 16 tokens over 64 steps play 4 times. If
        // the length does not divide `steps`, the last round runs past the end and its late hits
        // wrap to the start.
        for (int repeat = 0; repeat * static_cast<int>(pattern.size()) < steps; ++repeat) {
          const float at =
              static_cast<float>(i + static_cast<std::size_t>(repeat) * pattern.size()) * step;
          AddLayer(out, track, rate, at, 1.0f, noise, true, nullptr);
        }
      }
      continue;
    }
    const std::vector<std::string> tokens = Tokens(track.at("notes").get<std::string>());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::optional<float> hz = NoteFrequency(tokens[i]);
      // Rests and "-" are not note names, so the walk passes over them; the note before has
      // already counted its holds.
      if (!hz) continue;
      std::size_t held = 1;
      while (i + held < tokens.size() && tokens[i + held] == "-") ++held;
      // Attack and hold together fill the held steps, and the release rings on after them: "C3 -
      // -" at 0.125 s per step holds for 0.375 - 0.005 = 0.37 s. The track is copied because its
      // own freq and hold are replaced.
      nlohmann::json note = track;
      note["freq"] = *hz;
      note["hold"] =
          std::max(0.0f, static_cast<float>(held) * step - track.value("attack", 0.005f));
      for (int repeat = 0; repeat * static_cast<int>(tokens.size()) < steps; ++repeat) {
        const float at =
            static_cast<float>(i + static_cast<std::size_t>(repeat) * tokens.size()) * step;
        AddLayer(out, note, rate, at, transpose, noise, true, isLead ? &lead : nullptr);
      }
    }
  }
  Normalize(out, music.value("peak", 0.35f));
  return out;
}

}  // namespace Content
