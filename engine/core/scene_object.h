#pragma once
/// Scene objects: named nodes of a scene's tree that carry a transform and components.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/exceptions.h"
#include "engine/core/internal/component_cast.h"
#include "engine/core/object.h"

namespace Engine {

class Scene;
class Transform;

namespace internal {
class Lifecycle;
class BusyScope;
template <class T>
constexpr bool OverridesUpdate() {
  return !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
}
template <class T>
constexpr bool OverridesLateUpdate() {
  return !std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
}
}  // namespace internal

class SceneObject : public Object {
 public:
  /// Creates an object under `parent`, or as a root of the active scene when there is none.
  static SceneObject* Create(std::string name, Transform* parent = nullptr);
  /// Creates an object that belongs to no scene: the root of an object template.
  static std::unique_ptr<SceneObject> CreateDetached(std::string name);
  ~SceneObject() override;

  [[nodiscard]] Transform* GetTransform() const { return transform_; }
  [[nodiscard]] Scene* GetScene() const { return scene_; }

  [[nodiscard]] bool ActiveSelf() const { return activeSelf_; }
  /// Itself and every ancestor active, inside a loaded scene.
  [[nodiscard]] bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  [[nodiscard]] const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  [[nodiscard]] int32_t Layer() const { return layer_; }
  /// Layers are 0 to 31; others throw std::out_of_range.
  void SetLayer(int32_t layer);

  /// Adds a component; on an active object it is created and enabled at once. Adding a class
  /// derived from Transform replaces the object's transform, keeping its placement.
  /// Lookups below still find components whose destruction is pending until the frame ends.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  /// Depth-first from this object; inactive objects only with `includeInactive`.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// This object, then each ancestor in turn.
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInParent() const;

  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const {
    return components_;
  }

  // Hierarchy, also reachable through the transform.
  [[nodiscard]] SceneObject* Parent() const { return parent_; }
  [[nodiscard]] std::size_t ChildCount() const { return children_.size(); }
  [[nodiscard]] SceneObject* Child(std::size_t index) const { return children_.at(index).get(); }
  /// Makes room for `count` children now, for an object that gathers children while it plays
  /// (effects landing on a surface), so that their arrival allocates nothing.
  void ReserveChildren(std::size_t count) { children_.reserve(count); }

  /// Pre-order walk of this object and its descendants.
  template <class F>
  void ForEachInTree(F&& visit) const;

 private:
  friend class Transform;
  friend class Scene;
  friend class internal::Lifecycle;
  friend class internal::BusyScope;
  explicit SceneObject(std::string name);

  Component* Attach(std::unique_ptr<Component> component, bool hasUpdate, bool hasLateUpdate,
                    Component* (*clone)(const Component&));
  /// A derived transform (a UI rect) takes the plain transform's place and placement.
  Component* ReplaceTransform(std::unique_ptr<Component> transform,
                              Component* (*clone)(const Component&));

  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::string tag_ = "Untagged";
  int32_t layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  int32_t busy_ = 0;  // > 0 while its children are being activated or deactivated
};

// ---- templates ----

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component class");
  Component* (*clone)(const Component&) = nullptr;
  if constexpr (std::is_copy_constructible_v<T>) {
    clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
  }
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  if constexpr (std::is_base_of_v<Transform, T>) {
    ReplaceTransform(std::move(component), clone);
  } else {
    Attach(std::move(component), internal::OverridesUpdate<T>(), internal::OverridesLateUpdate<T>(),
           clone);
  }
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = internal::ComponentCast<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> found;
  for (const auto& c : components_) {
    if (auto* t = internal::ComponentCast<T>(c.get())) found.push_back(t);
  }
  return found;
}

template <class F>
void SceneObject::ForEachInTree(F&& visit) const {
  visit(const_cast<SceneObject*>(this));
  for (const auto& child : children_) child->ForEachInTree(visit);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  ForEachInTree([&](SceneObject* o) {
    if (!includeInactive && !o->activeInHierarchy_) return;
    for (T* t : o->GetComponents<T>()) found.push_back(t);
  });
  return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent() const {
  std::vector<T*> found;
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    for (T* t : o->GetComponents<T>()) found.push_back(t);
  }
  return found;
}

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_ ? owner_->GetComponentInParent<T>() : nullptr;
}

}  // namespace Engine
