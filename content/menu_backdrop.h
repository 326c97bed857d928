#pragma once
/// The soft view behind menus: as a menu opens, the game camera is rendered once into a shared
/// render texture at a quarter of the screen's width and height, blurred twice, and shown
/// behind the menu.

#include "Corvane/UI/menu_base2.h"
#include "Corvane/VFX/render_texture_blur.h"
#include "Corvane/VFX/render_texture_resize.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Content {

/// The shared texture behind the menus.
inline constexpr const char* kMenuBackdropTexture = "Menu Backdrop";

/// Takes the snapshot for its menu when the menu opens: resize (grabbing the camera), then two
/// blur passes.
class MenuBackdrop : public Engine::Component {
 public:
  Engine::Ref<Corvane::VFX::RenderTextureResize> Resize;
  Engine::Ref<Corvane::VFX::RenderTextureBlur> Blur;
  int32_t BlurPasses = 2;

  void Snapshot();
  void Serialize(Engine::FieldVisitor& v) override;
};

/// Puts the blurred backdrop behind everything of `menu` and takes a snapshot each time it opens.
void AddBlurredBackdrop(Corvane::UI::MenuBase2& menu);

}  // namespace Content
