#pragma once
/// Components: the behaviour attached to scene objects, called by the frame loop.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/object.h"

namespace Engine {

class FieldVisitor;
class SceneObject;
class Transform;
class Collider2D;
class ParticleSystem;
struct Vector3;

namespace internal {
class Lifecycle;
}

/// Base of every component. The lifecycle hooks are empty; the frame loop only calls
/// `Update`/`LateUpdate` on classes that override them, so others cost nothing per frame.
class Component : public Object {
 public:
  Component() = default;
  /// Copies the enabled flag only; copies start outside any scene object.
  Component(const Component& other);
  ~Component() override;

  [[nodiscard]] SceneObject* GetSceneObject() const { return owner_; }
  [[nodiscard]] Transform* GetTransform() const;
  [[nodiscard]] const std::string& Name() const override;
  void SetName(std::string name) override;
  [[nodiscard]] std::string ToString() const override;

  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled, and its scene object is active in the hierarchy.
  [[nodiscard]] bool IsActiveAndEnabled() const { return enabledState_; }

  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const;

  /// The serialized fields, in declaration order (copies, templates and the JSON serializer).
  virtual void Serialize(FieldVisitor& visitor);

  // Lifecycle hooks, called by the frame loop.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// Added or reset at authoring time: fill defaults such as cached sibling references.
  virtual void Reset() {}
  /// Authoring-time validation of edited fields.
  virtual void OnValidate() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnParticleCollision(SceneObject* /*other*/) {}
  virtual void OnParticleSystemStopped() {}
  virtual void OnAnimatorIK(int /*layerIndex*/) {}
  /// Animation events by method name; returns whether this component has such a method.
  virtual bool OnAnimationEvent(const std::string& /*method*/) { return false; }

  /// Runs `routine` at once up to its first wait; it then resumes from the frame loop.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine coroutine);
  void StopAllCoroutines();

 private:
  friend class SceneObject;
  friend class internal::Lifecycle;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool hasUpdate_ = false;
  bool hasLateUpdate_ = false;
  int32_t updateSlot_ = -1;
  int32_t lateUpdateSlot_ = -1;
  Component* (*clone_)(const Component&) = nullptr;
};

}  // namespace Engine

// The component lookups are defined alongside the scene object.
#include "engine/core/scene_object.h"  // IWYU pragma: export
