#include "content/game_content.h"

#include <array>
#include <string>

#include "TheGame/application_settings.h"
#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "content/characters.h"
#include "content/weight_plate.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/object_template.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace Content {
namespace {

struct Theme {
  const char* location;
  const char* name;
  Engine::Color ground;
  Engine::Color backdrop;
};

constexpr std::array<Theme, 5> kThemes = {{
    {"Location1", "Backyard", {0.42f, 0.66f, 0.32f}, {0.86f, 0.74f, 0.56f}},
    {"Location2", "Gym", {0.36f, 0.30f, 0.28f}, {0.52f, 0.56f, 0.62f}},
    {"Location3", "Beach", {0.96f, 0.86f, 0.60f}, {0.28f, 0.62f, 0.82f}},
    {"Location4", "Arena", {0.22f, 0.20f, 0.28f}, {0.40f, 0.24f, 0.40f}},
    {"Location5", "Olympus", {0.90f, 0.88f, 0.82f}, {0.96f, 0.78f, 0.48f}},
}};

// Plates from 20 kg to 185 kg in steps of 5: one per level, in level order.
constexpr int kLightestPlate = 20;
constexpr int kHeaviestPlate = 185;

Engine::Color PlateColour(int kilograms) {
  // The competition colours by weight class, heavier plates darker.
  const float shade = 1.0f - 0.3f * static_cast<float>(kilograms - kLightestPlate) /
                                 static_cast<float>(kHeaviestPlate - kLightestPlate);
  switch ((kilograms / 5) % 4) {
    case 0:
      return {0.85f * shade, 0.18f * shade, 0.16f * shade};
    case 1:
      return {0.16f * shade, 0.36f * shade, 0.80f * shade};
    case 2:
      return {0.95f * shade, 0.78f * shade, 0.12f * shade};
    default:
      return {0.18f * shade, 0.62f * shade, 0.28f * shade};
  }
}

void BuildTemplates() {
  for (const Theme& theme : kThemes) {
    auto scenery =
        std::make_unique<Engine::ObjectTemplate>(std::string(theme.location) + " Scenery");
    Engine::SceneObject* root = scenery->Root();
    auto* look = root->AddComponent<Scenery>();
    look->Theme = theme.name;
    look->Ground = theme.ground;
    look->Backdrop = theme.backdrop;
    Engine::SceneObject::Create("Ground", root->GetTransform());
    Engine::SceneObject::Create("Backdrop", root->GetTransform());
    Engine::AssetDatabase::Add(std::move(scenery));
  }
  for (int kg = kLightestPlate; kg <= kHeaviestPlate; kg += 5) {
    auto plate = std::make_unique<Engine::ObjectTemplate>("Plate " + std::to_string(kg) + "kg");
    auto* look = plate->Root()->AddComponent<WeightPlate>();
    look->Kilograms = static_cast<float>(kg);
    // Heavier plates are wider and thicker, so the bar visibly fills up level by level.
    look->Diameter = 0.30f + 0.0022f * static_cast<float>(kg);
    look->Thickness = 0.04f + 0.0006f * static_cast<float>(kg);
    look->Tint = PlateColour(kg);
    Engine::AssetDatabase::Add(std::move(plate));
  }
}

}  // namespace

std::filesystem::path DefaultFolder() { return LIFTER_CONTENT_DIR; }

bool Load(const std::filesystem::path& folder) {
  Engine::AssetFiles::RegisterClass<TheGame::GameDataLibrary>("GameDataLibrary");
  Engine::AssetFiles::RegisterClass<TheGame::PersistentDataStorage>("PersistentDataStorage");
  Engine::AssetFiles::RegisterClass<TheGame::ApplicationSettings>("ApplicationSettings");
  BuildTemplates();
  BuildCharacters();  // before the data files, which refer to its controller and rig
  if (Engine::AssetFiles::LoadFolder(folder / "data") == 0) {
    Engine::Log::Error("No game data was found in " + (folder / "data").string() + ".");
    return false;
  }
  return true;
}

}  // namespace Content
