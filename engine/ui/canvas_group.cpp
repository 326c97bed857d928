#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/field_visitor.h"

namespace Engine {
namespace {

/// Visits the enabled groups from `object` upwards until one ignores its parents; `visit`
/// returns false to stop early.
template <class Visit>
void ForEachGroup(const SceneObject& object, Visit visit) {
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    bool stop = false;
    // Every drawn graphic asks this each frame: walk the components in place, no list.
    for (const auto& component : o->Components()) {
      auto* group = internal::ComponentCast<CanvasGroup>(component.get());
      if (group == nullptr || !group->IsActiveAndEnabled()) continue;
      if (!visit(*group)) return;
      stop = stop || group->IgnoreParentGroups();
    }
    if (stop) return;
  }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
  alpha_ = alpha >= 1 ? 1 : (alpha > 0 ? alpha : 0);  // NaN reads as transparent
}

float CanvasGroup::GroupAlpha(const SceneObject& object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    alpha *= g.Alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const SceneObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    allowed = g.Interactable();
    return allowed;
  });
  return allowed;
}

bool CanvasGroup::GroupsBlockRaycasts(const SceneObject& object) {
  bool blocks = true;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    blocks = g.BlocksRaycasts();
    return blocks;
  });
  return blocks;
}

void CanvasGroup::Serialize(FieldVisitor& v) {
  Field(v, "alpha", alpha_);
  Field(v, "interactable", interactable_);
  Field(v, "blocksRaycasts", blocksRaycasts_);
  Field(v, "ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace Engine
