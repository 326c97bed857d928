#pragma once
// Engine-private: the component lifecycle and the frame loop's bookkeeping.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/guarded_call.h"
#include "engine/core/scene_object.h"

namespace Engine {
class Scene;
}

namespace Engine::internal {

/// Why an object refuses changes to its children right now.
enum class Busy : int32_t { None = 0, Activating = 1, Deactivating = 2 };

class Lifecycle {
 public:
  /// Runs a callback as the frame loop does (see `GuardedCall`).
  template <class F>
  static void Call(const Object* context, F&& callback) {
    GuardedCall(context, std::forward<F>(callback));
  }

  static void Activate(SceneObject* object);
  static void Deactivate(SceneObject* object);
  /// Recomputes whether `object` should be active in the hierarchy and applies the change.
  static void Refresh(SceneObject* object);
  static void OnAttached(Component* component);
  static void OnEnabledChanged(Component* component);

  static void QueueDestroy(Object* object);
  static void DestroyNow(Object* object);
  static void FlushDestroyed();
  /// Keeps memory alive until the end of the frame.
  static void Bury(std::unique_ptr<Object> object);

  static void RunStarts();
  static void RunUpdates();
  static void RunLateUpdates();

  static Coroutine StartRoutine(Component* owner, Routine routine);
  static void StopRoutine(Component* owner, Coroutine coroutine);
  static void StopRoutines(const Component* owner);
  static void RunRoutines();

  /// Refuses a change to `parent`'s children while it is busy, saying what to do instead.
  static void CheckNotBusy(const SceneObject* parent, const SceneObject* child);
  static std::vector<std::unique_ptr<SceneObject>>& ChildrenOf(SceneObject* object);
  static std::vector<std::unique_ptr<SceneObject>>& RootsOf(Scene* scene);
  /// Copies a tree outside any scene, references inside it remapped to the copy.
  static std::unique_ptr<SceneObject> CloneTree(const SceneObject& original);
  /// Puts a detached tree under `parent` or at the root of `scene`, then activates it.
  static SceneObject* Adopt(std::unique_ptr<SceneObject> tree, Scene* scene, SceneObject* parent);

  /// Calls OnApplicationPause on every active and enabled component of the loaded scenes;
  /// exceptions are logged, as in the frame loop.
  static void BroadcastApplicationPause(bool paused);

  static void SetInFrame(bool inFrame);
  [[nodiscard]] static bool InCallbackGuard();
  static void ReportException(const Object* context, const char* what);

 private:
  static void Enable(Component* component);
  static void Disable(Component* component);
  static void AddToUpdateLists(Component* component);
  static void RemoveFromUpdateLists(Component* component);
  static void DestroyObjectNow(SceneObject* object);
  static void DestroyComponentNow(Component* component);
  static void RefuseTransform(const SceneObject* owner);
};

/// Holds an object busy for the duration of a scope.
class BusyScope {
 public:
  BusyScope(SceneObject* object, Busy reason);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  SceneObject* object_;
  int32_t previous_;
};

}  // namespace Engine::internal
