#pragma once
/// `ChangeRendererSorting`: keeps one renderer drawn just above, or below, another one.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/graphics/renderer.h"

namespace Corvane {

/// When the sorting is refreshed without an explicit call: in the running game (`InBuild`), in
/// authoring tools outside play (`InEditor`), in both, or never.
enum class AutoUpdateOption : int32_t { InBuild = 0, InEditor = 1, Both = 2, None = 3 };

/// Gives `CachedRenderer` the sorting layer of `TargetRenderer` and its order plus `Offset`.
/// It copies only when the target's layer or order or the offset changed since the last copy.
class ChangeRendererSorting : public Engine::Component {
 public:
  Engine::Ref<Engine::Renderer> TargetRenderer;  ///< the renderer to follow
  int32_t Offset = 0;                            ///< added to the target's sorting order
  AutoUpdateOption AutoUpdate = AutoUpdateOption::Both;
  Engine::Ref<Engine::Renderer> CachedRenderer;  ///< the renderer re-sorted; found at creation

  /// Copies the target's sorting as above; without a target it only records `Offset`.
  void UpdateSorting();

  /// Takes the renderer of the same object when `CachedRenderer` is empty.
  void Awake() override;
  /// Takes the renderer of the same object.
  void Reset() override;
  void Start() override;
  void LateUpdate() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  [[nodiscard]] bool RefreshesByItself() const;

  int32_t _lastTargetSortingLayer = 0;
  int32_t _lastTargetSortingOrder = 0;
  int32_t _lastOffset = 0;
};

}  // namespace Corvane
