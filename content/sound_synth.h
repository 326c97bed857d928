#pragma once
/// The game's synthesizer: renders each sound of the game from a recipe (oscillators, noise,
/// envelopes, filters, pitch sweeps; note patterns for the music), so no sound files ship.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Content {

/// Renders one sound recipe to mono samples at `rate`, normalized to the recipe's "peak".
/// A recipe is {"seconds", "peak", "layers": [...]}; each layer has a "wave" (sine, square,
/// saw, triangle, noise), "freq" [from, to] in Hz swept over the layer, "start", "attack",
/// "hold", "release" in seconds, "gain", and optional "filter" {"type": lowpass, highpass or
/// bandpass, "cutoff": [from, to], "q"}, "tremolo" and "vibrato" {"rate", "depth"} and
/// "voices"/"spread"/"detune" for a chorus of copies (a crowd). `seed` makes noise repeat.
/// Throws nlohmann::json::exception on a malformed recipe.
[[nodiscard]] std::vector<float> RenderSound(const nlohmann::json& recipe, int rate, uint32_t seed);

/// Renders the music loop: {"bpm", "steps", "peak", "tracks": [...]}, each track a layer
/// recipe plus "notes" (one token per sixteenth: a note like "C3", "." for a rest, "-" to
/// hold) or "drum" (kick, snare, hat) with a "pattern" of "x" and ".". `variation` is a
/// location's {"transpose" semitones, "bpm", "lead" wave}. Tails wrap around, so it loops.
[[nodiscard]] std::vector<float> RenderMusic(const nlohmann::json& music,
                                             const nlohmann::json& variation, int rate,
                                             uint32_t seed);

/// The frequency of a note name such as "A4" (440 Hz) or "F#2"; nullopt when it is not one.
[[nodiscard]] std::optional<float> NoteFrequency(const std::string& name);

}  // namespace Content
