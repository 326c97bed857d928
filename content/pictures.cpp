/*
 * Fills icon sprites that lack a texture with pictures rendered in the running scene. Photographer
 * does this once, on its first frame, through PaintPictures, which handles the locations and then
 * the characters. Both passes put a temporary subject at the studio point, let Photograph render
 * it with a throwaway camera, and store the result in the sprite the game data refers to. They
 * share that one spot, so a subject has to be destroyed or switched off before the next picture is
 * taken. An icon that already has a texture is skipped, which keeps a second call from painting it
 * anew.
 */
#include "content/pictures.h"

#include <string>

#include "TheGame/character.h"
#include "TheGame/game_data_library.h"
#include "content/characters.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture2d.h"

namespace Content {
namespace {

using TheGame::AreaKeys;
using TheGame::CharacterKeys;

// Far from the stage, so the level's camera never sees the subjects.
constexpr Engine::Vector3 kStudio{1000, 0, 0};

// halfHeight reaches from the focus to the upper and lower edge of the picture. The location shots
// use a focus y of 2.6 and a halfHeight of 3.4, so they show heights from -0.8 to 6.0 above the
// studio's origin.
struct Shot {
  Engine::Vector2 focus;  ///< from the studio's origin
  float halfHeight = 1;
  Engine::Color background;
  int width = 128;
  int height = 128;
};

Engine::RenderTexture* Photograph(const std::string& name, const Shot& shot) {
  auto* texture =
      Engine::AssetDatabase::Create<Engine::RenderTexture>(name, shot.width, shot.height);
  Engine::SceneObject* view = Engine::SceneObject::Create("Studio Camera");
  view->GetTransform()->SetPosition({kStudio.x + shot.focus.x, kStudio.y + shot.focus.y, -10});
  auto* camera = view->AddComponent<Engine::Camera>();
  camera->SetOrthographicSize(shot.halfHeight);
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(shot.background);
  camera->SetTargetTexture(texture);
  camera->Render();
  // Removed at once, so the camera cannot render into the texture again after the subject has
  // changed.
  Engine::DestroyImmediate(view);
  return texture;
}

/// The same picture in black, its outline kept.
Engine::Texture2D* Silhouette(const std::string& name, const Engine::Texture2D& picture) {
  auto* black =
      Engine::AssetDatabase::Create<Engine::Texture2D>(name, picture.Width(), picture.Height());
  // Only alpha is taken over, so the picture needs a transparent background; an opaque one would
  // give a plain black rectangle.
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      black->SetPixel(x, y, {0, 0, 0, picture.GetPixel(x, y).a});
  return black;
}

void PaintLocations(const TheGame::GameDataLibrary& library) {
  for (int32_t i = 0; i <= static_cast<int32_t>(AreaKeys::Location5); ++i) {
    const TheGame::AreaDefinition area = library[static_cast<AreaKeys>(i)];
    Engine::Sprite* icon = area.Icon.Get();
    // An area without levels has no scenery to photograph, and front() must not be called on an
    // empty list.
    if (icon == nullptr || icon->Texture || area.Levels.empty()) continue;
    const Engine::ObjectTemplate* scenery = area.Levels.front().LocationTemplate.Get();
    if (scenery == nullptr) continue;
    Engine::SceneObject* set = Engine::Instantiate(*scenery->Root(), nullptr);
    set->GetTransform()->SetPosition(kStudio);
    const Engine::Material* sky = area.SkyboxMaterial.Get();
    // The tint has to be read here, before it is set to white below: without a skybox material it
    // becomes the background colour.
    const Engine::Color background = sky ? sky->MainColor : icon->Tint;
    icon->Texture =
        Photograph("Location" + std::to_string(i + 1) + " Picture", {.focus = {0, 2.6f},
                                                                     .halfHeight = 3.4f,
                                                                     .background = background,
                                                                     .width = 240,
                                                                     .height = 160});
    icon->Tint = Engine::Color::White();  // the photograph brings its own colours
    // Gone before the next turn of the loop, or this scenery would stand in the next location's
    // photograph.
    Engine::DestroyImmediate(set);
  }
}

void PaintCharacters(const TheGame::GameDataLibrary& library) {
  const auto* lifter = Engine::AssetDatabase::Find<Engine::ObjectTemplate>(kLifterTemplate);
  if (lifter == nullptr) return;
  // The copy is set up while inactive: without its gameplay parts it only stands and poses.
  Engine::SceneObject* holder = Engine::SceneObject::Create("Studio");
  holder->SetActive(false);
  Engine::SceneObject* model = Engine::Instantiate(*lifter->Root(), holder->GetTransform());
  model->GetTransform()->SetPosition(kStudio);
  std::vector<TheGame::Character::CharacterSkin> skins;
  if (auto* character = model->GetComponent<TheGame::Character>()) {
    // Copied first, because the list belongs to the component destroyed on the next line.
    skins = character->Skins;
    Engine::DestroyImmediate(character);
  }
  holder->SetActive(true);
  for (int32_t i = 0; i <= static_cast<int32_t>(CharacterKeys::Strongman); ++i) {
    const auto key = static_cast<CharacterKeys>(i);
    const TheGame::CharacterDefinition definition = library[key];
    Engine::Sprite* icon = definition.Icon.Get();
    // A finished icon skips its silhouette too, since that is made from the photograph taken here.
    if (icon == nullptr || icon->Texture) continue;
    // Leaves on only the skins listed for this character, which also switches off the one worn for
    // the previous picture.
    for (const TheGame::Character::CharacterSkin& skin : skins)
      if (Engine::SceneObject* go = skin.SkinGO.Get()) go->SetActive(skin.Key == key);
    const std::string name = std::to_string(i);
    // Shows heights from -0.2 to 2.1 (0.95 minus and plus 1.15). The background's alpha of 0 is
    // what gives Silhouette an outline to keep.
    Engine::RenderTexture* picture =
        Photograph("Character" + name + " Picture", {.focus = {0, 0.95f},
                                                     .halfHeight = 1.15f,
                                                     .background = {0, 0, 0, 0},
                                                     .width = 128,
                                                     .height = 160});
    icon->Tint = Engine::Color::White();
    icon->Texture = picture;
    if (Engine::Sprite* black = definition.IconBlack.Get(); black != nullptr && !black->Texture) {
      black->Tint = Engine::Color::White();
      black->Texture = Silhouette("Character" + name + " Silhouette", *picture);
    }
  }
  Engine::DestroyImmediate(holder);
}

}  // namespace

void Photographer::Start() {
  PaintPictures();
  Engine::Destroy(this);
}

void PaintPictures() {
  const TheGame::GameDataLibrary* library = TheGame::GameDataLibrary::Instance();
  PaintLocations(*library);
  PaintCharacters(*library);
}

}  // namespace Content
