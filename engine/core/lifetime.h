#pragma once
/// Creating copies of objects and destroying objects.

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Engine {

class Transform;

/// Destroys at the end of the frame: until then the object resolves but reports
/// `IsBeingDestroyed`. A scene object takes its children and components with it.
void Destroy(Object* object);
/// Destroys now: callbacks run and references read as empty at once; the memory goes at the
/// end of the frame.
void DestroyImmediate(Object* object);

/// Deep-copies `original` and its tree, remapping references inside the tree to the copy.
/// With `instantiateInWorldSpace` the copy keeps the original's world placement, otherwise its
/// local placement is applied under `parent`.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr,
                         bool instantiateInWorldSpace = false);

/// Copies the component's scene object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T& original, Transform* parent = nullptr,
               bool instantiateInWorldSpace = false) {
  static_assert(std::is_base_of_v<Component, T>);
  const SceneObject* owner = original.GetSceneObject();
  if (owner == nullptr)
    throw NullReferenceException("Instantiate: the component has no scene object");
  SceneObject* copy = Instantiate(*owner, parent, instantiateInWorldSpace);
  // Components whose destruction is pending are not copied: count only the others.
  std::size_t index = 0;
  for (const auto& component : owner->Components()) {
    if (component.get() == &original) {
      if (original.IsBeingDestroyed() || index >= copy->Components().size()) return nullptr;
      return dynamic_cast<T*>(copy->Components()[index].get());
    }
    if (!component->IsBeingDestroyed()) ++index;
  }
  return nullptr;
}

}  // namespace Engine
