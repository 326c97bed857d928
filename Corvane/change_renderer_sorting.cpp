/*
 * Copies the sorting layer and offset order of one renderer to another. Start and LateUpdate call
 * UpdateSorting when the AutoUpdate mode fits the current play state, and other code can call it
 * directly. The last copied values are kept to skip repeated writes.
 */
#include "Corvane/change_renderer_sorting.h"

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"

namespace Corvane {

void ChangeRendererSorting::UpdateSorting() {
  if (Engine::Renderer* target = TargetRenderer.Get()) {
    const int32_t layer = target->SortingLayerID();
    const int32_t order = target->SortingOrder();
    // Compares the target with what was last seen on it, not with the renderer being sorted.
    const bool unchanged = layer == _lastTargetSortingLayer && order == _lastTargetSortingOrder &&
                           Offset == _lastOffset;
    if (!unchanged) {
      if (Engine::Renderer* own = CachedRenderer.Get()) {
        own->SetSortingLayerID(layer);
        // With a target order of 5, an Offset of 1 gives 6, drawn above it, and -1 gives 4, drawn
        // below.
        own->SetSortingOrder(order + Offset);
        _lastTargetSortingLayer = layer;
        _lastTargetSortingOrder = order;
      }
      // Without a renderer of its own nothing is remembered, so the copy happens once one is set.
    }
  }
  _lastOffset = Offset;
}

void ChangeRendererSorting::Awake() {
  // A renderer assigned beforehand is kept, even one on another object.
  if (!CachedRenderer) CachedRenderer = GetComponent<Engine::Renderer>();
  if (!CachedRenderer)
    Engine::Log::Error("ChangeRendererSorting of \"" + Name() +
                       "\" needs a renderer on the same scene object; it sorts nothing.");
}

void ChangeRendererSorting::Reset() { CachedRenderer = GetComponent<Engine::Renderer>(); }

void ChangeRendererSorting::Start() {
  if (RefreshesByItself()) UpdateSorting();
}

void ChangeRendererSorting::LateUpdate() {
  if (RefreshesByItself()) UpdateSorting();
}

bool ChangeRendererSorting::RefreshesByItself() const {
  // Both needs no play-state test. None equals neither option compared below, so it yields false
  // and leaves sorting to explicit UpdateSorting calls.
  if (AutoUpdate == AutoUpdateOption::Both) return true;
  return Engine::Application::IsPlaying() ? AutoUpdate == AutoUpdateOption::InBuild
                                          : AutoUpdate == AutoUpdateOption::InEditor;
}

void ChangeRendererSorting::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "TargetRenderer", TargetRenderer);
  Engine::Field(v, "Offset", Offset);
  Engine::Field(v, "AutoUpdate", AutoUpdate);
  Engine::Field(v, "CachedRenderer", CachedRenderer);
  Engine::Field(v, "_lastTargetSortingLayer", _lastTargetSortingLayer);
  Engine::Field(v, "_lastTargetSortingOrder", _lastTargetSortingOrder);
  Engine::Field(v, "_lastOffset", _lastOffset);
}

}  // namespace Corvane
