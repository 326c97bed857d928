#pragma once
/// What the UI event system tells UI elements: the event records and the handler interfaces
/// that components implement to receive them.

#include <array>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Engine {

class Camera;

/// Data of events that carry nothing beyond the event itself (select, submit...).
struct BaseEventData {
  /// Set by a handler that consumed the event.
  bool used = false;
};

enum class MoveDirection : int32_t { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

/// A navigation step from the keyboard or a controller.
struct AxisEventData : BaseEventData {
  MoveDirection moveDir = MoveDirection::None;
  Vector2 moveVector;
};

/// One pointer (the mouse or a finger) as the event system follows it.
struct PointerEventData : BaseEventData {
  /// -1 for the left mouse button, the finger id for a touch.
  int32_t pointerId = -1;
  /// Screen pixels, origin bottom left.
  Vector2 position;
  /// Movement since the last frame, in pixels.
  Vector2 delta;
  /// Where the press began.
  Vector2 pressPosition;
  /// The object under the pointer that received the last enter event.
  Ref<SceneObject> pointerEnter;
  /// The object that received the press (or would take the click).
  Ref<SceneObject> pointerPress;
  /// The object hit when the press began, before looking for a handler.
  Ref<SceneObject> rawPointerPress;
  /// The object being dragged.
  Ref<SceneObject> pointerDrag;
  /// The topmost hit under the pointer this frame (a graphic's object), or empty.
  Ref<SceneObject> pointerCurrentRaycast;
  /// The camera the pointer's canvas is seen through; nullptr on an overlay.
  Camera* pressEventCamera = nullptr;
  Camera* enterEventCamera = nullptr;
  /// A drag began (the pointer moved past the drag threshold while held).
  bool dragging = false;
  /// Whether releasing on the pressed object counts as a click.
  bool eligibleForClick = false;
  /// Handlers may turn the drag threshold off for this press (sliders follow at once).
  bool useDragThreshold = true;
  /// Clicks in a row on the same object.
  int32_t clickCount = 0;
  /// Unscaled time of the last click.
  float clickTime = 0;
  /// The button is held.
  bool pressed = false;
};

// Handler interfaces. A component implements the ones it needs; the event system finds them on
// the object under the pointer or the nearest ancestor that has one.

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
/// Told when a press may turn into a drag, before the threshold is passed.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
/// Receives navigation (arrows, stick, d-pad) while its object is selected.
class IMoveHandler {
 public:
  virtual ~IMoveHandler() = default;
  virtual void OnMove(AxisEventData& eventData) = 0;
};
/// Receives submit (Return, Space, the controller's first button) while selected.
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};
/// Receives cancel (Escape, the controller's second button) while selected.
class ICancelHandler {
 public:
  virtual ~ICancelHandler() = default;
  virtual void OnCancel(BaseEventData& eventData) = 0;
};

/// Sends events to the handlers on scene objects.
class ExecuteEvents {
 public:
  /// Calls `call(handler)` on every active and enabled component of `target` that implements
  /// `Handler`; returns whether there was one. A handler that throws is logged and the others
  /// still run.
  template <class Handler, class Call>
  static bool Execute(SceneObject* target, Call call);
  /// `target` or the nearest ancestor with an active, enabled `Handler`, or nullptr.
  template <class Handler>
  [[nodiscard]] static SceneObject* GetEventHandler(SceneObject* target);
  /// Executes on the object that `GetEventHandler` finds; returns it (or nullptr).
  template <class Handler, class Call>
  static SceneObject* ExecuteHierarchy(SceneObject* target, Call call);

 private:
  static void ReportFailure(const SceneObject& target, const char* what);
};

// ---- templates ----

template <class Handler, class Call>
bool ExecuteEvents::Execute(SceneObject* target, Call call) {
  if (target == nullptr || !target->ActiveInHierarchy()) return false;
  // A handler may add or remove components: walk a snapshot, by reference. An object has a
  // handful of handlers, so the snapshot lives on the stack and a click allocates nothing.
  constexpr std::size_t kOnStack = 16;
  std::array<Ref<Component>, kOnStack> near;
  std::vector<Ref<Component>> far;  // beyond the first sixteen
  std::size_t count = 0;
  for (const auto& component : target->Components()) {
    if (dynamic_cast<Handler*>(component.get()) == nullptr || !component->IsActiveAndEnabled())
      continue;
    if (count < kOnStack)
      near[count] = component.get();
    else
      far.emplace_back(component.get());
    ++count;
  }
  for (std::size_t i = 0; i < count; ++i) {
    Component* component = (i < kOnStack ? near[i] : far[i - kOnStack]).Get();
    if (component == nullptr || !component->IsActiveAndEnabled()) continue;
    try {
      call(*dynamic_cast<Handler*>(component));
    } catch (const std::exception& e) {
      ReportFailure(*target, e.what());
    }
  }
  return count > 0;
}

template <class Handler>
SceneObject* ExecuteEvents::GetEventHandler(SceneObject* target) {
  for (SceneObject* o = target; o != nullptr; o = o->Parent()) {
    if (!o->ActiveInHierarchy()) continue;
    for (const auto& component : o->Components()) {
      if (dynamic_cast<Handler*>(component.get()) != nullptr && component->IsActiveAndEnabled())
        return o;
    }
  }
  return nullptr;
}

template <class Handler, class Call>
SceneObject* ExecuteEvents::ExecuteHierarchy(SceneObject* target, Call call) {
  SceneObject* handler = GetEventHandler<Handler>(target);
  if (handler != nullptr) Execute<Handler>(handler, call);
  return handler;
}

}  // namespace Engine
