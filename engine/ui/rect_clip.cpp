/*
 * Works out which target pixels the enabled clips around an object leave it, and rejects pointers
 * outside a clip's rectangle. ClipOf walks from the object up through its ancestors, intersecting
 * boxes as it goes. A count in the shared UiState, raised and lowered as clips are enabled and
 * disabled, answers AnyEnabled without a walk.
 */
#include "engine/ui/rect_clip.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/graphics/raster.h"
#include "engine/ui/internal/ui_state.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

bool RectClip::ClipOf(const SceneObject& object, int targetHeight, PixelBox& box) {
  bool clipped = false;
  const float height = static_cast<float>(targetHeight);
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    // Every drawn graphic asks this while a clip is on: walk the components in place, no list.
    for (const auto& component : o->Components()) {
      auto* clip = internal::ComponentCast<RectClip>(component.get());
      if (clip == nullptr || !clip->IsActiveAndEnabled()) continue;
      const RectTransform* rect = RectTransform::Of(o->GetTransform());
      if (rect == nullptr) continue;
      const LayoutRect screen = rect->ScreenRect();
      // Screen rows count from the bottom, the target's from the top.
      const PixelBox own{PixelEdge(screen.x), PixelEdge(height - screen.y - screen.height),
                         PixelEdge(screen.x + screen.width), PixelEdge(height - screen.y)};
      // The first clip found sets the box and later ones can but shrink it. Clips that do not
      // overlap leave a box that Empty() reports.
      box = clipped ? PixelBox{std::max(box.x0, own.x0), std::max(box.y0, own.y0),
                               std::min(box.x1, own.x1), std::min(box.y1, own.y1)}
                    : own;
      clipped = true;
    }
  }
  // When this is false, `box` has not been written.
  return clipped;
}

bool RectClip::AnyEnabled() { return internal::Ui().enabledClips > 0; }

bool RectClip::IsRaycastLocationValid(Vector2 screenPosition, Camera* /*eventCamera*/) {
  const RectTransform* rect = RectTransform::Of(GetTransform());
  // Without a rectangle the clip blocks nothing, just as ClipOf skips it.
  return rect == nullptr || rect->ContainsScreenPoint(screenPosition);
}

void RectClip::OnEnable() { ++internal::Ui().enabledClips; }

void RectClip::OnDisable() { --internal::Ui().enabledClips; }

}  // namespace Engine
