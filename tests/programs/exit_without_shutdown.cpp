// A program that builds a scene with cameras, renderers and a canvas, draws a frame and
// returns from main without shutting the engine down, as `lifter` does when its content fails
// to load. It must end cleanly: nothing destroyed after main may reach a room already gone
// (the sanitizer build runs it too).

#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

int main() {
  Engine::Graphics::SetRenderingEnabled(true);
  Engine::Scene* scene = Engine::SceneManager::CreateScene("Left running");
  scene->CreateObject("Camera")->AddComponent<Engine::Camera>();
  scene->CreateObject("Plate")->AddComponent<Engine::SpriteRenderer>();
  Engine::SceneObject* ui = scene->CreateObject("UI");
  ui->AddComponent<Engine::Canvas>();
  Engine::SceneObject::Create("Caption", ui->GetTransform())
      ->AddComponent<Engine::Text>()
      ->SetText("Still running");
  // A loaded template with renderers, as the game's content holds them in the asset database.
  Engine::AssetDatabase::Create<Engine::ObjectTemplate>("Plate template")
      ->Root()
      ->AddComponent<Engine::SpriteRenderer>();
  // A tree outside every scene, freed only by static destruction.
  static const auto kept = Engine::SceneObject::CreateDetached("Kept");
  kept->AddComponent<Engine::SpriteRenderer>();
  Engine::Runtime::Frame(1.0f / 60);
  return Engine::Graphics::LastFrame().Width() > 0 ? 0 : 1;
}
