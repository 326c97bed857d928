// The component lifecycle: activation and enabling, first frames, the update walks, routines,
// deferred destruction and its one flush point, and copies of scene-object trees.
#include "engine/core/internal/lifecycle.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Engine::internal {
namespace {

/// Components called every frame; holes left by removals are closed after the walk.
struct UpdateList {
  // A component's updateSlot_ or lateUpdateSlot_ is its index here. Removal writes nullptr instead
  // of erasing, so the other indexes stay valid, even in the middle of a walk.
  std::vector<Component*> items;
  std::size_t holes = 0;
  // While set, Compact leaves the list alone, because moving entries would upset the index of the
  // running walk.
  bool walking = false;
};

// One started routine. A stopped entry stays listed as dead until it can be erased without
// disturbing a loop over the list.
struct RoutineEntry {
  uint64_t id = 0;
  Handle owner;
  // Owns the coroutine frame; set to null once the frame is destroyed, so that it is not destroyed
  // twice.
  Routine::Handle coroutine;
  // True while the body is executing. Its frame must not be destroyed then, so a stop just sets
  // `dead` and the code that resumed it cleans up.
  bool running = false;
  bool dead = false;
};

/// The lifecycle's run state: update lists, first-frame and destruction queues, routines.
struct LifecycleState final : Subsystem {
  UpdateList updates;
  UpdateList lateUpdates;
  // Weak references: a queued component may be destroyed before its Start is due.
  std::vector<Ref<Component>> startQueue;
  std::vector<Ref<Component>> startBatch;
  std::vector<Handle> destroyQueue;
  std::vector<Handle> destroyBatch;
  // Destroyed objects that still have memory, since a callback of theirs may be on the stack.
  // FlushDestroyed frees them.
  std::vector<std::unique_ptr<Object>> graveyard;
  std::vector<RoutineEntry> routines;
  uint64_t nextRoutineId = 0;
  bool routinesHaveDead = false;

  // A coroutine handle does not free its frame by itself, so routines still waiting at shutdown
  // are destroyed here. Stopped ones hold a null handle and are skipped.
  ~LifecycleState() override {
    for (auto& e : routines) {
      if (e.coroutine) e.coroutine.destroy();
    }
  }
};

LifecycleState& S() { return Runtime::Get<LifecycleState>(); }

// Closes the gaps in place, keeping call order and rewriting each moved component's slot. For
// example, [A, null, C] becomes [A, C], and the slot of C goes from 2 to 1.
void Compact(UpdateList& list, int32_t Component::*slot) {
  if (list.holes == 0 || list.walking) return;
  std::size_t out = 0;
  for (Component* c : list.items) {
    if (c == nullptr) continue;
    c->*slot = static_cast<int32_t>(out);
    list.items[out++] = c;
  }
  list.items.resize(out);
  list.holes = 0;
}

// Calls `hook` on the listed components in order. Hooks may add or remove components meanwhile:
// additions go to the end and removals leave a null entry.
template <class Hook>
void Walk(UpdateList& list, int32_t Component::*slot, Hook hook) {
  Compact(list, slot);
  list.walking = true;
  // Fixed before the first call, so a component added during this walk is first called in the next
  // one.
  const std::size_t count = list.items.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Read by index each time, because a hook that adds a component can make the vector
    // reallocate.
    Component* c = list.items[i];
    if (c == nullptr) continue;
    // Walks only run inside the frame loop, where exceptions are reported and the frame goes on.
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      Lifecycle::ReportException(c, e.what());
    } catch (...) {
      Lifecycle::ReportException(c, "unknown exception");
    }
  }
  list.walking = false;
  Compact(list, slot);
}

/// Remaps references and listener targets of a copied tree from the originals to the copies.
class RemapVisitor final : public FieldVisitor {
 public:
  // Keeps a reference to the map, which must outlive the visitor.
  explicit RemapVisitor(const std::unordered_map<uint64_t, Handle>& map) : map_(map) {}
  // Reporting "not reading" makes Field leave list sizes and enum values as they are; the changes
  // happen in Reference and Listeners.
  [[nodiscard]] bool IsReading() const override { return false; }
  void Value(std::string_view, bool&) override {}
  void Value(std::string_view, int32_t&) override {}
  void Value(std::string_view, int64_t&) override {}
  void Value(std::string_view, float&) override {}
  void Value(std::string_view, std::string&) override {}
  // Returning true makes Field descend, so references inside nested objects and lists are remapped
  // too.
  bool BeginObject(std::string_view) override { return true; }
  void EndObject() override {}
  bool BeginArray(std::string_view, std::size_t&) override { return true; }
  void EndArray() override {}
  void Reference(std::string_view, RefBase& ref, const ObjectClass&) override {
    ref.SetHandle(Map(ref.GetHandle()));
  }
  void Listeners(std::string_view, EventBase& event) override {
    event.RemapTargets([this](Handle h) { return Map(h); });
  }

 private:
  // A handle that is not in the map points outside the copied tree, or at a component that was not
  // copied. It is kept, so original and copy share that target.
  [[nodiscard]] Handle Map(Handle h) const {
    auto it = map_.find(Key(h));
    return it == map_.end() ? h : it->second;
  }
  const std::unordered_map<uint64_t, Handle>& map_;

 public:
  // Packs both parts into one number: index 5 with generation 2 gives 0x500000002. Including the
  // generation keeps a reused index from matching an older handle.
  static uint64_t Key(Handle h) { return (uint64_t{h.index} << 32) | h.generation; }
};

}  // namespace

// Remembers the earlier reason because scopes nest: if a callback during Activate switches the
// object off, the state goes Activating, Deactivating, then back to Activating.
BusyScope::BusyScope(SceneObject* object, Busy reason) : object_(object), previous_(object->busy_) {
  object_->busy_ = static_cast<int32_t>(reason);
}
// Runs on early returns and exceptions as well, so the object cannot stay busy after a callback
// throws.
BusyScope::~BusyScope() { object_->busy_ = previous_; }

void Lifecycle::ReportException(const Object* context, const char* what) {
  ReportCallbackException(context, what);
}

// A null parent means the child sits at the root level, where there is no busy state to respect.
void Lifecycle::CheckNotBusy(const SceneObject* parent, const SceneObject* child) {
  if (parent == nullptr || parent->busy_ == 0) return;
  const bool activating = parent->busy_ == static_cast<int32_t>(Busy::Activating);
  throw Exception(std::string("Parent is busy ") + (activating ? "activating" : "deactivating") +
                  " its children; move the child \"" + child->Name() +
                  "\" after this callback returns.");
}

// The owning list itself, not a copy: erasing an entry that was not moved out destroys that child.
std::vector<std::unique_ptr<SceneObject>>& Lifecycle::ChildrenOf(SceneObject* object) {
  return object->children_;
}

std::vector<std::unique_ptr<SceneObject>>& Lifecycle::RootsOf(Scene* scene) {
  return scene->roots_;
}

// The active state needs the object's own switch and an active parent. A root takes its scene's
// loaded state in place of a parent, and a root without a scene counts as inactive. If the state
// already matches, no callback runs.
void Lifecycle::Refresh(SceneObject* object) {
  const bool parentActive = object->parent_
                                ? object->parent_->activeInHierarchy_
                                : (object->scene_ != nullptr && object->scene_->loaded_);
  const bool shouldBeActive = object->activeSelf_ && parentActive;
  if (shouldBeActive && !object->activeInHierarchy_) Activate(object);
  if (!shouldBeActive && object->activeInHierarchy_) Deactivate(object);
}

// Wakes and enables the object's own components, then recurses into its children. A child whose
// own switch is off returns at the first check, which leaves its whole subtree inactive.
void Lifecycle::Activate(SceneObject* object) {
  if (object->activeInHierarchy_ || !object->activeSelf_ || object->IsBeingDestroyed()) return;
  // Set before the callbacks, so a component added by one of them is woken at once by OnAttached.
  // The awoken_ and enabledState_ tests below then keep this loop from repeating that work.
  object->activeInHierarchy_ = true;
  BusyScope busy(object, Busy::Activating);
  // Index loops: a callback may add components or children, which are then handled here too.
  for (std::size_t i = 0; i < object->components_.size(); ++i) {
    if (!object->activeInHierarchy_) return;  // a callback switched the object off again
    Component* c = object->components_[i].get();
    if (!c->awoken_) {
      // Set before the call, so switching the object off and on again does not run Awake a second
      // time.
      c->awoken_ = true;
      Call(c, [c] { c->Awake(); });
    }
    if (c->enabled_ && !c->enabledState_ && object->activeInHierarchy_) Enable(c);
  }
  for (std::size_t i = 0; i < object->children_.size(); ++i) {
    if (!object->activeInHierarchy_) return;
    Activate(object->children_[i].get());
  }
}

// Clears the flag first, so callbacks already see the object as inactive, then handles its
// components before its children.
void Lifecycle::Deactivate(SceneObject* object) {
  if (!object->activeInHierarchy_) return;
  object->activeInHierarchy_ = false;
  BusyScope busy(object, Busy::Deactivating);
  for (std::size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    if (c->enabledState_) Disable(c);
    // Disable leaves a component's routines running; switching the object off ends them, whether
    // or not the component was enabled.
    StopRoutines(c);
  }
  for (std::size_t i = 0; i < object->children_.size(); ++i) Deactivate(object->children_[i].get());
}

// On an inactive object nothing happens yet: Awake waits until Activate reaches the component.
void Lifecycle::OnAttached(Component* c) {
  SceneObject* object = c->owner_;
  if (!object->activeInHierarchy_) return;
  c->awoken_ = true;
  Call(c, [c] { c->Awake(); });
  // Awake may have disabled the component, switched off the object or requested destruction, so
  // the conditions are tested after it returns.
  if (c->enabled_ && !c->enabledState_ && object->activeInHierarchy_ && !c->IsBeingDestroyed())
    Enable(c);
}

// Without an active owner just the enabled_ flag changes, and Activate acts on it later. Comparing
// it with enabledState_ prevents repeated callbacks.
void Lifecycle::OnEnabledChanged(Component* c) {
  SceneObject* object = c->owner_;
  if (object == nullptr || !object->activeInHierarchy_) return;
  if (c->enabled_ && !c->enabledState_) Enable(c);
  if (!c->enabled_ && c->enabledState_) Disable(c);
}

// The first time, the component is queued for Start and gets no updates until that has run. Later
// on it goes straight back to the update lists.
void Lifecycle::Enable(Component* c) {
  c->enabledState_ = true;
  Call(c, [c] { c->OnEnable(); });
  if (!c->enabledState_) return;  // OnEnable switched it off again
  if (!c->started_) {
    // Enabling, disabling and enabling again before RunStarts must leave one queue entry, not two.
    if (!c->startQueued_) {
      c->startQueued_ = true;
      S().startQueue.emplace_back(c);
    }
  } else {
    AddToUpdateLists(c);
  }
}

void Lifecycle::Disable(Component* c) {
  c->enabledState_ = false;
  // Done before the callback: if OnDisable enables the component again, the list entries made by
  // that must survive.
  RemoveFromUpdateLists(c);
  Call(c, [c] { c->OnDisable(); });
}

// A negative slot means "not listed", so calling this twice does not add a component twice. The
// slot is the list size before the push, which is the index the component gets.
void Lifecycle::AddToUpdateLists(Component* c) {
  if (c->hasUpdate_ && c->updateSlot_ < 0) {
    c->updateSlot_ = static_cast<int32_t>(S().updates.items.size());
    S().updates.items.push_back(c);
  }
  if (c->hasLateUpdate_ && c->lateUpdateSlot_ < 0) {
    c->lateUpdateSlot_ = static_cast<int32_t>(S().lateUpdates.items.size());
    S().lateUpdates.items.push_back(c);
  }
}

void Lifecycle::RemoveFromUpdateLists(Component* c) {
  if (c->updateSlot_ >= 0) {
    S().updates.items[static_cast<std::size_t>(c->updateSlot_)] = nullptr;
    ++S().updates.holes;
    c->updateSlot_ = -1;
  }
  if (c->lateUpdateSlot_ >= 0) {
    S().lateUpdates.items[static_cast<std::size_t>(c->lateUpdateSlot_)] = nullptr;
    ++S().lateUpdates.holes;
    c->lateUpdateSlot_ = -1;
  }
}

void Lifecycle::RunStarts() {
  LifecycleState& s = S();
  // Components enabled by a Start run their own Start in the same phase.
  while (!s.startQueue.empty()) {
    // Start callbacks append to startQueue through Enable, so the entries being looped over are
    // kept in a separate vector.
    std::swap(s.startQueue, s.startBatch);
    for (const Ref<Component>& ref : s.startBatch) {
      Component* c = ref.Get();
      if (c == nullptr) continue;
      // Cleared even when Start is skipped below, so a component disabled in the meantime is
      // queued again the next time it is enabled.
      c->startQueued_ = false;
      if (!c->enabledState_ || c->started_ || c->IsBeingDestroyed()) continue;
      c->started_ = true;
      Call(c, [c] { c->Start(); });
      // Start may have disabled the component or destroyed it on the spot. In the second case its
      // handle no longer resolves to it, and listing it would leave a dangling pointer in the
      // update list.
      if (c->enabledState_ && ObjectTable::Resolve(c->GetHandle()) == c) AddToUpdateLists(c);
    }
    s.startBatch.clear();
  }
}

void Lifecycle::RunUpdates() { Walk(S().updates, &Component::updateSlot_, &Component::Update); }

void Lifecycle::RunLateUpdates() {
  Walk(S().lateUpdates, &Component::lateUpdateSlot_, &Component::LateUpdate);
}

// ---- destruction

void Lifecycle::QueueDestroy(Object* object) {
  // An object already marked is on its way out, so a repeated request adds nothing to the queue.
  if (object == nullptr || object->IsBeingDestroyed()) return;
  if (auto* c = dynamic_cast<Component*>(object); c && c->owner_ && c == c->owner_->transform_) {
    RefuseTransform(c->owner_);
    return;
  }
  object->MarkBeingDestroyed();
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    // Marks the whole tree at once, so later requests for its children or components return early
    // and the single entry for the top object covers them.
    so->ForEachInTree([](SceneObject* o) {
      o->MarkBeingDestroyed();
      for (auto& c : o->components_) c->MarkBeingDestroyed();
    });
  }
  // Queued as a handle, not a pointer: if something else destroys the object first, the handle no
  // longer resolves and the flush skips it.
  S().destroyQueue.push_back(object->GetHandle());
}

void Lifecycle::RefuseTransform(const SceneObject* owner) {
  Log::Error("The transform of \"" + owner->Name() +
             "\" cannot be destroyed; destroy its scene object instead.");
}

void Lifecycle::Bury(std::unique_ptr<Object> object) { S().graveyard.push_back(std::move(object)); }

void Lifecycle::DestroyNow(Object* object) {
  // The handle test makes a second call for an object that is destroyed but not yet freed do
  // nothing.
  if (object == nullptr || ObjectTable::Resolve(object->GetHandle()) != object) return;
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    DestroyObjectNow(so);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(c);
  } else {
    object->MarkBeingDestroyed();
    object->Invalidate();  // its owner (the asset store) frees the memory
  }
}

// Works in stages: deactivate, call OnDestroy through the tree, invalidate the handles, then
// unlink the top object and bury it with everything it owns.
void Lifecycle::DestroyObjectNow(SceneObject* object) {
  // Comes first so that a refusal throws before anything has changed.
  CheckNotBusy(object->parent_, object);
  object->MarkBeingDestroyed();
  Deactivate(object);
  object->ForEachInTree([](SceneObject* o) {
    o->MarkBeingDestroyed();
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      StopRoutines(c);
      // Components that never had Awake get no OnDestroy. Clearing the flag before the call keeps
      // a nested destruction from calling it twice.
      if (c->awoken_) {
        c->awoken_ = false;
        Call(c, [c] { c->OnDestroy(); });
      }
    }
  });
  // A separate pass, so handles into the tree still resolve while the OnDestroy callbacks above
  // run.
  object->ForEachInTree([](SceneObject* o) {
    for (auto& c : o->components_) c->Invalidate();
    o->Invalidate();
  });
  if (object->parent_ == nullptr && object->scene_ == nullptr)
    return;  // a template's owner frees it
  auto& siblings = object->parent_ ? object->parent_->children_ : object->scene_->roots_;
  // Searched for after the callbacks, which may have changed the list. If one of them already
  // destroyed this object, it is no longer found and there is nothing left to bury.
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& p) { return p.get() == object; });
  if (it == siblings.end()) return;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  siblings.erase(it);
  Bury(std::move(owned));
}

void Lifecycle::DestroyComponentNow(Component* c) {
  SceneObject* owner = c->owner_;
  if (owner != nullptr && c == owner->transform_) {
    RefuseTransform(owner);
    return;
  }
  c->MarkBeingDestroyed();
  if (c->enabledState_) Disable(c);
  StopRoutines(c);
  if (c->awoken_) {
    c->awoken_ = false;
    Call(c, [c] { c->OnDestroy(); });
  }
  c->Invalidate();
  // A component without an owner is in no list, so its memory is not released here.
  if (owner == nullptr) return;
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
  if (it == list.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  list.erase(it);
  // Buried rather than freed, because a component may destroy itself from its own callback and
  // still be executing.
  Bury(std::move(owned));
}

void Lifecycle::FlushDestroyed() {
  LifecycleState& s = S();
  // OnDestroy may request more destruction: keep going until the queue stays empty.
  while (!s.destroyQueue.empty()) {
    std::swap(s.destroyQueue, s.destroyBatch);
    for (Handle h : s.destroyBatch) DestroyNow(ObjectTable::Resolve(h));
    s.destroyBatch.clear();
  }
  if (!s.graveyard.empty()) {
    // Moved out first: a destructor may bury more objects, which then land in the emptied list and
    // wait for the next flush.
    auto dead = std::move(s.graveyard);
    s.graveyard.clear();
    for (auto& object : dead) object.reset();  // in burial order: a scene after its objects
  }
}

// ---- routines

Coroutine Lifecycle::StartRoutine(Component* owner, Routine routine) {
  // The frame belongs to this function from here on, so each path below either destroys it or
  // leaves it in the routine list.
  Routine::Handle coroutine = routine.Release();
  if (!coroutine) return {};
  if (owner->owner_ == nullptr || !owner->owner_->activeInHierarchy_) {
    coroutine.destroy();
    Log::Error("A routine of \"" + owner->Name() +
               "\" cannot start while its scene object is inactive.");
    return {};
  }
  LifecycleState& s = S();
  const uint64_t id = ++s.nextRoutineId;
  // Listed as running before the first resume: if the routine switches its own object off,
  // StopRoutines finds the entry and marks it without destroying the executing frame.
  s.routines.push_back({id, owner->GetHandle(), coroutine, true, false});
  // The body runs up to its first wait right here, within the caller's call, not in the next
  // RunRoutines.
  coroutine.resume();
  // Look the entry up again: the routine may have started others and moved the list.
  auto it = std::find_if(s.routines.begin(), s.routines.end(),
                         [&](const RoutineEntry& e) { return e.id == id; });
  it->running = false;
  // Copied out now, because the promise is destroyed together with the frame.
  std::exception_ptr error = coroutine.promise().error;
  if (coroutine.done() || it->dead) {
    coroutine.destroy();
    s.routines.erase(it);
    if (error) {
      // Follows GuardedCall: outside a guarded callback the caller receives the exception, inside
      // one it is logged.
      if (!InCallbackGuard()) std::rethrow_exception(error);
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        ReportException(owner, e.what());
      } catch (...) {
        ReportException(owner, "unknown exception");
      }
    }
    return {};
  }
  return {id};
}

void Lifecycle::StopRoutine(Component* owner, Coroutine coroutine) {
  for (auto& e : S().routines) {
    // Matches the owner as well as the id, so a component cannot stop another's routine.
    if (e.id == coroutine.id && !e.dead && e.owner == owner->GetHandle()) {
      e.dead = true;
      S().routinesHaveDead = true;
      if (!e.running) {
        e.coroutine.destroy();
        e.coroutine = {};
      }
    }
  }
}

void Lifecycle::StopRoutines(const Component* owner) {
  LifecycleState& s = S();
  if (s.routines.empty()) return;
  const Handle handle = owner->GetHandle();
  for (auto& e : s.routines) {
    if (e.dead || e.owner != handle) continue;
    e.dead = true;
    s.routinesHaveDead = true;
    if (!e.running) {
      e.coroutine.destroy();
      e.coroutine = {};
    }
  }
}

void Lifecycle::RunRoutines() {
  LifecycleState& s = S();
  const int64_t frame = Time::FrameCount();
  constexpr double kSlack = 1e-5;  // clocks are float sums: 10 × 0.1 s must reach 1 s
  // Routines started during this pass have already run up to their first wait in StartRoutine, so
  // they are left for the next pass.
  const std::size_t count = s.routines.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry& e = s.routines[i];
    if (e.dead) continue;
    auto* owner = static_cast<Component*>(ObjectTable::Resolve(e.owner));
    if (owner == nullptr) {
      e.dead = true;
      s.routinesHaveDead = true;
      e.coroutine.destroy();
      e.coroutine = {};
      continue;
    }
    const RoutineWait& wait = e.coroutine.promise().wait;
    // A routine resumes at most once per frame: one suspended in frame 7 continues in frame 8 at
    // the earliest, even if its wait time is zero.
    if (wait.suspendedAt >= frame) continue;
    bool ready = true;
    switch (wait.kind) {
      case RoutineWait::Kind::ScaledUntil:
        // With `until` at 1.0, a clock at 0.999995 passes, since the slack lifts it to 1.000005; a
        // clock at 0.999 does not.
        ready = Time::Scaled() + kSlack >= wait.until;
        break;
      case RoutineWait::Kind::UnscaledUntil:
        ready = Time::Unscaled() + kSlack >= wait.until;
        break;
      case RoutineWait::Kind::Frame:
        ready = frame >= wait.frame;
        break;
      case RoutineWait::Kind::None:
        break;
    }
    if (!ready) continue;
    const uint64_t id = e.id;
    // Copied because the resumed body may start routines, which can reallocate the list and leave
    // `e` and `wait` dangling.
    Routine::Handle coroutine = e.coroutine;
    e.running = true;
    coroutine.resume();
    RoutineEntry& after = s.routines[i];  // the list may have grown meanwhile
    after.running = false;
    // The second case is a routine stopped while it was running; StopRoutine and StopRoutines
    // leave its frame to be destroyed here.
    if (coroutine.done() || after.dead) {
      std::exception_ptr error = coroutine.promise().error;
      coroutine.destroy();
      after.coroutine = {};
      after.dead = true;
      s.routinesHaveDead = true;
      if (error) {
        // Logged rather than rethrown, so the remaining routines still get their turn in this
        // frame.
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& ex) {
          ReportException(owner, ex.what());
        } catch (...) {
          ReportException(owner, "unknown exception");
        }
      }
    }
    (void)id;
  }
  if (s.routinesHaveDead) {
    // Erasing waits until the loop is over, because it would shift the indexes the loop relies on.
    std::erase_if(s.routines, [](const RoutineEntry& e) { return e.dead; });
    s.routinesHaveDead = false;
  }
}

// ---- copies

std::unique_ptr<SceneObject> Lifecycle::CloneTree(const SceneObject& original) {
  // Leads from each copied object, transform and component to its copy. It has to be complete
  // before any reference is remapped.
  std::unordered_map<uint64_t, Handle> map;
  std::vector<Component*> copies;
  // Copies one node and then its children. The lambda receives itself as `self`, since it cannot
  // call itself by name.
  auto copyNode = [&](auto& self, const SceneObject& from) -> std::unique_ptr<SceneObject> {
    std::unique_ptr<SceneObject> to = SceneObject::CreateDetached(from.Name());
    to->tag_ = from.tag_;
    to->layer_ = from.layer_;
    to->activeSelf_ = from.activeSelf_;
    map[RemapVisitor::Key(from.GetHandle())] = to->GetHandle();
    for (const auto& c : from.components_) {
      // Components awaiting destruction are left out of the copy.
      if (c->IsBeingDestroyed()) continue;
      // The new node already has a transform, so that one is filled in or replaced instead of
      // adding a second.
      if (c.get() == from.transform_) {
        Transform* t = to->transform_;
        const Transform* src = from.transform_;
        if (src->clone_ != nullptr) {  // a derived transform: copy it whole
          std::unique_ptr<Component> copy(src->clone_(*src));
          copy->owner_ = to.get();
          copy->clone_ = src->clone_;
          // Must come before the move below, which empties `copy`. That move also frees the
          // default transform held in the first slot.
          to->transform_ = static_cast<Transform*>(copy.get());
          to->components_[0] = std::move(copy);
          t = to->transform_;
        } else {
          t->SetLocalPosition(src->LocalPosition());
          t->SetLocalRotation(src->LocalRotation());
          t->SetLocalScale(src->LocalScale());
        }
        map[RemapVisitor::Key(src->GetHandle())] = t->GetHandle();
        continue;
      }
      // One component that cannot be copied is logged and left out; the rest of the tree is still
      // copied.
      if (c->clone_ == nullptr) {
        Log::Error("\"" + c->ToString() + "\" cannot be copied: its class is not copyable.");
        continue;
      }
      std::unique_ptr<Component> copy(c->clone_(*c));
      copy->owner_ = to.get();
      // Set along with clone_ so that the copy joins the same update lists and can itself be
      // copied later.
      copy->hasUpdate_ = c->hasUpdate_;
      copy->hasLateUpdate_ = c->hasLateUpdate_;
      copy->clone_ = c->clone_;
      map[RemapVisitor::Key(c->GetHandle())] = copy->GetHandle();
      copies.push_back(copy.get());
      to->components_.push_back(std::move(copy));
    }
    for (const auto& child : from.children_) {
      std::unique_ptr<SceneObject> childCopy = self(self, *child);
      childCopy->parent_ = to.get();
      to->children_.push_back(std::move(childCopy));
    }
    return to;
  };
  std::unique_ptr<SceneObject> root = copyNode(copyNode, original);
  RemapVisitor remap(map);
  // A second pass, because a component may refer to an object copied after it. If a parent's
  // component refers to its child, the copied component now refers to the copied child.
  root->ForEachInTree([&](SceneObject* o) {
    for (auto& c : o->components_) c->Serialize(remap);
  });
  return root;
}

SceneObject* Lifecycle::Adopt(std::unique_ptr<SceneObject> tree, Scene* scene,
                              SceneObject* parent) {
  // Taken before the move into the owning list, after which `tree` is null.
  SceneObject* raw = tree.get();
  if (parent != nullptr) {
    // Checked before linking, so a refusal leaves the parent unchanged; the detached tree is then
    // freed with the parameter.
    CheckNotBusy(parent, raw);
    // The parent's scene takes precedence over the `scene` argument.
    scene = parent->scene_;
    raw->parent_ = parent;
    parent->children_.push_back(std::move(tree));
  } else {
    if (scene == nullptr)
      throw Exception("No scene is loaded to place \"" + raw->Name() + "\" in.");
    scene->roots_.push_back(std::move(tree));
  }
  // The whole tree needs its scene before Refresh, which reads it and runs callbacks that may use
  // it.
  raw->ForEachInTree([&](SceneObject* o) { o->scene_ = scene; });
  raw->transform_->MarkDirty();
  // Last, so Awake and OnEnable find the tree fully linked. Under an inactive parent nothing runs
  // yet.
  Refresh(raw);
  return raw;
}

void Lifecycle::BroadcastApplicationPause(bool paused) {
  std::vector<Ref<Component>> receivers;
  for (std::size_t i = 0; i < SceneManager::SceneCount(); ++i) {
    for (SceneObject* root : SceneManager::GetSceneAt(i)->GetRootObjects()) {
      root->ForEachInTree([&](SceneObject* o) {
        for (auto& c : o->components_) {
          // enabledState_ is cleared when the object is deactivated, so no separate test of the
          // object is needed.
          if (c->enabledState_) receivers.emplace_back(c.get());
        }
      });
    }
  }
  // Collected first: a receiver may switch others off or destroy them.
  for (const Ref<Component>& ref : receivers) {
    Component* c = ref.Get();
    // Tested again because an earlier receiver may have destroyed or disabled this one.
    if (c == nullptr || !c->enabledState_) continue;
    // Catches directly instead of using Call, which lets exceptions through outside the frame
    // loop.
    try {
      c->OnApplicationPause(paused);
    } catch (const std::exception& e) {
      ReportException(c, e.what());
    } catch (...) {
      ReportException(c, "unknown exception");
    }
  }
}

}  // namespace Engine::internal

namespace Engine {
void ReportCallbackException(const Object* context, const char* what) {
  // A null context is reported under the name "?".
  Log::Error("Exception in \"" + (context ? context->Name() : std::string("?")) + "\": " + what);
}
}  // namespace Engine
