#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/serialization/field_visitor.h"

namespace Engine {

void CanvasGroup::SetAlpha(float alpha) {
  alpha_ = alpha >= 1 ? 1 : (alpha > 0 ? alpha : 0);  // NaN reads as transparent
}

void CanvasGroup::Serialize(FieldVisitor& v) {
  Field(v, "alpha", alpha_);
  Field(v, "interactable", interactable_);
  Field(v, "blocksRaycasts", blocksRaycasts_);
  Field(v, "ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace Engine
