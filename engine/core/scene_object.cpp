/*
 * Each scene object owns its components and children, and holds plain pointers to its parent,
 * scene and transform. The methods here first bring those links and flags up to date, then let
 * `Lifecycle` work out what becomes active. The transform sits in `components_[0]` from
 * construction on, and `ReplaceTransform` relies on that.
 */
#include "engine/core/scene_object.h"

#include "engine/core/internal/lifecycle.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace Engine {

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
  auto transform = std::make_unique<Transform>();
  transform->owner_ = this;
  transform_ = transform.get();
  components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
  // Children and components go first, while their owner is still whole.
  children_.clear();
  // Cleared by hand because `tag_` is declared after both lists and would otherwise be destroyed
  // before them.
  components_.clear();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
  SceneObject* raw = object.get();
  if (parent != nullptr) {
    SceneObject* owner = parent->GetSceneObject();
    raw->parent_ = owner;
    // Null under a detached parent, so the new object belongs to no scene either.
    raw->scene_ = owner->scene_;
    owner->children_.push_back(std::move(object));
  } else {
    Scene* scene = SceneManager::SceneForNewObjects();
    if (scene == nullptr)
      throw Exception("No scene is loaded to create \"" + raw->Name() +
                      "\" in; load or create a scene first.");
    raw->scene_ = scene;
    scene->roots_.push_back(std::move(object));
  }
  // Runs only once the object is linked, since its active state depends on its parent and scene.
  internal::Lifecycle::Refresh(raw);
  return raw;
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
  return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Safe while the parent walks its children: the walk goes by index over a list that this
  // does not change, and skips a child that is already in the state it would bring it to.
  activeSelf_ = active;
  internal::Lifecycle::Refresh(this);
}

void SceneObject::SetLayer(int32_t layer) {
  if (layer < 0 || layer > 31)
    throw std::out_of_range("Layer " + std::to_string(layer) + " is outside 0 to 31");
  layer_ = layer;
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, bool hasUpdate,
                               bool hasLateUpdate, Component* (*clone)(const Component&)) {
  Component* raw = component.get();
  raw->owner_ = this;
  raw->hasUpdate_ = hasUpdate;
  raw->hasLateUpdate_ = hasLateUpdate;
  raw->clone_ = clone;
  components_.push_back(std::move(component));
  // Comes last: on an active object this enables the component at once, and its callbacks may
  // already look it up or need the owner.
  internal::Lifecycle::OnAttached(raw);
  return raw;
}

Component* SceneObject::ReplaceTransform(std::unique_ptr<Component> replacement,
                                         Component* (*clone)(const Component&)) {
  auto* next = static_cast<Transform*>(replacement.get());
  const Transform* previous = transform_;
  // Placement is copied while the old transform is still in its slot. `OnAttached` is not called
  // for the replacement; it takes over `awoken_` instead.
  next->SetLocalPosition(previous->LocalPosition());
  next->SetLocalRotation(previous->LocalRotation());
  next->SetLocalScale(previous->LocalScale());
  next->owner_ = this;
  next->clone_ = clone;
  next->awoken_ = previous->awoken_;
  components_[0]->Invalidate();
  // Buried rather than deleted, so pointers to the old transform stay valid until the graveyard is
  // emptied.
  internal::Lifecycle::Bury(std::move(components_[0]));
  components_[0] = std::move(replacement);
  transform_ = next;
  next->MarkDirty();
  return next;
}

}  // namespace Engine
