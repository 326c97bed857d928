/*
 * Forwards destruction and copying to Lifecycle, adding the placement work for copies. Instantiate
 * clones the tree, sets the clone's local position, rotation and scale while still holding it, and
 * only then hands it to Adopt with its scene and parent.
 */
#include "engine/core/lifetime.h"

#include "engine/core/internal/lifecycle.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace Engine {

void Destroy(Object* object) { internal::Lifecycle::QueueDestroy(object); }

void DestroyImmediate(Object* object) { internal::Lifecycle::DestroyNow(object); }

SceneObject* Instantiate(const SceneObject& original, Transform* parent,
                         bool instantiateInWorldSpace) {
  std::unique_ptr<SceneObject> copy = internal::Lifecycle::CloneTree(original);
  Transform* t = copy->GetTransform();
  const Transform* from = original.GetTransform();
  // Without a parent the copy lands where the original is in the world.
  const bool world = instantiateInWorldSpace || parent == nullptr;
  const Vector3 position = world ? from->Position() : from->LocalPosition();
  const Quaternion rotation = world ? from->Rotation() : from->LocalRotation();
  const Vector3 scale = world ? from->LossyScale() : from->LocalScale();
  SceneObject* parentObject = parent ? parent->GetSceneObject() : nullptr;
  // Place before adopting so that creation hooks already see the final placement.
  t->SetLocalPosition(position);
  t->SetLocalRotation(rotation);
  t->SetLocalScale(scale);
  // Under a parent, world values must become local ones, or the parent's placement would count
  // twice. The rotation solves parent * local = world. Scale divides per axis: world scale 4 under
  // parent scale 2 becomes 2, and a zero parent axis gives 0 instead of a division by zero.
  if (parent != nullptr && world) {
    const Matrix4x4 toLocal = parent->WorldToLocalMatrix();
    t->SetLocalPosition(toLocal.MultiplyPoint(position));
    t->SetLocalRotation(parent->Rotation().Inverse() * rotation);
    const Vector3 ps = parent->LossyScale();
    t->SetLocalScale({ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                      ps.z != 0 ? scale.z / ps.z : 0});
  }
  return internal::Lifecycle::Adopt(std::move(copy), SceneManager::SceneForNewObjects(),
                                    parentObject);
}

}  // namespace Engine
