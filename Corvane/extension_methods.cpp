/*
 * Implements destruction, activation, layer tests and name search on engine objects. Destruction
 * and activation first ask the engine's object table whether the target is still alive and quietly
 * do nothing if it is not, while the layer test throws on null.
 */
#include "Corvane/extension_methods.h"

#include <string>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Corvane {
namespace {

// The handle is read from the object itself, so its memory must still be readable. The table must
// give back this very object.
[[nodiscard]] bool IsAlive(const Engine::Object* object) {
  return object != nullptr && Engine::ObjectTable::Resolve(object->GetHandle()) == object;
}

}  // namespace

void ExtensionMethods::DestroyObjectOrOwner(Engine::Object* target) {
  if (!IsAlive(target)) return;
  Engine::SceneObject* object = dynamic_cast<Engine::SceneObject*>(target);
  if (object == nullptr) {
    auto* component = dynamic_cast<Engine::Component*>(target);
    if (component == nullptr)
      throw Engine::InvalidCastException(
          "DestroySceneObject is only available for scene objects, components and classes "
          "derived from them; " +
          target->ToString() + " is neither.");
    object = component->GetSceneObject();
    if (object == nullptr) return;  // a component outside any scene object carries nothing
  }
  // Both tests matter: during play in the editor, destruction must still wait for the end of the
  // frame.
  if (Engine::Application::IsEditor() && !Engine::Application::IsPlaying())
    Engine::DestroyImmediate(object);
  else
    Engine::Destroy(object);
}

bool ExtensionMethods::Contains(Engine::LayerMask layers, const Engine::SceneObject* obj) {
  if (obj == nullptr)
    throw Engine::NullReferenceException("Contains needs a scene object to test, not null.");
  return layers.Includes(obj->Layer());
}

bool ExtensionMethods::SetActiveSafe(Engine::SceneObject* target, bool value) {
  if (value) {
    // Under an inactive parent the target stays inactive in the hierarchy, so repeated calls set
    // it again and return true each time.
    if (!IsAlive(target) || target->ActiveInHierarchy()) return false;
    target->SetActive(true);
    return true;
  }
  // Under an inactive parent this returns false and leaves the target's own active flag as it was.
  if (!IsAlive(target) || !target->ActiveInHierarchy()) return false;
  target->SetActive(false);
  return true;
}

Engine::Transform* ExtensionMethods::FindInChildren(Engine::Transform* trans,
                                                    std::string_view name) {
  // Null is checked only here; the recursive helper dereferences its argument at once.
  if (trans == nullptr) return nullptr;
  return _findInChildren(trans, name);
}

Engine::Transform* ExtensionMethods::_findInChildren(Engine::Transform* trans,
                                                     std::string_view name) {
  if (trans->Name() == name) return trans;
  const int count = trans->ChildCount();
  for (int i = 0; i < count; ++i) {
    // Each child's whole subtree is searched before the next child, so a deep match under the
    // first child wins over a direct second child.
    if (Engine::Transform* found = _findInChildren(trans->GetChild(i), name)) return found;
  }
  return nullptr;
}

}  // namespace Corvane
