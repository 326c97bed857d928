#pragma once
/// The game's message texts for broken set-ups.

namespace TheGame {

class Exceptions {
 public:
  Exceptions() = delete;

  static constexpr const char* GameDataLibraryMustBeUnique =
      "There cannot be more or less than single GameDataLibrary asset. Something went wrong...";
  static constexpr const char* PersistentDataStorageMustBeUnique =
      "There cannot be more or less than single PersistentDataStorage asset. Something went "
      "wrong...";
  // The constants below belong to features this game does not have; nothing raises them.
  static constexpr const char* CraftingManagerMustBeUnique =
      "There cannot be more or less than single CraftingManager asset. Something went wrong...";
  static constexpr const char* LootItemSelectionFailed = "Loot item selection failed!";
  static constexpr const char* InvalidAmmoIndex = "Invalid ammo index or index out of range.";
  static constexpr const char* MassSpawnerNotFound =
      "Mass spawner isn't on scene! Can't spawn object.";
  /// Worded unlike the framework's `Corvane::Exceptions::RenderTextureNotAssigned`; both stay.
  static constexpr const char* RenderTextureNotAssigned = "Target render texture doesn't assigned.";
};

}  // namespace TheGame
