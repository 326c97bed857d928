/*
 * Renders sound effects from a JSON file of recipes and keeps them as named audio clips in the
 * asset database. LoadSounds renders the effects up front and stores the parsed recipes as an
 * asset; LocationMusic goes back to that asset to render a location's music when it is first asked
 * for. Sound and SoundFamily just look clips up by name, so they find nothing until LoadSounds has
 * run.
 */
#include "content/game_sounds.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/sound_synth.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace Content {
namespace {

/// Sounds render at half the output rate: every recipe stays below 12 kHz, and start-up
/// takes half as long. The clips are resampled to the output's rate.
constexpr int kRenderRate = 24000;

/// The recipes of the run, kept for the music that renders on first use.
class SoundRecipes : public Engine::DataAsset {
 public:
  // Holds the whole parsed file: "sounds" is read at loading, "music" and "locations" by
  // LocationMusic.
  nlohmann::json recipes;
};

// The multiplication is meant to wrap around, which unsigned arithmetic defines. The cast to
// unsigned char keeps the result the same whether plain char is signed or not.
uint32_t SeedOf(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a: the same name gives the same noise on every run
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// Location 0 gives "Music 1". The name is both the clip's key in the database and the source of
// its noise seed.
std::string MusicName(int location) { return "Music " + std::to_string(location + 1); }

}  // namespace

void LoadSounds(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "sounds" / "recipes.json";
  std::string error;
  const std::optional<std::string> text = Engine::ReadAllText(path, error);
  if (!text) {
    Engine::Log::Error("No sound recipes (" + error + "); the game plays silently.");
    return;
  }
  try {
    // The bank is created before parsing, so it exists even when the file is broken. LocationMusic
    // then fails on the missing entries and returns nullptr.
    auto* bank = Engine::AssetDatabase::Create<SoundRecipes>("Sound Recipes");
    bank->recipes = nlohmann::json::parse(*text);
    for (const auto& [name, recipe] : bank->recipes.at("sounds").items()) {
      const std::vector<float> samples = RenderSound(recipe, kRenderRate, SeedOf(name));
      Engine::AudioClip::Create(name, samples, 1, kRenderRate);
    }
  } catch (const nlohmann::json::exception& e) {
    // Effects rendered before the faulty recipe stay available; the ones after it are not made.
    Engine::Log::Error("The sound recipes in " + path.string() + " are broken (" + e.what() +
                       "); some sounds are missing.");
  }
}

Engine::AudioClip* Sound(std::string_view name) {
  return Engine::AssetDatabase::Find<Engine::AudioClip>(name);
}

// The match is on the start of the name alone, so an empty prefix returns every clip, including
// music already rendered.
std::vector<Engine::AudioClip*> SoundFamily(std::string_view prefix) {
  std::vector<Engine::AudioClip*> family;
  for (Engine::AudioClip* clip : Engine::AssetDatabase::FindAll<Engine::AudioClip>())
    if (clip->Name().starts_with(prefix)) family.push_back(clip);
  return family;
}

// The first call renders before it returns; later calls find the clip by name. After a failure no
// clip exists, so the next call tries again and logs again.
Engine::AudioClip* LocationMusic(int location) {
  if (Engine::AudioClip* made = Sound(MusicName(location))) return made;
  auto* bank = Engine::AssetDatabase::Find<SoundRecipes>("Sound Recipes");
  if (bank == nullptr) return nullptr;
  try {
    const nlohmann::json& variations = bank->recipes.at("locations");
    // A location without an entry gets an empty variation instead of an error.
    const nlohmann::json variation =
        location >= 0 && static_cast<std::size_t>(location) < variations.size()
            ? variations.at(static_cast<std::size_t>(location))
            : nlohmann::json::object();
    const std::vector<float> samples =
        RenderMusic(bank->recipes.at("music"), variation, kRenderRate, SeedOf(MusicName(location)));
    return Engine::AudioClip::Create(MusicName(location), samples, 1, kRenderRate);
  } catch (const nlohmann::json::exception& e) {
    Engine::Log::Error(std::string("The music recipe is broken (") + e.what() + ").");
    return nullptr;
  }
}

}  // namespace Content
