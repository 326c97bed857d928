/*
 * Builds the saved level from the game data and moves the saved progress on after a win. Both
 * halves read the location and level from `PersistentDataStorage` and look them up in
 * `GameDataLibrary`, so the two singletons must be available first. `NextLevel` changes and saves
 * the progress without touching the scene; the new level appears when `BuildCurrentLevel` runs
 * again. The instance references kept by one build let the next one remove its objects.
 */
#include "TheGame/level_manager.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "TheGame/game_data_library.h"
#include "TheGame/keys.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/lifetime.h"
#include "engine/graphics/render_settings.h"

namespace TheGame {
namespace {

// On the first build the references are still empty, so `Get()` gives null and nothing is
// destroyed.
void DestroyIfAlive(const Engine::Ref<Engine::SceneObject>& instance) {
  if (Engine::SceneObject* object = instance.Get()) Engine::Destroy(object);
}

Engine::NullReferenceException NoLevels(const char* operation, AreaKeys area) {
  return Engine::NullReferenceException(
      std::string("LevelManager::") + operation + ": location " +
      std::to_string(static_cast<int32_t>(area)) +
      " has no levels; give it at least one level in the game data library.");
}

}  // namespace

// The three instance references are left out of this list and start empty. A new field that copies
// should keep has to be added here by hand.
LevelManager::LevelManager(const LevelManager& other)
    : Engine::Component(other),
      CharacterProgressionReword(other.CharacterProgressionReword),
      LocationRoot(other.LocationRoot),
      LeftWeightRoot(other.LeftWeightRoot),
      RightWeightRoot(other.RightWeightRoot) {}

void LevelManager::Awake() { BuildCurrentLevel(); }

void LevelManager::BuildCurrentLevel() {
  const PersistentDataStorage& progress = *PersistentDataStorage::Instance();
  const AreaKeys areaKey = progress.CurrentArea();
  const AreaDefinition area = (*GameDataLibrary::Instance())[areaKey];

  Engine::RenderSettings::SetSkybox(area.SkyboxMaterial.Get());
  DestroyIfAlive(_locationInstance);
  DestroyIfAlive(_leftWeightInstance);
  DestroyIfAlive(_rightWeightInstance);

  if (area.Levels.empty()) throw NoLevels("BuildCurrentLevel", areaKey);
  const int32_t index = progress.CurrentLevel();
  // Valid indexes run from 0 to the size minus 1: with 3 levels, 2 passes and 3 throws.
  if (index < 0 || static_cast<std::size_t>(index) >= area.Levels.size()) {
    throw std::out_of_range("LevelManager::BuildCurrentLevel: level " + std::to_string(index) +
                            " is outside the " + std::to_string(area.Levels.size()) +
                            " levels of location " + std::to_string(static_cast<int32_t>(areaKey)) +
                            ".");
  }
  // Refers into the local copy `area`, so it must not be kept beyond this call.
  const LevelDefinition& level = area.Levels[static_cast<std::size_t>(index)];

  // The scenery stays where it was authored; the plates ride on the barbell's ends.
  if (const Engine::ObjectTemplate* scenery = level.LocationTemplate.Get()) {
    _locationInstance = Engine::Instantiate(*scenery->Root(), LocationRoot.Get(), true);
  }
  if (const Engine::ObjectTemplate* plate = level.WeightTemplate.Get()) {
    _leftWeightInstance = Engine::Instantiate(*plate->Root(), LeftWeightRoot.Get(), false);
    _rightWeightInstance = Engine::Instantiate(*plate->Root(), RightWeightRoot.Get(), false);
  }
}

void LevelManager::NextLevel() {
  PersistentDataStorage& progress = *PersistentDataStorage::Instance();
  AreaKeys area = progress.CurrentArea();
  int32_t level = progress.CurrentLevel();
  const std::size_t levelCount = (*GameDataLibrary::Instance())[area].Levels.size();
  if (levelCount == 0) throw NoLevels("NextLevel", area);

  // With 3 levels, 0 becomes 1 and 1 becomes 2, while 2 goes to the other branch and leaves the
  // location.
  if (level < static_cast<int32_t>(levelCount) - 1) {
    level += 1;
  } else {
    const int32_t nextArea = static_cast<int32_t>(area) + 1;
    // The last level of the last location is replayed after every further win.
    if (nextArea >= 0 && nextArea <= static_cast<int32_t>(LastValue<AreaKeys>)) {
      area = static_cast<AreaKeys>(nextArea);
      level = 0;
    }
  }

  for (CharacterProgress& entry : progress.Progression) {
    // The negated comparison also skips a NaN entry, for which every comparison is false. With
    // entries 1, 0.3 and 0 and a reward of 0.1, the second one rises to 0.4 and the loop ends
    // there.
    if (!(entry.Progress() < 1.0f)) continue;
    // A 32-bit sum on purpose: ten rewards of 0.1 reach 1.0000001 and unlock.
    const float unlocked = entry.Progress() + CharacterProgressionReword;
    entry.SetProgress(unlocked);
    if (unlocked >= 1.0f) progress.ApplyLastSkin = true;
    break;
  }

  // Each setter raises its event on a change, so listeners to the location change run while
  // `CurrentLevel` still returns the old index.
  progress.SetCurrentArea(area);
  progress.SetCurrentLevel(level);
  progress.SaveToFile(true);
}

void LevelManager::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "CharacterProgressionReword", CharacterProgressionReword);
  Engine::Field(v, "LocationRoot", LocationRoot);
  Engine::Field(v, "LeftWeightRoot", LeftWeightRoot);
  Engine::Field(v, "RightWeightRoot", RightWeightRoot);
}

}  // namespace TheGame
