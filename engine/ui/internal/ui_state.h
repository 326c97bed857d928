#pragma once
// Engine-private: the UI room's run state, owned by one subsystem and dropped at shutdown.

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace Engine {
class Canvas;
class EventSystem;
class InputField;
class Selectable;
}  // namespace Engine

namespace Engine::internal {

struct UiState final : Subsystem {
  /// Enabled canvases and event systems, in the order they were enabled.
  std::vector<Ref<Canvas>> canvases;
  uint64_t nextCanvasSerial = 0;
  /// The graphics overlay pass that draws the canvases, once one is enabled (0: none yet).
  int overlayPass = 0;
  std::vector<Ref<EventSystem>> eventSystems;
  /// Enabled selectables, for navigation.
  std::vector<Ref<Selectable>> selectables;
  /// The input field that receives typed text.
  Ref<InputField> focusedField;
  /// Enabled clipping rectangles; while there are none, drawing looks for none.
  int enabledClips = 0;
};

inline UiState& Ui() { return Runtime::Get<UiState>(); }

}  // namespace Engine::internal
