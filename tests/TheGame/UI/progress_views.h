#pragma once
// A small game data library and progress for the view tests: locations of chosen level
// counts, a picture per location and per character.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/backend/headless_runner.h"
#include "engine/graphics/sprite.h"
#include "engine/serialization/json_serializer.h"

namespace test {

class ProgressViews : public ::testing::Test {
 protected:
  ProgressViews() { runner.CreateScene(); }

  /// Five locations with these numbers of levels; pictures "Area N" and "Hero N"/"Shadow N".
  void Author(const std::vector<int>& levels) {
    std::string json = R"({"_areas":[)";
    for (std::size_t a = 0; a < levels.size(); ++a) {
      Engine::AssetDatabase::Create<Engine::Sprite>("Area " + std::to_string(a));
      json +=
          (a ? "," : "") + std::string(R"({"Icon":"Area )") + std::to_string(a) + R"(","Levels":[)";
      for (int l = 0; l < levels[a]; ++l) json += l ? ",{}" : "{}";
      json += "]}";
    }
    json += R"(],"_characters":[)";
    for (int c = 0; c < 5; ++c) {
      Engine::AssetDatabase::Create<Engine::Sprite>("Hero " + std::to_string(c));
      Engine::AssetDatabase::Create<Engine::Sprite>("Shadow " + std::to_string(c));
      json += (c ? "," : "") + std::string(R"({"Icon":"Hero )") + std::to_string(c) +
              R"(","IconBlack":"Shadow )" + std::to_string(c) + R"("})";
    }
    json += "]}";
    const Engine::JsonReferences byName{&Engine::AssetFiles::FindByName};
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(json, *library, &byName);
    ASSERT_EQ(error, std::nullopt) << *error;
    storage->Reset();  // one entry per character, the first one unlocked
  }

  static Engine::Sprite* Picture(const std::string& name) {
    return Engine::AssetDatabase::Find<Engine::Sprite>(name);
  }

  /// Sets each character's progress, in `Progression` order.
  void Unlocks(const std::vector<float>& progress) {
    for (std::size_t i = 0; i < progress.size(); ++i)
      storage->Progression.at(i).SetProgress(progress[i]);
  }

  Engine::HeadlessRunner runner;
  TheGame::GameDataLibrary* library =
      Engine::AssetDatabase::Create<TheGame::GameDataLibrary>("Game Data");
  TheGame::PersistentDataStorage* storage =
      Engine::AssetDatabase::Create<TheGame::PersistentDataStorage>("Progress");
};

}  // namespace test
