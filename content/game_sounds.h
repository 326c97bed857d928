#pragma once
/// The game's sounds: rendered at start-up from the recipes in content/sounds, kept as audio
/// clip assets named after their recipe ("Cheer 1", "Thud", ...).

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/audio/audio_clip.h"

namespace Content {

/// Reads the recipes and renders every effect. A missing or broken recipe file is logged and
/// leaves the game silent; it never stops the game.
void LoadSounds(const std::filesystem::path& folder);

/// The effect named `name`; nullptr (and nothing plays) when there is none.
[[nodiscard]] Engine::AudioClip* Sound(std::string_view name);
/// Every effect whose name starts with `prefix` ("Cheer" gives Cheer 1, Cheer 2, ...).
[[nodiscard]] std::vector<Engine::AudioClip*> SoundFamily(std::string_view prefix);
/// The music loop of location `location` (0 to 4), rendered on first use; nullptr when the
/// recipes are missing.
[[nodiscard]] Engine::AudioClip* LocationMusic(int location);

}  // namespace Content
