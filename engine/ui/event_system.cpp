/*
 * Turns mouse, touch, keyboard and controller state into calls on UI handlers, once per frame and
 * only in the system enabled last. Each pointer's state lives in a map from one frame to the next;
 * a raycast finds what lies under it, and enter, press, drag, release and exit are worked out from
 * that hit and the stored state, in a fixed order. Navigation follows the pointers and acts on a
 * single selected object, which a press may already have cleared in the same frame. Handlers are
 * found and called through `ExecuteEvents`, which accepts a null target, so many calls here pass
 * one without checking.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/internal/ui_state.h"
#include "engine/ui/selectable.h"

namespace Engine {
namespace {
// Enabled event systems in the order they were enabled; weak, so a system gone with its
// engine run reads as empty.

void Forget(const EventSystem* system) {
  // Drops dead references along with `system`, so the list does not fill up with systems that are
  // gone.
  std::erase_if(internal::Ui().eventSystems, [system](const Ref<EventSystem>& ref) {
    EventSystem* target = ref.Get();
    return target == nullptr || target == system;
  });
}

constexpr int32_t kMousePointer = -1;
// Applied twice: to each controller's axis in `Stick`, and to the summed vector in `DirectionOf`.
constexpr float kStickThreshold = 0.5f;
constexpr KeyCode kPadUp = KeyOf(GamepadButton::DPadUp);
constexpr KeyCode kPadDown = KeyOf(GamepadButton::DPadDown);
constexpr KeyCode kPadLeft = KeyOf(GamepadButton::DPadLeft);
constexpr KeyCode kPadRight = KeyOf(GamepadButton::DPadRight);

// An object counts as its own ancestor; a null on either side gives false.
bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* object) {
  for (const SceneObject* o = object; o != nullptr; o = o->Parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

/// Held, or tapped within this frame.
float Key(KeyCode key) { return Input::GetKey(key) || Input::GetKeyDown(key) ? 1.0f : 0.0f; }

/// The stick's reading of the first controller that pushes past the threshold.
float Stick(int axis) {
  // Controllers are not added together: with readings of 0.3 and -0.8 the result is -0.8, and with
  // 0.6 and -0.8 the earlier one wins with 0.6.
  const int count = static_cast<int>(Input::GetJoystickNames().size());
  for (int i = 0; i < count; ++i) {
    const float v = Input::GetJoystickAxis(i, axis);
    if (std::fabs(v) >= kStickThreshold) return v;
  }
  return 0;
}

// The longer axis decides and a tie goes to the vertical: (0.6, -0.9) is Down, (0.7, 0.7) is Up,
// and (0.4, 0.4) is None because neither axis reaches the threshold.
MoveDirection DirectionOf(Vector2 v) {
  if (std::fabs(v.x) < kStickThreshold && std::fabs(v.y) < kStickThreshold)
    return MoveDirection::None;
  if (std::fabs(v.x) > std::fabs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

/// Selectables in reading order: top to bottom, then left to right.
std::vector<Selectable*> NavigableInReadingOrder() {
  // A local copy, so the filtering below and the refill at the end leave the shared list of
  // selectables alone.
  std::vector<Selectable*> all = Selectable::AllSelectables();
  std::erase_if(all, [](const Selectable* s) {
    return !s->IsInteractable() || s->GetNavigation().mode == Navigation::Mode::None;
  });
  // Each centre is measured once, before sorting, so the comparison works on fixed positions; the
  // stable sort keeps list order for selectables it ranks equal.
  std::vector<std::pair<Vector2, Selectable*>> placed;
  for (Selectable* s : all) placed.emplace_back(s->ScreenCenter(), s);
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    // Screen y grows upwards, so the larger y comes first.
    if (std::fabs(a.first.y - b.first.y) > 0.5f) return a.first.y > b.first.y;
    return a.first.x < b.first.x;
  });
  all.clear();
  for (const auto& entry : placed) all.push_back(entry.second);
  return all;
}

}  // namespace

// Called from the catch block in `Execute`, so it runs between handlers and the remaining ones
// still get their event.
void ExecuteEvents::ReportFailure(const SceneObject& target, const char* what) {
  Log::Error("A UI event handler on \"" + target.Name() + "\" failed: " + what);
}

EventSystem* EventSystem::Current() {
  // Searched from the back because the newest is appended last. When that one is disabled, the one
  // enabled before it becomes current again without further bookkeeping.
  for (auto it = internal::Ui().eventSystems.rbegin(); it != internal::Ui().eventSystems.rend();
       ++it)
    if (EventSystem* system = it->Get()) return system;
  return nullptr;
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
  // Checked before anything else, so even selecting the object that is already selected is refused
  // during a notification.
  if (selecting_) {
    Log::Error("The UI selection is changing already; select \"" +
               (object != nullptr ? object->Name() : std::string("nothing")) +
               "\" after the select or deselect notification returns.");
    return;
  }
  SceneObject* old = selected_.Get();
  // Selecting the same object again sends no notifications. A selected object that no longer
  // exists reads as null here, so clearing it then does nothing either.
  if (old == object) return;
  selecting_ = true;
  // Clears the flag on every way out. `Execute` catches only `std::exception`, so anything else a
  // handler throws would otherwise leave the selection locked for good.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{selecting_};
  BaseEventData data;
  ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
  // Set between the two notifications: deselect handlers still see the old object as the
  // selection, select handlers already see the new one.
  selected_ = object;
  ExecuteEvents::Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(data); });
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const {
  std::vector<RaycastResult> results;
  RaycastAll(screenPosition, results);
  return results;
}

void EventSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
  results.clear();
  // Scratch lists shared by all raycasts of this system. Nothing called inside the loops may
  // raycast through the same system, as that would refill the lists while they are being walked.
  std::vector<Canvas*>& canvases = rayCanvases_;
  std::vector<Graphic*>& graphics = rayGraphics_;
  Canvas::ActiveRootCanvases(canvases);
  // Both loops run backwards because what is drawn last lies on top; callers rely on the first
  // result being the topmost.
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    (*c)->DrawnGraphics(graphics);
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
      Graphic* graphic = *g;
      SceneObject* object = graphic->GetSceneObject();
      // A graphic skipped here does not stop the search, so the pointer reaches whatever lies
      // beneath it.
      if (!graphic->RaycastTarget() || !CanvasGroup::GroupsBlockRaycasts(*object)) continue;
      if (!graphic->Raycast(screenPosition)) continue;
      results.push_back({graphic, object, *c});
    }
  }
}

// Answers from the hit stored when the pointer was last processed. A finger that has ended is no
// longer in the map and gives false.
bool EventSystem::IsPointerOverGameObject(int32_t pointerId) const {
  const PointerEventData* pointer = GetPointer(pointerId);
  return pointer != nullptr && pointer->pointerCurrentRaycast.Get() != nullptr;
}

bool EventSystem::PrimaryPressOverUi() const {
  // Asked of the layout, not of the followed pointers: those may not have seen this frame yet.
  if (Input::GetMouseButtonDown(0) && !RaycastAll(Input::MousePosition()).empty()) return true;
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch touch = Input::GetTouch(i);
    if (touch.phase == TouchPhase::Began && !RaycastAll(touch.position).empty()) return true;
  }
  return false;
}

const PointerEventData* EventSystem::GetPointer(int32_t pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::Update() {
  // Systems that are enabled but not current stay idle, so one press is never handled twice.
  if (Current() != this) return;
  // Comes before the raycasts and the reading order below, since both depend on where the elements
  // are.
  Canvas::ForceUpdateCanvases();
  // While there is any touch the mouse is not processed; its entry stays in the map meanwhile.
  if (Input::TouchCount() > 0) {
    for (int i = 0; i < Input::TouchCount(); ++i) {
      const Touch touch = Input::GetTouch(i);
      // Keeps the stored state of a known finger. A new one has no earlier position, so its delta
      // is zero: landing at (400, 300) gives (0, 0), and moving on to (404, 297) gives (4, -3).
      auto [it, fresh] = pointers_.try_emplace(touch.fingerId);
      PointerEventData& pointer = it->second;
      pointer.pointerId = touch.fingerId;
      pointer.delta = fresh ? Vector2{} : touch.position - pointer.position;
      pointer.position = touch.position;
      const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
      ProcessPointer(pointer, touch.phase == TouchPhase::Began, ended, !ended);
      // Erased only after processing, because `pointer` refers to the entry inside the map.
      if (ended) pointers_.erase(touch.fingerId);
    }
  } else {
    // Fingers that left without an end (the system took them) let go of what they held.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
      if (it->first == kMousePointer) {
        ++it;
        continue;
      }
      // Counts as released only if it was still pressed, and as absent, so everything it had
      // entered gets its exit.
      ProcessPointer(it->second, false, it->second.pressed, false);
      it = pointers_.erase(it);
    }
    auto [it, fresh] = pointers_.try_emplace(kMousePointer);
    PointerEventData& mouse = it->second;
    mouse.pointerId = kMousePointer;
    const Vector2 position = Input::MousePosition();
    mouse.delta = fresh ? Vector2{} : position - mouse.position;
    mouse.position = position;
    ProcessPointer(mouse, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), true);
  }
  ProcessNavigation();
}

void EventSystem::ProcessPointer(PointerEventData& pointer, bool pressedNow, bool releasedNow,
                                 bool present) {
  SceneObject* hit = nullptr;
  Camera* camera = nullptr;
  RaycastAll(pointer.position, hits_);
  if (!hits_.empty()) {
    hit = hits_.front().object;
    camera = hits_.front().canvas->EventCamera();
  }
  // Stored before any event goes out, so handlers can read the current hit from the event data.
  pointer.pointerCurrentRaycast = hit;
  if (pressedNow) {
    HandleEnterExit(pointer, hit);  // a touch enters where it lands, before it presses
    pointer.pressEventCamera = camera;
    Press(pointer, hit);
  }
  // Drag comes before release so that movement in the last frame still counts: it can begin a drag
  // and take the click away. A press and release within one frame also pass through all the steps.
  if (pointer.pressed) Drag(pointer);
  if (releasedNow && pointer.pressed) Release(pointer, hit);
  pointer.enterEventCamera = camera;
  // Exit follows release, so an object hears the pointer go up before it hears it leave. With
  // `present` false, everything entered is left.
  HandleEnterExit(pointer, present ? hit : nullptr);
}

void EventSystem::HandleEnterExit(PointerEventData& pointer, SceneObject* hit) {
  SceneObject* old = pointer.pointerEnter.Get();
  if (old == hit) return;
  // Objects above both the old and the new target stay entered.
  SceneObject* common = nullptr;
  // Finds the nearest object that contains both targets. Moving from button A to button B in one
  // panel gives the panel, so only A exits and B enters. With no new hit it stays null and the
  // whole chain up to the root exits.
  for (SceneObject* o = old; o != nullptr && hit != nullptr; o = o->Parent()) {
    if (IsAncestorOrSelf(o, hit)) {
      common = o;
      break;
    }
  }
  for (SceneObject* o = old; o != nullptr && o != common; o = o->Parent())
    ExecuteEvents::Execute<IPointerExitHandler>(
        o, [&](IPointerExitHandler& h) { h.OnPointerExit(pointer); });
  // Changed between the two loops, so exit handlers still see the old target and enter handlers
  // the new one. Both loops go from the innermost object outwards.
  pointer.pointerEnter = hit;
  for (SceneObject* o = hit; o != nullptr && o != common; o = o->Parent())
    ExecuteEvents::Execute<IPointerEnterHandler>(
        o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(pointer); });
}

void EventSystem::Press(PointerEventData& pointer, SceneObject* hit) {
  pointer.pressed = true;
  pointer.eligibleForClick = true;
  pointer.dragging = false;
  // Reset before the handlers below run, so one that turns the threshold off does so for this
  // press only.
  pointer.useDragThreshold = true;
  pointer.pressPosition = pointer.position;
  // With no movement left over, `Drag` sends no `OnDrag` in the frame of the press.
  pointer.delta = {};
  // Pressing somewhere else lets go of the selection (a click on nothing clears it).
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(hit) != selected_.Get())
    SetSelectedGameObject(nullptr);
  SceneObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
      hit, [&](IPointerDownHandler& h) { h.OnPointerDown(pointer); });
  // An object that handles clicks but not pointer down can still take the press.
  if (press == nullptr) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  const float now = Time::Unscaled();
  if (press != nullptr && press == pointer.pointerPress.Get() && now - pointer.clickTime < 0.3f)
    ++pointer.clickCount;
  else
    pointer.clickCount = 1;
  pointer.clickTime = now;
  pointer.pointerPress = press;
  pointer.rawPointerPress = hit;
  // Looked up apart from the press, so a list can be dragged by a button that lies inside it.
  SceneObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
  pointer.pointerDrag = drag;
  ExecuteEvents::Execute<IInitializePotentialDragHandler>(
      drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer); });
}

void EventSystem::Drag(PointerEventData& pointer) {
  SceneObject* drag = pointer.pointerDrag.Get();
  if (drag == nullptr) return;
  if (!pointer.dragging) {
    const float threshold = static_cast<float>(PixelDragThreshold);
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 100 against
    // 100 and is far enough.
    const bool far =
        (pointer.position - pointer.pressPosition).SqrMagnitude() >= threshold * threshold;
    if (pointer.useDragThreshold && !far) return;
    ExecuteEvents::Execute<IBeginDragHandler>(
        drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer); });
    // Set after the begin handlers, which therefore still see `dragging` as false. `OnDrag` can
    // follow in the same frame.
    pointer.dragging = true;
    // Dragging something else (a list under a button) takes the press away from it.
    if (SceneObject* press = pointer.pointerPress.Get(); press != nullptr && press != drag) {
      ExecuteEvents::Execute<IPointerUpHandler>(
          press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer); });
      // Clearing the press here keeps `Release` from sending a second pointer up or a click.
      pointer.pointerPress = nullptr;
      pointer.rawPointerPress = nullptr;
      pointer.eligibleForClick = false;
    }
  }
  // A pointer held still sends no drag events, though the drag goes on.
  if (pointer.delta.SqrMagnitude() > 0)
    ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(pointer); });
}

void EventSystem::Release(PointerEventData& pointer, SceneObject* hit) {
  SceneObject* press = pointer.pointerPress.Get();
  // Handlers hear up, then click, then end of drag; the pointer's state is cleared only
  // afterwards, so all of them can still read it.
  ExecuteEvents::Execute<IPointerUpHandler>(press,
                                            [&](IPointerUpHandler& h) { h.OnPointerUp(pointer); });
  // A click needs the release on the object that took the press.
  SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  // Compares handlers, not the graphics hit: pressing a button's label and releasing on its icon
  // is still a click. A null `hit` finds no handler, so it never clicks.
  if (press != nullptr && press == clickHandler && pointer.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(
        press, [&](IPointerClickHandler& h) { h.OnPointerClick(pointer); });
  if (SceneObject* drag = pointer.pointerDrag.Get(); drag != nullptr && pointer.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag,
                                            [&](IEndDragHandler& h) { h.OnEndDrag(pointer); });
  pointer.pressed = false;
  pointer.eligibleForClick = false;
  pointer.dragging = false;
  pointer.pointerPress = nullptr;
  pointer.rawPointerPress = nullptr;
  pointer.pointerDrag = nullptr;
}

SceneObject* EventSystem::SelectionForNavigation() {
  SceneObject* selected = selected_.Get();
  // A selected object that is inactive counts as no selection, and navigation starts afresh.
  if (selected != nullptr && selected->ActiveInHierarchy()) return selected;
  SceneObject* first = firstSelected_.Get();
  if (first == nullptr || !first->ActiveInHierarchy()) {
    const std::vector<Selectable*> order = NavigableInReadingOrder();
    first = order.empty() ? nullptr : order.front()->GetSceneObject();
  }
  if (first != nullptr) SetSelectedGameObject(first);
  return nullptr;  // the first input only shows where navigation starts
}

void EventSystem::ProcessNavigation() {
  if (!SendNavigationEvents) return;
  // A focused input field takes the keyboard for typing.
  if (InputField::FocusedField() != nullptr) {
    // Forgotten during typing, so a direction still held when the field loses focus counts as a
    // new push.
    heldDirection_ = MoveDirection::None;
    return;
  }
  // Handled before submit, so when both keys go down in one frame the newly selected object
  // receives the submit.
  if (Input::GetKeyDown(KeyCode::Tab))
    SelectNext(Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift));
  const bool submit =
      Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
      Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyOf(GamepadButton::South));
  if (submit) SubmitSelected();
  if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyOf(GamepadButton::East)))
    CancelSelected();

  // Sticks report down positive.
  const Vector2 move{
      Key(KeyCode::RightArrow) - Key(KeyCode::LeftArrow) + Key(kPadRight) - Key(kPadLeft) +
          Stick(0),
      Key(KeyCode::UpArrow) - Key(KeyCode::DownArrow) + Key(kPadUp) - Key(kPadDown) - Stick(1)};
  // A key that goes down again moves at once, however soon after the last move.
  for (KeyCode key : {KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::UpArrow, KeyCode::DownArrow,
                      kPadUp, kPadDown, kPadLeft, kPadRight})
    if (Input::GetKeyDown(key)) heldDirection_ = MoveDirection::None;
  // Also called with a zero vector, which is how `Steer` learns that the direction was let go.
  Steer(move);
}

void EventSystem::Steer(Vector2 move) {
  const MoveDirection direction = DirectionOf(move);
  const float now = Time::Unscaled();
  if (direction == MoveDirection::None) {
    heldDirection_ = MoveDirection::None;
    return;
  }
  // With the default settings, a direction held from 2.0 s moves at once, again at about 2.5 s,
  // then at 2.6 s and 2.7 s. Changing direction starts the wait over.
  if (direction != heldDirection_) {
    heldDirection_ = direction;
    nextMoveTime_ = now + RepeatDelay;
  } else if (now >= nextMoveTime_) {
    // Counted from now rather than from the missed time, so a slow frame gives one move and not a
    // burst. A rate of zero or less falls back to `RepeatDelay` instead of dividing by it.
    nextMoveTime_ = now + (InputActionsPerSecond > 0 ? 1 / InputActionsPerSecond : RepeatDelay);
  } else {
    return;
  }
  Navigate(direction, move);
}

bool EventSystem::SubmitSelected() {
  SceneObject* target = SelectionForNavigation();
  if (target == nullptr) return false;
  BaseEventData data;
  ExecuteEvents::Execute<ISubmitHandler>(target, [&](ISubmitHandler& h) { h.OnSubmit(data); });
  // True means an active object was selected, even if nothing on it handles submit;
  // `CancelSelected` is stricter and reports whether a handler was there.
  return true;
}

bool EventSystem::CancelSelected() {
  BaseEventData data;
  // Uses the selection directly, so cancel never selects anything; with no selection it returns
  // false.
  return ExecuteEvents::Execute<ICancelHandler>(selected_.Get(),
                                                [&](ICancelHandler& h) { h.OnCancel(data); });
}

void EventSystem::Navigate(MoveDirection direction, Vector2 vector) {
  SceneObject* target = SelectionForNavigation();
  if (target == nullptr) return;
  AxisEventData data;
  data.moveDir = direction;
  data.moveVector = vector;
  // The selection is not changed here; the object's move handlers decide what the step does.
  ExecuteEvents::Execute<IMoveHandler>(target, [&](IMoveHandler& h) { h.OnMove(data); });
}

void EventSystem::SelectNext(bool backwards) {
  const std::vector<Selectable*> order = NavigableInReadingOrder();
  if (order.empty()) return;
  SceneObject* selected = selected_.Get();
  // Finds nothing when there is no selection or it is not navigable; stepping then starts at the
  // first entry, or at the last when going backwards.
  auto it = std::find_if(order.begin(), order.end(),
                         [&](const Selectable* s) { return s->GetSceneObject() == selected; });
  std::size_t next = 0;
  if (it != order.end()) {
    const auto index = static_cast<std::size_t>(it - order.begin());
    // The size is added before subtracting because the index is unsigned: from 0 among 4, going
    // back gives (0 + 4 - 1) % 4 = 3.
    next = backwards ? (index + order.size() - 1) % order.size() : (index + 1) % order.size();
  } else if (backwards) {
    next = order.size() - 1;
  }
  SetSelectedGameObject(order[next]->GetSceneObject());
}

void EventSystem::OnEnable() {
  // Enabled as its scene loads: the first press on a stack of graphics allocates nothing.
  hits_.reserve(16);
  // Removing first keeps a single entry per system and moves this one to the end, which makes it
  // current.
  Forget(this);
  internal::Ui().eventSystems.emplace_back(this);
}

void EventSystem::OnDisable() {
  // Done before the pointers let go, so handlers called below no longer find this system as the
  // current one.
  Forget(this);
  // Whatever the pointers held is let go: enter and press come in pairs.
  for (auto& [id, pointer] : pointers_) {
    // Without a hit, the pressed object gets its up and a running drag its end, but no click is
    // sent.
    if (pointer.pressed) Release(pointer, nullptr);
    HandleEnterExit(pointer, nullptr);
  }
  pointers_.clear();
}

// Covers the settings only; the selection, the followed pointers and the repeat timing are left
// out.
void EventSystem::Serialize(FieldVisitor& v) {
  Field(v, "firstSelected", firstSelected_);
  Field(v, "sendNavigationEvents", SendNavigationEvents);
  Field(v, "pixelDragThreshold", PixelDragThreshold);
  Field(v, "repeatDelay", RepeatDelay);
  Field(v, "inputActionsPerSecond", InputActionsPerSecond);
}

}  // namespace Engine
