#pragma once
/// The game's read-only design data: locations with their levels, playable characters, and the
/// character a new player starts with.

#include <vector>

#include "TheGame/keys.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/object_template.h"
#include "engine/core/object.h"
#include "engine/graphics/material.h"
#include "engine/graphics/sprite.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame {

/// One level of a location.
struct LevelDefinition {
  /// The level's scenery; may be empty.
  Engine::Ref<Engine::ObjectTemplate> LocationTemplate;
  /// One weight plate, placed on each end of the barbell; may be empty.
  Engine::Ref<Engine::ObjectTemplate> WeightTemplate;

  void Serialize(Engine::FieldVisitor& v);
};

/// One location.
struct AreaDefinition {
  /// The location's picture in the progress views.
  Engine::Ref<Engine::Sprite> Icon;
  /// The sky applied when a level of this location is built.
  Engine::Ref<Engine::Material> SkyboxMaterial;
  /// The levels in play order; level numbers are indexes into this list.
  std::vector<LevelDefinition> Levels;

  void Serialize(Engine::FieldVisitor& v);
};

/// One playable character.
struct CharacterDefinition {
  /// The coloured picture.
  Engine::Ref<Engine::Sprite> Icon;
  /// The black silhouette shown behind the filling picture while the character is locked.
  Engine::Ref<Engine::Sprite> IconBlack;
  /// Given to the character's animator when this character is worn, with `AvatarAsset`.
  Engine::Ref<Engine::AnimatorController> AnimatorAsset;
  Engine::Ref<Engine::Avatar> AvatarAsset;

  void Serialize(Engine::FieldVisitor& v);
};

/// The design data asset; authored, never written at run time.
class GameDataLibrary : public Engine::DataAsset {
 public:
  /// One default entry per area key and per character key.
  GameDataLibrary();

  /// The single loaded library. Throws `Engine::Exception` with
  /// `Exceptions::GameDataLibraryMustBeUnique` when none or more than one is loaded.
  [[nodiscard]] static GameDataLibrary* Instance();

  /// A copy of the location's entry; `std::out_of_range` when the list has no entry for `key`.
  [[nodiscard]] AreaDefinition operator[](AreaKeys key) const;
  /// A copy of the character's entry; `std::out_of_range` when the list has no entry for `key`.
  [[nodiscard]] CharacterDefinition operator[](CharacterKeys key) const;

  /// The character a new player starts with.
  [[nodiscard]] CharacterKeys DefaultCharacter() const { return _defaultCharacter; }

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  static Engine::Ref<GameDataLibrary> _instance;

  std::vector<AreaDefinition> _areas;
  std::vector<CharacterDefinition> _characters;
  CharacterKeys _defaultCharacter = CharacterKeys::Thinman;
};

}  // namespace TheGame
