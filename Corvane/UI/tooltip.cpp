/*
 * Shows and hides a pop-up and keeps it placed, driven by triggers on pointer enter and exit. On
 * enter a trigger fills the pop-up and calls `Show`, whose routine ends in `ShowNow`; on exit it
 * calls `Hide`. `ShowNow` and `HideNow` set the shared `_isInShow` flag, and `LateUpdate` moves
 * the pop-up only while it is set. `Start` finds the canvas on which that placement depends.
 */
#include "Corvane/UI/tooltip.h"

#include "Corvane/Inputs/screen_space.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace Corvane::UI {

void Tooltip::Show(Engine::Vector3 offset, float delay) {
  _offset = offset;
  _activationDelay = delay;
  GetSceneObject()->SetActive(true);
  // Only the newest delay counts. A tooltip already visible stays so during the new delay and
  // moves to the new offset meanwhile.
  StopAllCoroutines();
  StartCoroutine(ShowDelayed(_activationDelay));
}

void Tooltip::Show() { Show(_defaultOffset, 0); }

void Tooltip::Hide() {
  HideNow();
  GetSceneObject()->SetActive(false);
}

Engine::Routine Tooltip::ShowDelayed(float delay) {
  if (delay > 0) co_await Engine::WaitForSeconds(delay);
  ShowNow();
}

void Tooltip::ShowNow() {
  if (Engine::SceneObject* background = TooltipBackground.Get()) background->SetActive(true);
  _isInShow = true;
  OnShow.Invoke();
}

void Tooltip::HideNow() {
  if (Engine::SceneObject* background = TooltipBackground.Get()) background->SetActive(false);
  _isInShow = false;
  OnHide.Invoke();
}

void Tooltip::Start() {
  _parentCanvas = GetComponentInParent<Engine::Canvas>();
  // Where it stands as laid out, not where it was built before its canvas placed it.
  if (const auto* rect = Engine::RectTransform::Of(GetTransform())) rect->UpdateLayout();
  _defaultOffset = GetTransform()->Position();
  Hide();
}

Engine::Vector3 Tooltip::Place(Engine::Vector3 screen) const {
  const Engine::Canvas* canvas = _parentCanvas.Get();
  if (canvas != nullptr && canvas->GetRenderMode() == Engine::RenderMode::ScreenSpaceCamera) {
    if (const Engine::Camera* camera = canvas->WorldCamera()) {
      Engine::Vector3 world = camera->ScreenToWorldPoint(screen);
      // On a camera canvas the tooltip lies in the plane z = 0; the offset's z serves only as
      // depth for the conversion.
      world.z = 0;
      return world;
    }
  }
  return screen;
}

void Tooltip::LateUpdate() {
  if (!_isInShow) return;
  Engine::Vector3 p = _offset;
  if (MouseFollow) {
    const Engine::Vector2 pointer = Engine::Input::MousePosition();
    p.x += pointer.x;
    p.y += pointer.y;
  }
  Engine::Transform* transform = GetTransform();
  // Placed at the wanted point first, because the rectangle measured below must be the one it has
  // there.
  transform->SetPosition(Place(p));
  // A tooltip near an edge would be cut off: on a screen-space canvas it is moved back in.
  const Engine::Canvas* canvas = _parentCanvas.Get();
  const auto* rect = Engine::RectTransform::Of(transform);
  if (canvas == nullptr || rect == nullptr ||
      canvas->GetRenderMode() == Engine::RenderMode::WorldSpace)
    return;
  const Engine::LayoutRect onScreen = rect->ScreenRect();
  const Engine::Vector2 screen = Corvane::Inputs::ScreenSize();
  if (onScreen.width <= 0 || onScreen.height <= 0) return;
  // The shift that brings one axis back inside. With a limit of 1920, a low edge of 1800 and a
  // size of 200 end at 2000 and give -80; a low edge of -30 gives 30. A span that fills the screen
  // or exceeds it is aligned to 0.
  const auto inside = [](float low, float size, float limit) {
    if (size >= limit || low < 0) return -low;
    return low + size > limit ? limit - (low + size) : 0.0f;
  };
  const float dx = inside(onScreen.x, onScreen.width, screen.x);
  const float dy = inside(onScreen.y, onScreen.height, screen.y);
  if (dx == 0 && dy == 0) return;
  // The screen point is corrected, not the world position, so both placements use the same
  // conversion. `p` is rebuilt every frame, so shifts do not add up.
  p.x += dx;
  p.y += dy;
  transform->SetPosition(Place(p));
}

void Tooltip::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "OnShow", OnShow);
  Engine::Field(v, "OnHide", OnHide);
  Engine::Field(v, "MouseFollow", MouseFollow);
  Engine::Field(v, "TooltipBackground", TooltipBackground);
  Engine::Field(v, "TooltipImage", TooltipImage);
  Engine::Field(v, "TooltipText", TooltipText);
  Engine::Field(v, "TooltipLocText", TooltipLocText);
}

void TooltipTrigger::OnPointerEnter(Engine::PointerEventData& /*eventData*/) {
  PointerEnter.Invoke();
  Tooltip* tooltip = TooltipRoot.Get();
  if (tooltip == nullptr) return;
  // A flag that is off leaves its part untouched, so a shared tooltip keeps what an earlier
  // trigger put there.
  if (UseCustomImage) {
    if (Engine::Image* image = tooltip->TooltipImage.Get()) image->SetSprite(CustomImage());
  }
  if (UseCustomText) {
    if (Engine::RichTextLabel* text = tooltip->TooltipText.Get()) text->SetText(CustomText());
  } else if (UseCustomLocalization) {
    if (TextLocalizatorRich* localized = tooltip->TooltipLocText.Get()) {
      localized->SetKey(LocalizationKey());
      localized->Translate();
    }
  }
  tooltip->Show(Offset, Delay);
}

void TooltipTrigger::OnPointerExit(Engine::PointerEventData& /*eventData*/) {
  PointerExit.Invoke();
  // Leaving during the delay cancels the pending show, so a pointer just passing over brings up
  // nothing.
  if (Tooltip* tooltip = TooltipRoot.Get()) tooltip->Hide();
}

void TooltipTrigger::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "PointerEnter", PointerEnter);
  Engine::Field(v, "PointerExit", PointerExit);
  Engine::Field(v, "TooltipRoot", TooltipRoot);
  Engine::Field(v, "Offset", Offset);
  Engine::Field(v, "Delay", Delay);
  Engine::Field(v, "UseCustomImage", UseCustomImage);
  Engine::Field(v, "_customImage", _customImage);
  Engine::Field(v, "UseCustomText", UseCustomText);
  Engine::Field(v, "_customText", _customText);
  Engine::Field(v, "UseCustomLocalization", UseCustomLocalization);
  Engine::Field(v, "_localizationKey", _localizationKey);
}

}  // namespace Corvane::UI
