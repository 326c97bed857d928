#pragma once
/// `ExtensionMethods`: free operations on scene objects, components, transforms and layer masks.

#include <string_view>
#include <type_traits>

#include "engine/core/layer_mask.h"
#include "engine/core/object.h"

namespace Engine {
class SceneObject;
class Transform;
}  // namespace Engine

namespace Corvane {

/// Static holder; each operation takes its target as first argument.
class ExtensionMethods {
 public:
  ExtensionMethods() = delete;

  /// Destroys the scene object `target` is, or the one that carries `target` if it is a
  /// component: at once inside the editor outside play mode, otherwise at the end of the frame.
  /// Does nothing for nullptr or an already destroyed object (`target` must still be readable:
  /// pass a pointer obtained this frame, or use the `Ref` overload). Anything that is neither a
  /// scene object nor a component throws `Engine::InvalidCastException` and is left alone.
  /// Returns nullptr, to assign back to the pointer destroyed through.
  template <class T>
  requires std::is_base_of_v<Engine::Object, T>
  static T* DestroySceneObject(T* target) {
    DestroyObjectOrOwner(target);
    return nullptr;
  }

  /// As above, through a weak reference; returns an empty reference.
  template <class T>
  requires std::is_base_of_v<Engine::Object, T>
  static Engine::Ref<T> DestroySceneObject(const Engine::Ref<T>& target) {
    DestroyObjectOrOwner(target.Get());
    return nullptr;
  }

  /// Whether the bit of `obj`'s layer (modulo 32) is set in `layers`; `obj` must not be null.
  [[nodiscard]] static bool Contains(Engine::LayerMask layers, const Engine::SceneObject* obj);

  /// Switches `target` on or off only when that changes whether it is active in the hierarchy.
  /// On: false for nullptr, a destroyed object or one already active in the hierarchy; otherwise
  /// sets it active and returns true (also when an inactive parent keeps it inactive in the
  /// hierarchy). Off: true, after setting it inactive, only if it is alive and active in the
  /// hierarchy.
  static bool SetActiveSafe(Engine::SceneObject* target, bool value);

  /// Depth-first pre-order search from `trans` itself (inactive children included) for the
  /// first transform whose object is named exactly `name`; nullptr if none (or `trans` is null).
  [[nodiscard]] static Engine::Transform* FindInChildren(Engine::Transform* trans,
                                                         std::string_view name);

 private:
  static void DestroyObjectOrOwner(Engine::Object* target);
  static Engine::Transform* _findInChildren(Engine::Transform* trans, std::string_view name);
};

}  // namespace Corvane
