/*
 * Builds the scenery and weight plate templates in code and brings in the data files, texts and
 * sounds. Load drives it: it registers the data classes, builds the templates and characters,
 * reads the data folder, then joins the texts and renders the sounds. The finished templates are
 * handed to the asset database under names made from the location or the weight, and are found
 * there by those names. DefaultFolder works out the folder to pass to Load.
 */
#include "content/game_content.h"

#include <array>
#include <cmath>
#include <string>

#include "Corvane/localization.h"
#include "TheGame/application_settings.h"
#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "content/characters.h"
#include "content/difficulty_curve.h"
#include "content/game_sounds.h"
#include "content/level_visuals.h"
#include "content/stage_marks.h"
#include "content/texts.h"
#include "content/weight_plate.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/object_template.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/input_action.h"

namespace Content {
namespace {

// The location starts the template's name, as in "Location1 Scenery"; the name is what the Scenery
// component carries as its theme.
struct Theme {
  const char* location;
  const char* name;
  Engine::Color ground;
  Engine::Color backdrop;
};

// The position in this table is the location index that AddProps and AddStageFloor receive, so
// reordering rows would give a location another one's props.
constexpr std::array<Theme, 5> kThemes = {{
    {"Location1", "Backyard", {0.42f, 0.66f, 0.32f}, {0.86f, 0.74f, 0.56f}},
    {"Location2", "Gym", {0.36f, 0.30f, 0.28f}, {0.52f, 0.56f, 0.62f}},
    {"Location3", "Beach", {0.96f, 0.86f, 0.60f}, {0.28f, 0.62f, 0.82f}},
    {"Location4", "Arena", {0.22f, 0.20f, 0.28f}, {0.40f, 0.24f, 0.40f}},
    {"Location5", "Olympus", {0.90f, 0.88f, 0.82f}, {0.96f, 0.78f, 0.48f}},
}};

// Plates from 20 kg to 185 kg in steps of 5: one per level, in level order.
constexpr int kLightestPlate = 20;
// Together the bounds give (185 - 20) / 5 + 1 = 34 templates. They also set the ends of the
// shading in PlateColour.
constexpr int kHeaviestPlate = 185;

// The shade falls evenly from 1.0 at 20 kg to 0.7 at 185 kg.
Engine::Color PlateColour(int kilograms) {
  // The competition colours by weight class, heavier plates darker.
  const float shade = 1.0f - 0.3f * static_cast<float>(kilograms - kLightestPlate) /
                                 static_cast<float>(kHeaviestPlate - kLightestPlate);
  // The colours repeat every 20 kg: 20 kg gives 4 % 4 = 0, red; 25 kg gives 5 % 4 = 1, blue; 40 kg
  // is red again, a little darker.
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

/// A few shapes that tell the locations apart, behind the crowd.
void AddProps(Engine::Transform* root, int location) {
  // The props use orders 1 to 7, between the wall at 0 and the floor at 8 that BuildTemplates adds
  // to the same layer. A new prop has to stay in that range to keep its place.
  const char* back = SortingLayers::Background;
  switch (location) {
    case 0:  // backyard: a fence, a tree and the sun
      AddDisc(root, "Sun", {4.5f, 5.2f}, 0.7f, {1.0f, 0.93f, 0.55f}, back, 1);
      // 25 pickets from x = -7.2 to 7.2, with 0.6 - 0.22 = 0.38 of open space between neighbours.
      for (int i = -12; i <= 12; ++i)
        AddBox(root, "Picket", {0.6f * static_cast<float>(i), 1.9f}, {0.22f, 1.1f},
               {0.96f, 0.94f, 0.88f}, back, 3);
      AddBox(root, "Trunk", {-5.2f, 2.6f}, {0.35f, 2.2f}, {0.45f, 0.30f, 0.18f}, back, 4);
      AddDisc(root, "Crown", {-5.2f, 3.9f}, 1.2f, {0.30f, 0.58f, 0.26f}, back, 5);
      break;
    case 1:  // gym: wall bars and mirrors
      // Centres at -5.4, -1.8, 1.8 and 5.4, so the row is symmetric about the middle.
      for (int i = 0; i < 4; ++i)
        AddBox(root, "Mirror", {-5.4f + 3.6f * static_cast<float>(i), 3.2f}, {2.6f, 1.8f},
               {0.78f, 0.86f, 0.92f}, back, 3);
      for (int i = 0; i < 8; ++i)
        AddBox(root, "Wall Bar", {-7.0f + 2.0f * static_cast<float>(i), 2.0f}, {0.08f, 2.2f},
               {0.70f, 0.52f, 0.32f}, back, 4);
      break;
    case 2:  // beach: the sea, the sun and a palm
      AddBox(root, "Sea", {0, 1.9f}, {40, 1.2f}, {0.16f, 0.52f, 0.74f}, back, 2);
      AddDisc(root, "Sun", {-4.0f, 4.6f}, 0.9f, {1.0f, 0.85f, 0.40f}, back, 1);
      AddBox(root, "Palm", {5.4f, 2.8f}, {0.28f, 2.8f}, {0.55f, 0.40f, 0.22f}, back, 4);
      // The outer discs hang 0.9 * 0.3 = 0.27 lower than the middle one, which makes the crown
      // droop.
      for (float dx : {-0.9f, 0.0f, 0.9f})
        AddDisc(root, "Leaves", {5.4f + dx, 4.3f - std::abs(dx) * 0.3f}, 0.7f,
                {0.22f, 0.60f, 0.30f}, back, 5);
      break;
    case 3:  // arena: spotlights and banners
      for (float x : {-5.0f, 0.0f, 5.0f})
        AddDisc(root, "Spotlight", {x, 5.4f}, 0.45f, {1.0f, 0.96f, 0.80f}, back, 5);
      // The colours alternate, starting with yellow at x = -6.25 and ending with red at 6.25.
      for (int i = 0; i < 6; ++i)
        AddBox(root, "Banner", {-6.25f + 2.5f * static_cast<float>(i), 3.6f}, {1.2f, 1.6f},
               i % 2 ? Engine::Color{0.80f, 0.20f, 0.24f} : Engine::Color{0.95f, 0.78f, 0.20f},
               back, 4);
      break;
    // Also takes any index outside 0 to 3.
    default:  // olympus: columns among the clouds
      for (int i = 0; i < 6; ++i) {
        const float x = -6.5f + 2.6f * static_cast<float>(i);
        AddBox(root, "Column", {x, 2.9f}, {0.55f, 3.4f}, {0.96f, 0.95f, 0.90f}, back, 4);
        // The parts overlap so no gap shows: the column ends at 4.6, the capital spans 4.56 to
        // 4.74 and the architrave starts at 4.725.
        AddBox(root, "Capital", {x, 4.65f}, {0.85f, 0.18f}, {0.90f, 0.88f, 0.80f}, back, 5);
      }
      AddBox(root, "Architrave", {0, 4.9f}, {16, 0.35f}, {0.92f, 0.90f, 0.84f}, back, 6);
      for (float x : {-4.0f, 1.5f, 6.0f})
        AddDisc(root, "Cloud", {x, 6.0f}, 0.8f, {1, 1, 1, 0.9f}, back, 7);
  }
}

void BuildTemplates() {
  DefineLevelLook();
  for (std::size_t i = 0; i < kThemes.size(); ++i) {
    const Theme& theme = kThemes[i];
    auto scenery =
        std::make_unique<Engine::ObjectTemplate>(std::string(theme.location) + " Scenery");
    Engine::SceneObject* root = scenery->Root();
    auto* look = root->AddComponent<Scenery>();
    look->Theme = theme.name;
    look->Ground = theme.ground;
    look->Backdrop = theme.backdrop;
    Engine::Transform* ground =
        Engine::SceneObject::Create("Ground", root->GetTransform())->GetTransform();
    // A box 6 high centred at -3 has its top edge at y = 0, which is also where the wall below
    // starts, 2.8 high and centred at 1.4.
    AddBox(ground, "Floor", {0, -3.0f}, {40, 6}, theme.ground, SortingLayers::Background, 8);
    Engine::Transform* backdrop =
        Engine::SceneObject::Create("Backdrop", root->GetTransform())->GetTransform();
    AddBox(backdrop, "Wall", {0, 1.4f}, {40, 2.8f}, theme.backdrop, SortingLayers::Background, 0);
    AddProps(backdrop, static_cast<int>(i));
    AddStageFloor(root->GetTransform(), static_cast<int>(i));
    // Ownership moves to the database here, so the template is completed first.
    Engine::AssetDatabase::Add(std::move(scenery));
  }
  for (int kg = kLightestPlate; kg <= kHeaviestPlate; kg += 5) {
    auto plate = std::make_unique<Engine::ObjectTemplate>("Plate " + std::to_string(kg) + "kg");
    auto* look = plate->Root()->AddComponent<WeightPlate>();
    look->Kilograms = static_cast<float>(kg);
    // Every plate is as tall as the bar's rest height asks, so the bar lies on its plates on
    // the stage; heavier plates are thicker, and more of them sit on each end, so the bar
    // visibly fills up level by level.
    look->Diameter = 2 * kBarRestHeight;
    // Gives 0.079 at 20 kg and about 0.153 at 185 kg.
    look->Thickness = 0.07f + 0.00045f * static_cast<float>(kg);
    look->Tint = PlateColour(kg);
    // Integer division adds a disc every 50 kg: 20 to 65 kg have one, 70 kg has two, 120 kg three,
    // and 170 kg and up four.
    const int discs = 1 + (kg - kLightestPlate) / 50;
    for (int d = 0; d < discs; ++d) {
      const float gap = 0.012f;
      // The first disc's inner edge lies at 0.03, and each further disc moves out by one thickness
      // and the gap. At 20 kg the first centre is 0.03 + 0.0395 = 0.0695.
      const float x = 0.03f + static_cast<float>(d) * (look->Thickness + gap) + look->Thickness / 2;
      // Discs further out are a tenth of the diameter shorter each, and 8% darker, so they stay
      // distinguishable in a stack: the fourth has 70% of the height and 76% of the tint.
      const float height = look->Diameter * (1.0f - 0.1f * static_cast<float>(d));
      Engine::Color tint = look->Tint;
      tint.r *= 1.0f - 0.08f * static_cast<float>(d);
      tint.g *= 1.0f - 0.08f * static_cast<float>(d);
      tint.b *= 1.0f - 0.08f * static_cast<float>(d);
      AddBox(plate->Root()->GetTransform(), "Disc", {x, 0}, {look->Thickness, height}, tint,
             SortingLayers::Barbell, 1);
    }
    Engine::AssetDatabase::Add(std::move(plate));
  }
}

}  // namespace

// The error_code overload reports a failed read instead of throwing. The path is tidied by its
// text alone, so the folder need not exist.
std::filesystem::path DefaultFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the link (no /proc), the working folder stands in for the program's folder.
  const std::filesystem::path bin = error ? std::filesystem::path(".") : program.parent_path();
  return (bin / LIFTER_CONTENT_FROM_BIN).lexically_normal();
}

// The classes have to be registered before LoadFolder, which meets them in the data files.
// Building the templates comes first as well, so they are in the database while the data loads.
bool Load(const std::filesystem::path& folder) {
  Engine::AssetFiles::RegisterClass<TheGame::GameDataLibrary>("GameDataLibrary");
  Engine::AssetFiles::RegisterClass<TheGame::PersistentDataStorage>("PersistentDataStorage");
  Engine::AssetFiles::RegisterClass<TheGame::ApplicationSettings>("ApplicationSettings");
  Engine::AssetFiles::RegisterClass<DifficultyCurve>("DifficultyCurve");
  Engine::AssetFiles::RegisterClass<Corvane::Localization>("Localization");
  Engine::AssetFiles::RegisterClass<Engine::InputActionAsset>("InputActionAsset");
  BuildTemplates();
  BuildCharacters();  // before the data files, which refer to its controller and rig
  // Only a result of 0 counts as failure here. Trouble with the sounds is logged by LoadSounds and
  // does not change the return value.
  if (Engine::AssetFiles::LoadFolder(folder / "data") == 0) {
    Engine::Log::Error("No game data was found in " + (folder / "data").string() + ".");
    return false;
  }
  JoinTexts();
  LoadSounds(folder);
  return true;
}

}  // namespace Content
