/*
 * Turns pointer places and arrow keys into positions and steps along a track. The direction field
 * picks the axis and which end is larger; derived controls supply Step and UpdateVisuals.
 */
#include "engine/ui/track_control.h"

#include "engine/ui/rect_transform.h"

namespace Engine {

void TrackControl::SetDirection(Direction direction) {
  direction_ = direction;
  UpdateVisuals();
}

std::optional<float> TrackControl::TrackPosition(Vector2 screen, const RectTransform* part) const {
  const RectTransform* track = part != nullptr ? RectTransform::Of(part->Parent()) : nullptr;
  if (track == nullptr) track = RectTransform::Of(GetTransform());
  Vector2 local;
  if (track == nullptr || !track->ScreenPointToLocal(screen, local)) return std::nullopt;
  const LayoutRect r = track->Rect();
  const float span = Horizontal() ? r.width : r.height;
  if (span <= 0) return std::nullopt;
  // Reversed() plays no part here; flipping is left to the caller. With r.x = -50 and width 200,
  // local.x = 0 gives 0.25 in either horizontal direction.
  return Horizontal() ? (local.x - r.x) / span : (local.y - r.y) / span;
}

void TrackControl::OnInitializePotentialDrag(PointerEventData& eventData) {
  eventData.useDragThreshold = false;
}

void TrackControl::OnMove(AxisEventData& eventData) {
  const bool alongX =
      eventData.moveDir == MoveDirection::Left || eventData.moveDir == MoveDirection::Right;
  if (!IsInteractable() || alongX != Horizontal()) {
    Selectable::OnMove(eventData);
    return;
  }
  const bool forward =
      eventData.moveDir == MoveDirection::Right || eventData.moveDir == MoveDirection::Up;
  // On a RightToLeft track, Right gives true != true, so Step(false).
  Step(forward != Reversed());
}

}  // namespace Engine
