// Any bytes as the progress file: an unreadable one is logged, moved aside and leaves the
// progress in force; a readable one is repaired into playable progress that a second repair
// leaves alone, and that saves and loads back as the same fields.

#include <cstdint>
#include <string>

#include "fuzz_support.h"

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/assets/asset_database.h"
#include "engine/serialization/json_serializer.h"

namespace {

struct Game {
  TheGame::GameDataLibrary* library =
      Engine::AssetDatabase::Create<TheGame::GameDataLibrary>("GameDataLibrary");
  TheGame::PersistentDataStorage* storage =
      Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("PersistentDataStorage");
  Game() {
    // Locations of 3, 2, 0, 1 and 4 levels; new players wear character 1.
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(
        R"({"_areas":[{"Levels":[{},{},{}]},{"Levels":[{},{}]},{},)"
        R"({"Levels":[{}]},{"Levels":[{},{},{},{}]}],"_defaultCharacter":1})",
        *library);
    fuzz::Check(!error, "the library loads");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::HeadlessRunner& runner = fuzz::Runner();
  // Built on the first input, after the runner exists, and reused by later ones; the storage
  // therefore carries values from input to input until it is reset below.
  static Game game;
  TheGame::PersistentDataStorage& storage = *game.storage;
  const std::filesystem::path file = storage.FileFullPath();
  // Also removes a ".bad" file left by an earlier input, which would otherwise satisfy the
  // moved-aside check.
  fuzz::ClearFolder(runner.DataFolder());
  runner.Log().Clear();

  storage.Reset();
  storage.SetCurrentLevel(1);
  // Taken before the load, as the text a refused file must leave unchanged.
  const std::string inForce = Engine::JsonSerializer::ToJson(storage);
  fuzz::PutFile(file, fuzz::AsText(data, size));

  if (!storage.LoadFromFile()) {
    fuzz::Check(Engine::JsonSerializer::ToJson(storage) == inForce,
                "an unreadable file leaves the values in force");
    fuzz::Check(!std::filesystem::exists(file) && std::filesystem::exists(file.string() + ".bad"),
                "an unreadable file is moved aside");
    fuzz::Check(runner.Log().Errors().size() == 1, "an unreadable file is logged once");
    return 0;
  }
  (void)storage.RepairForPlay(*game.library);
  // The cast turns a negative area into a huge number, so the one upper bound refuses both ends.
  // It must pass before the area indexes the library.
  const auto area = static_cast<std::size_t>(storage.CurrentArea());
  fuzz::Check(area < 5, "the location is one of the library's");
  const auto levels = (*game.library)[storage.CurrentArea()].Levels.size();
  // Area 0 has three levels, so 0 to 2 pass; area 2 has none, and the max with 1 lets only level 0
  // pass there. The sign is tested before the cast.
  fuzz::Check(storage.CurrentLevel() >= 0 && static_cast<std::size_t>(storage.CurrentLevel()) <
                                                 std::max<std::size_t>(levels, 1),
              "the level is one of the location's");
  fuzz::Check(storage.Progression.size() == 5, "one entry per character");
  // With five entries, a key equal to its index rules out gaps, duplicates and a wrong order.
  for (std::size_t i = 0; i < storage.Progression.size(); ++i)
    fuzz::Check(static_cast<std::size_t>(storage.Progression[i].Key) == i,
                "entries in character order");
  const std::string repaired = Engine::JsonSerializer::ToJson(storage);
  // False means nothing was changed, so repaired progress is already stable before it is saved.
  fuzz::Check(!storage.RepairForPlay(*game.library), "a second repair finds nothing");

  storage.SaveToFile(true);
  // Drops the values in memory, so that matching text afterwards has to come from the file.
  storage.Reset();
  fuzz::Check(storage.LoadFromFile(), "the saved progress loads");
  fuzz::Check(Engine::JsonSerializer::ToJson(storage) == repaired,
              "save then load gives the same fields");
  return 0;
}
