#pragma once
/// `Singleton<T>`: the scene-singleton component base.

#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/exceptions.h"
#include "engine/core/object.h"

namespace Corvane {

namespace internal {

/// The class name without namespaces or enclosing classes: `TheGame::GameplayManager` gives
/// `GameplayManager`; template arguments are kept as the compiler spells them.
[[nodiscard]] inline std::string SimpleTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  const std::string full = status == 0 && demangled ? demangled.get() : type.name();
  // The last "::" outside template arguments and parameter lists ends the qualification.
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (c == '<' || c == '(')
      ++depth;
    else if (c == '>' || c == ')')
      --depth;
    else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':')
      start = i + 2;
  }
  return full.substr(start);
}

}  // namespace internal

/// Makes the one enabled component of class `T` reachable through `Instance()`, and rejects a
/// second one with an `Engine::Exception` naming both scene objects. Use as
/// `class GameplayManager : public Corvane::Singleton<GameplayManager>`; a derived class that
/// overrides `Awake`, `OnEnable` or `OnDisable` calls the base hook to keep the registration.
template <class T>
class Singleton : public Engine::Component {
 public:
  /// The registered instance, or nullptr; it never searches the scene.
  [[nodiscard]] static T* Instance() { return _instance.Get(); }

  /// Registers this component (see `Initialize`).
  void Awake() override { Initialize(); }
  /// Registers this component again (see `Initialize`).
  void OnEnable() override { Initialize(); }
  /// Unregisters this component if it is the registered one.
  void OnDisable() override {
    if (IsRegistered()) _instance = nullptr;
  }

 protected:
  Singleton() = default;
  Singleton(const Singleton&) = default;  // copies (templates) register when they are created

  /// The registered instance, one per `T`; reads as empty once that component is destroyed.
  static inline Engine::Ref<T> _instance;

 private:
  [[nodiscard]] bool IsRegistered() const {
    return static_cast<const Engine::Component*>(_instance.Get()) == this;
  }

  /// Registers this component when no live instance is registered; throws when another one is.
  void Initialize() {
    static_assert(std::is_base_of_v<Singleton<T>, T>,
                  "Singleton<T> is the base of T itself: class T : public Singleton<T>");
    T* registered = _instance.Get();
    if (registered == nullptr) {
      _instance = static_cast<T*>(this);
      return;
    }
    if (IsRegistered()) return;
    throw Engine::Exception("There cannot be more than one " + ClassName() +
                            " script in scene. The instances " + ObjectName(registered) + " and " +
                            ObjectName(this) + " were found.");
  }

  [[nodiscard]] static const std::string& ClassName() {
    static const std::string name = internal::SimpleTypeName(typeid(T));
    return name;
  }

  [[nodiscard]] static std::string ObjectName(const Engine::Component* component) {
    const Engine::SceneObject* owner = component->GetSceneObject();
    return owner != nullptr ? owner->Name() : std::string();
  }
};

}  // namespace Corvane
