#pragma once
/// The player's progress: location, level, worn character and the characters' unlock progress,
/// kept in perstData.txt in the persistent data folder.

#include <cstdint>
#include <string>
#include <vector>

#include "Corvane/save_load_file.h"
#include "TheGame/character_progress.h"
#include "TheGame/keys.h"
#include "engine/assets/data_asset.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace TheGame {

class GameDataLibrary;

// Members are declared in the order they are serialized.
class PersistentDataStorage : public Engine::DataAsset, public Corvane::ISaveLoadFile {
 public:
  static constexpr const char* FileName = "perstData.txt";

  /// The single loaded progress asset. Throws `Engine::Exception` with
  /// `Exceptions::PersistentDataStorageMustBeUnique` when none or more than one is loaded.
  [[nodiscard]] static PersistentDataStorage* Instance();

 private:
  static Engine::Ref<PersistentDataStorage> _instance;

  AreaKeys _currentArea = AreaKeys::Location1;

 public:
  /// Raised with the new value after `SetCurrentArea` stored a change.
  Engine::Event<AreaKeys> OnCurrentAreaChange;

 private:
  int32_t _currentLevel = 0;

 public:
  /// Raised with the new value after `SetCurrentLevel` stored a change.
  Engine::Event<int32_t> OnCurrentLevelChange;

 private:
  CharacterKeys _currentCharacter = CharacterKeys::Thinman;

 public:
  /// Raised with the new value after `SetCurrentCharacter` stored a change.
  Engine::Event<CharacterKeys> OnCurrentCharacterChange;

  /// One entry per character, in unlock order.
  std::vector<CharacterProgress> Progression;
  /// Asks the next character created to wear the newest unlocked character.
  bool ApplyLastSkin = false;

  /// The persistent data folder joined with `FileName`.
  [[nodiscard]] std::string FileFullPath() const override;
  /// Writes the serialized fields as JSON, compact or indented. A failed write is logged and
  /// keeps the previous file.
  void SaveToFile(bool compressed) override;
  /// Overwrites the serialized fields from the file, raising no events; fields absent from the
  /// file keep their values. False when there is no file, or when it cannot be read (then it is
  /// logged, kept as perstData.txt.bad, and nothing changes).
  bool LoadFromFile() override;

  /// The location being played.
  [[nodiscard]] AreaKeys CurrentArea() const { return _currentArea; }
  void SetCurrentArea(AreaKeys value);
  /// The level being played: an index into the current location's levels.
  [[nodiscard]] int32_t CurrentLevel() const { return _currentLevel; }
  void SetCurrentLevel(int32_t value);
  /// The character the player wears.
  [[nodiscard]] CharacterKeys CurrentCharacter() const { return _currentCharacter; }
  void SetCurrentCharacter(CharacterKeys value);

  /// The new player's progress: the defaults, the library's default character worn, and one
  /// entry per character in key order, the default character's at 1 and the others at 0.
  /// Assigns directly, raising no events. Needs `GameDataLibrary::Instance()`.
  void Reset();

  /// Makes loaded progress playable with `library`: an unknown location becomes `Location1`, the
  /// level is clamped into the location's levels (0 when it has none), an unknown character
  /// becomes the default one, `Progression` gets exactly one entry per character in key order
  /// and non-finite progress becomes 0. Assigns directly, raising no events, and logs one
  /// warning naming the repairs. Returns whether anything changed. Throws `std::out_of_range`,
  /// changing nothing, when the library has no entry for the location.
  [[nodiscard]] bool RepairForPlay(const GameDataLibrary& library);

  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace TheGame
