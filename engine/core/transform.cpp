/*
 * Stores a local position, rotation and scale, and derives the world placement by walking up the
 * parents. The hierarchy itself belongs to the scene objects, so parent, child and sibling calls
 * go through the owner. The world matrix is cached: setters mark the subtree dirty and
 * LocalToWorldMatrix rebuilds on demand. This relies on a dirty transform having no clean
 * descendant. SetParent hands ownership from one sibling list to another and can recompute the
 * local values to hold the world placement.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/internal/lifecycle.h"
#include "engine/core/scene.h"

namespace Engine {

namespace {
// A zero divisor gives 0 instead of infinity: {6, 4, 2} by {2, 0, 1} is {3, 0, 2}.
Vector3 SafeDivide(Vector3 a, Vector3 b) {
  auto div = [](float x, float y) { return y != 0 ? x / y : 0.0f; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

// The list that owns `object`: its parent's children, or the scene's roots. Callers first make
// sure that it has a parent or a scene.
std::vector<std::unique_ptr<SceneObject>>& SiblingsOf(SceneObject* object) {
  if (object->Parent() != nullptr) return internal::Lifecycle::ChildrenOf(object->Parent());
  return internal::Lifecycle::RootsOf(object->GetScene());
}
}  // namespace

void Transform::SetLocalPosition(Vector3 position) {
  localPosition_ = position;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion rotation) {
  // Normalised on entry, so a caller may pass a product of rotations that has drifted from unit
  // length.
  localRotation_ = rotation.Normalized();
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 scale) {
  localScale_ = scale;
  MarkDirty();
}

void Transform::MarkDirty() {
  if (dirty_) return;  // its subtree is already dirty
  dirty_ = true;
  if (SceneObject* owner = GetSceneObject()) {
    for (std::size_t i = 0; i < owner->ChildCount(); ++i)
      owner->Child(i)->GetTransform()->MarkDirty();
  }
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
  if (dirty_) {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    const Transform* parent = Parent();
    // The parent's matrix is brought up to date first, so cleaning this transform also cleans its
    // ancestors, as MarkDirty's early return requires. Under an unrotated parent at x = 10 with
    // scale 2, a local x of 3 lands at 16.
    world_ = parent ? parent->LocalToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vector3 Transform::Position() const {
  const Matrix4x4& m = LocalToWorldMatrix();
  // Elements 12 to 14 are the translation, which is where the local origin lands in the world.
  return {m.m[12], m.m[13], m.m[14]};
}

void Transform::SetPosition(Vector3 position) {
  const Transform* parent = Parent();
  SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
  const Transform* parent = Parent();
  // Composed from the rotations rather than taken from the matrix, so scale and skew do not affect
  // it.
  return parent ? (parent->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
  const Transform* parent = Parent();
  // Undoes the product in Rotation(): the parent's inverse on the left cancels the parent's part
  // and leaves the local one.
  SetLocalRotation(parent ? parent->Rotation().Inverse() * rotation : rotation);
}

Vector3 Transform::LossyScale() const {
  const Transform* parent = Parent();
  return parent ? Vector3::Scale(parent->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  // Either order gives the same result, as each setter converts through the parent alone.
  SetPosition(position);
  SetRotation(rotation);
}

Transform* Transform::Parent() const {
  const SceneObject* owner = GetSceneObject();
  return owner && owner->Parent() ? owner->Parent()->GetTransform() : nullptr;
}

Transform* Transform::Root() const {
  const Transform* t = this;
  while (Transform* p = t->Parent()) t = p;
  return const_cast<Transform*>(t);
}

int Transform::ChildCount() const {
  return GetSceneObject() ? static_cast<int>(GetSceneObject()->ChildCount()) : 0;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount())
    throw std::out_of_range("Child index " + std::to_string(index) + " is out of range");
  return GetSceneObject()->Child(static_cast<std::size_t>(index))->GetTransform();
}

Transform* Transform::Find(std::string_view name) const {
  for (int i = 0; i < ChildCount(); ++i) {
    Transform* child = GetChild(i);
    // When names repeat, the first in sibling order wins.
    if (child->Name() == name) return child;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->Parent()) {
    if (t == ancestor) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  SceneObject* owner = GetSceneObject();
  // The root of an object template has neither a parent nor a scene, hence no sibling list to
  // search.
  if (owner == nullptr || (owner->Parent() == nullptr && owner->GetScene() == nullptr)) return 0;
  const auto& siblings = SiblingsOf(owner);
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == owner) return static_cast<int>(i);
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  SceneObject* owner = GetSceneObject();
  if (owner == nullptr || (owner->Parent() == nullptr && owner->GetScene() == nullptr)) return;
  auto& siblings = SiblingsOf(owner);
  const int from = GetSiblingIndex();
  // The list holds at least the owner, so the upper bound is not below 0.
  const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  // Taken out before the erase, which would otherwise destroy the object. `to` is the index after
  // removal: moving A to 2 in A B C D gives B C D, then B C A D.
  auto moving = std::move(siblings[static_cast<std::size_t>(from)]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(moving));
}

void Transform::SetAsLastSibling() {
  SceneObject* owner = GetSceneObject();
  if (owner == nullptr || (owner->Parent() == nullptr && owner->GetScene() == nullptr)) return;
  SetSiblingIndex(static_cast<int>(SiblingsOf(owner).size()) - 1);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject* owner = GetSceneObject();
  SceneObject* newParent = parent ? parent->GetSceneObject() : nullptr;
  if (owner == nullptr) return;
  // IsChildOf counts the transform itself, so moving under itself is refused too. A cycle would
  // make every walk up the parents endless.
  if (parent != nullptr && parent->IsChildOf(this))
    throw Exception("Cannot move \"" + owner->Name() + "\" under its own descendant \"" +
                    newParent->Name() + "\".");
  // The checks on both parents and the refusals below come before the first change, so a refused
  // move leaves the hierarchy as it was.
  internal::Lifecycle::CheckNotBusy(owner->Parent(), owner);
  internal::Lifecycle::CheckNotBusy(newParent, owner);
  if (owner->Parent() == nullptr && owner->GetScene() == nullptr)
    throw Exception("\"" + owner->Name() +
                    "\" is the root of an object template; instantiate it instead of moving it.");
  // Without a new parent the object stays in its present scene and becomes a root there.
  Scene* targetScene = newParent ? newParent->GetScene() : owner->GetScene();
  if (newParent != nullptr && targetScene == nullptr)
    throw Exception("Cannot move \"" + owner->Name() + "\" into the object template \"" +
                    newParent->Name() + "\".");

  // Taken while the old parent is still linked; after parent_ changes, the same calls would go
  // through the new one.
  const Vector3 worldPosition = Position();
  const Quaternion worldRotation = Rotation();
  const Vector3 worldScale = LossyScale();

  auto& from = SiblingsOf(owner);
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == owner; });
  std::unique_ptr<SceneObject> moving = std::move(*it);
  from.erase(it);
  // Must sit between the two SiblingsOf calls: the first has to find the old list, the second the
  // new one.
  owner->parent_ = newParent;
  if (owner->GetScene() != targetScene) {
    owner->ForEachInTree([&](SceneObject* o) { o->scene_ = targetScene; });
  }
  SiblingsOf(owner).push_back(std::move(moving));

  dirty_ = false;  // force the subtree walk below
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    // A world scale of 6 under a parent scale of 2 gives a local 3. An axis on which the parent's
    // scale is 0 gets 0.
    SetLocalScale(parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale);
  }
  // Comes last, when links, scene and placement are final.
  internal::Lifecycle::Refresh(owner);
}

void Transform::Serialize(FieldVisitor& v) {
  Field(v, "localPosition", localPosition_);
  Field(v, "localRotation", localRotation_);
  Field(v, "localScale", localScale_);
}

}  // namespace Engine
