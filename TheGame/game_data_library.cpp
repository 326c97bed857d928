/*
 * Serves the design data by enumeration key. The constructor sizes both lists so that a key's
 * number is its index, and both lookup operators go through one checked helper. Loaded data can
 * replace the lists, so the check uses their actual size.
 */
#include "TheGame/game_data_library.h"

#include <stdexcept>
#include <string>

#include "Corvane/asset_singleton.h"
#include "TheGame/exceptions.h"
#include "engine/core/field_visitor.h"

namespace TheGame {
namespace {

template <class Entry, class Key>
const Entry& EntryAt(const std::vector<Entry>& list, Key key, const char* what) {
  const auto index = static_cast<int32_t>(key);
  // The negative test comes first because the cast to an unsigned type would turn -1 into a huge
  // index. Key 5 in a list of 5 entries throws, as the last valid index is 4.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    throw std::out_of_range(std::string("GameDataLibrary has no ") + what + " entry for key " +
                            std::to_string(index) + "; the list holds " +
                            std::to_string(list.size()) + " entries.");
  }
  return list[static_cast<std::size_t>(index)];
}

}  // namespace

Engine::Ref<GameDataLibrary> GameDataLibrary::_instance;

void LevelDefinition::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "LocationTemplate", LocationTemplate);
  Engine::Field(v, "WeightTemplate", WeightTemplate);
}

void AreaDefinition::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Icon", Icon);
  Engine::Field(v, "SkyboxMaterial", SkyboxMaterial);
  Engine::Field(v, "Levels", Levels);
}

void CharacterDefinition::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Icon", Icon);
  Engine::Field(v, "IconBlack", IconBlack);
  Engine::Field(v, "AnimatorAsset", AnimatorAsset);
  Engine::Field(v, "AvatarAsset", AvatarAsset);
}

// A list gets one entry more than its enumeration's last value, for example 5 entries for a last
// value of 4.
GameDataLibrary::GameDataLibrary() {
  Enums::RecreateList<AreaKeys>(_areas);
  Enums::RecreateList<CharacterKeys>(_characters);
}

GameDataLibrary* GameDataLibrary::Instance() {
  return Corvane::ResolveSingleAsset(_instance, Exceptions::GameDataLibraryMustBeUnique);
}

// The copy stays valid if the list changes later, but it includes the whole level list, so keep
// the result instead of asking repeatedly.
AreaDefinition GameDataLibrary::operator[](AreaKeys key) const {
  return EntryAt(_areas, key, "area");
}

CharacterDefinition GameDataLibrary::operator[](CharacterKeys key) const {
  return EntryAt(_characters, key, "character");
}

void GameDataLibrary::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "_areas", _areas);
  Engine::Field(v, "_characters", _characters);
  Engine::Field(v, "_defaultCharacter", _defaultCharacter);
}

}  // namespace TheGame
