/*
 * Puts a blurred still of the main camera's view behind a menu. AddBlurredBackdrop attaches the
 * resize, the blur and a MenuBackdrop to the menu's object, along with a stretched image that
 * shows their common target; the menu's OnBeforeOpen then has Snapshot fill that target. The
 * texture, sprite and material are shared between menus, so opening one replaces the picture the
 * others show.
 */
#include "content/menu_backdrop.h"

#include "content/ui_kit.h"
#include "engine/assets/asset_database.h"
#include "engine/core/field_visitor.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/material.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/graphic.h"

namespace Content {
namespace {

/// The run's shared backdrop texture, its sprite and the blur, made on first use.
struct Backdrop {
  Engine::RenderTexture* texture;
  Engine::Sprite* sprite;
  Engine::Material* blur;
};

Backdrop SharedBackdrop() {
  auto* texture = Engine::AssetDatabase::Find<Engine::RenderTexture>(kMenuBackdropTexture);
  // The texture stands for the whole set, as the sprite and the blur are made in the same branch.
  // Lookups go by type as well as name, which lets the texture and the sprite share one.
  if (texture == nullptr) {
    texture = Engine::AssetDatabase::Create<Engine::RenderTexture>(
        kMenuBackdropTexture, Engine::RenderTextureDescriptor{320, 180});
    texture->SetFilter(Engine::FilterMode::Bilinear);  // smooth when stretched over the screen
    auto* sprite = Engine::AssetDatabase::Create<Engine::Sprite>(kMenuBackdropTexture);
    sprite->Texture = texture;
    auto* blur = Engine::AssetDatabase::Create<Engine::Material>("Menu Blur");
    blur->Shader = Engine::Material::kGaussianBlur;
    blur->SetFloat("Radius", 3);
  }
  return {texture, Engine::AssetDatabase::Find<Engine::Sprite>(kMenuBackdropTexture),
          Engine::AssetDatabase::Find<Engine::Material>("Menu Blur")};
}

}  // namespace

void MenuBackdrop::Snapshot() {
  Corvane::VFX::RenderTextureResize* resize = Resize.Get();
  Corvane::VFX::RenderTextureBlur* blur = Blur.Get();
  if (resize == nullptr || blur == nullptr) return;
  // A quarter of the game's own screen, which a window may be smaller than the display.
  resize->Width = Engine::Screen::Width();
  resize->Height = Engine::Screen::Height();
  // Looked up at each opening, like the screen's size, so a changed camera or window is followed.
  resize->GrabCamera = Engine::Camera::Main();
  resize->DownScale();
  // Has to come after the downscale, which writes the new view into the same texture. A count of 0
  // or less leaves the view sharp.
  for (int32_t i = 0; i < BlurPasses; ++i) blur->Blur();
}

void MenuBackdrop::Serialize(Engine::FieldVisitor& v) {
  Engine::Component::Serialize(v);
  Engine::Field(v, "Resize", Resize);
  Engine::Field(v, "Blur", Blur);
  Engine::Field(v, "BlurPasses", BlurPasses);
}

void AddBlurredBackdrop(Corvane::UI::MenuBase2& menu) {
  const Backdrop shared = SharedBackdrop();
  Engine::SceneObject* object = menu.GetSceneObject();
  auto* resize = object->AddComponent<Corvane::VFX::RenderTextureResize>();
  resize->Target = shared.texture;
  // Snapshot sets Width and Height itself before each capture.
  resize->UseScreenSize = false;
  resize->DownScaleMode = Corvane::VFX::RenderTextureResize::ScaleModes::x4;
  auto* blur = object->AddComponent<Corvane::VFX::RenderTextureBlur>();
  blur->Target = shared.texture;
  blur->BlurMaterial = shared.blur;
  auto* backdrop = object->AddComponent<MenuBackdrop>();
  backdrop->Resize = resize;
  backdrop->Blur = blur;
  menu.OnBeforeOpen.AddListener(backdrop, &MenuBackdrop::Snapshot);

  Engine::RectTransform* picture = Stretched("Blurred View", menu.GetTransform());
  picture->SetAsFirstSibling();  // behind the menu's shade and cards
  // A white tint leaves the picture's own colours unchanged.
  Engine::Image* image = Fill(picture, Engine::Color::White());
  image->SetSprite(shared.sprite);
}

}  // namespace Content
