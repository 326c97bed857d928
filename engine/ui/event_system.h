#pragma once
/// The UI event system: routes pointer and navigation input to UI elements and keeps the
/// selected object. The one enabled last is the current one; only it reads input.
///
/// Every frame the current system follows the mouse and each touch: the topmost graphic under
/// the pointer (canvases in drawing order, graphics last-drawn first) gets enter and exit,
/// down, up, click and drag events, handed to the nearest handler on its object or above.
/// With `SendNavigationEvents`, arrows, the controller's stick and d-pad move the selection
/// between selectables; Tab and Shift+Tab step through them in reading order; Return, Space and
/// the controller's first button submit; Escape and its second button cancel. A game that reads
/// its own controls turns that off and calls `Steer`, `SubmitSelected` and `CancelSelected`.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_data.h"

namespace Engine {

class Canvas;
class Graphic;

/// One graphic under a screen point.
struct RaycastResult {
  Graphic* graphic = nullptr;
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;
};

class EventSystem : public Component {
 public:
  /// The current event system, or nullptr when none is enabled.
  [[nodiscard]] static EventSystem* Current();

  /// The selected UI object (keyboard and controller navigation start here), or nullptr.
  [[nodiscard]] SceneObject* CurrentSelectedGameObject() const { return selected_.Get(); }
  /// Selects `object` (nullptr clears the selection): the old one is told it was deselected,
  /// then the new one that it was selected. Selecting from inside those notifications is
  /// refused with a logged error.
  void SetSelectedGameObject(SceneObject* object);

  /// Selected by the first navigation input when nothing is selected; when empty, the
  /// top-left selectable is taken.
  [[nodiscard]] SceneObject* FirstSelectedGameObject() const { return firstSelected_.Get(); }
  void SetFirstSelectedGameObject(SceneObject* object) { firstSelected_ = object; }
  /// Pixels a held pointer must move before a drag begins.
  int32_t PixelDragThreshold = 10;
  /// Whether the system reads keys and controllers itself to navigate, submit and cancel.
  bool SendNavigationEvents = true;
  /// Seconds a held direction waits before it repeats, and repeats per second after that.
  float RepeatDelay = 0.5f;
  float InputActionsPerSecond = 10;

  /// Moves the selection the way a held direction does (y up; zero lets go): at once, again
  /// after `RepeatDelay`, then `InputActionsPerSecond` times a second. Call it every frame.
  /// When nothing is selected, the first push only selects where navigation starts.
  void Steer(Vector2 move);
  /// Sends submit to the selected object (when nothing is selected, selects where navigation
  /// starts instead); whether an object was there to take it.
  bool SubmitSelected();
  /// Sends cancel to the selected object; whether one of its handlers took it.
  bool CancelSelected();
  /// Selects the next selectable in reading order (top to bottom, left to right), or the one
  /// before; wraps around.
  void SelectNext(bool backwards);

  /// Every raycast-target graphic under `screenPosition`, the topmost first.
  [[nodiscard]] std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
  /// The same into `results` (cleared first), for callers that ask every frame.
  void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const;
  /// Whether the pointer (-1 the mouse, or a finger id) is over a UI graphic.
  [[nodiscard]] bool IsPointerOverGameObject(int32_t pointerId = -1) const;
  /// Whether this frame's primary pointer press (the left mouse button, or a touch that began)
  /// landed on a raycast-target graphic: such a press belongs to that control, not the game.
  [[nodiscard]] bool PrimaryPressOverUi() const;
  /// The state of a followed pointer, or nullptr.
  [[nodiscard]] const PointerEventData* GetPointer(int32_t pointerId) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Serialize(FieldVisitor& v) override;

 private:
  void ProcessPointer(PointerEventData& pointer, bool pressedNow, bool releasedNow, bool present);
  void HandleEnterExit(PointerEventData& pointer, SceneObject* hit);
  void Press(PointerEventData& pointer, SceneObject* hit);
  void Release(PointerEventData& pointer, SceneObject* hit);
  void Drag(PointerEventData& pointer);
  void ProcessNavigation();
  void Navigate(MoveDirection direction, Vector2 vector);
  /// The selection, after making sure something is selected when navigation starts.
  SceneObject* SelectionForNavigation();

  Ref<SceneObject> selected_;
  Ref<SceneObject> firstSelected_;
  bool selecting_ = false;
  std::map<int32_t, PointerEventData> pointers_;
  MoveDirection heldDirection_ = MoveDirection::None;
  float nextMoveTime_ = 0;
  // Reused by every raycast so that following the pointer each frame allocates nothing.
  mutable std::vector<Canvas*> rayCanvases_;
  mutable std::vector<Graphic*> rayGraphics_;
  std::vector<RaycastResult> hits_;
};

}  // namespace Engine
