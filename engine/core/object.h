#pragma once
/// Engine objects and the weak references to them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/exceptions.h"

namespace Engine {

/// `{index, generation}` into the engine's object table; all-zero is the empty handle.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;

  [[nodiscard]] bool IsEmpty() const { return index == 0 && generation == 0; }
  friend bool operator==(const Handle&, const Handle&) = default;
};

class Object;
namespace internal {
class Lifecycle;
}

/// The table behind every handle. Destroying an object bumps its slot's generation, so stale
/// handles resolve to nothing; slots are reused, generations never restart.
class ObjectTable {
 public:
  static Handle Register(Object* object);
  static void Release(Handle handle);
  /// The live object behind `handle`, or nullptr.
  [[nodiscard]] static Object* Resolve(Handle handle);
  [[nodiscard]] static std::size_t LiveCount();
  /// Every live object, in table order (snapshot).
  [[nodiscard]] static std::vector<Object*> LiveObjects();
};

/// Base of everything the engine owns and hands out references to: scene objects, components,
/// data assets. Not copyable as an identity: a copy gets a fresh handle.
class Object {
 public:
  Object();
  explicit Object(std::string name);
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  [[nodiscard]] Handle GetHandle() const { return handle_; }
  [[nodiscard]] virtual const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  /// Destruction was requested and will happen at the end of the frame.
  [[nodiscard]] bool IsBeingDestroyed() const { return beingDestroyed_; }
  /// Text form of the object: its name and class.
  [[nodiscard]] virtual std::string ToString() const;

  /// Makes every handle to this object read as empty while the memory stays valid.
  void Invalidate();

 protected:
  void MarkBeingDestroyed() { beingDestroyed_ = true; }

 private:
  friend class internal::Lifecycle;

  std::string name_;
  Handle handle_;
  bool beingDestroyed_ = false;
};

/// A class named at run time: tells whether an object is of that class or derived from it.
struct ObjectClass {
  const char* name = "";
  bool (*isInstance)(const Object*) = nullptr;

  template <class T>
  [[nodiscard]] static ObjectClass Of() {
    return {typeid(T).name(), [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }};
  }
  [[nodiscard]] bool IsInstance(const Object* object) const {
    return object != nullptr && isInstance != nullptr && isInstance(object);
  }
};

/// Untyped part of a weak reference; the serializer's remapping works on it.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(Handle handle) : handle_(handle) {}
  [[nodiscard]] Handle GetHandle() const { return handle_; }
  void SetHandle(Handle handle) { handle_ = handle; }
  [[nodiscard]] Object* GetObject() const { return ObjectTable::Resolve(handle_); }

 protected:
  Handle handle_;
};

/// A weak reference: reads as empty once its target is destroyed.
template <class T>
class Ref : public RefBase {
 public:
  using Target = T;
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target)          // NOLINT(google-explicit-constructor)
      : RefBase(target ? static_cast<const Object*>(target)->GetHandle() : Handle{}) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other)
      : RefBase(other.GetHandle()) {}  // NOLINT

  [[nodiscard]] T* Get() const { return static_cast<T*>(ObjectTable::Resolve(handle_)); }
  /// The target; throws NullReferenceException naming `what` (the field) when it is empty.
  [[nodiscard]] T& Required(std::string_view what) const {
    if (T* target = Get()) return *target;
    throw NullReferenceException(std::string(what) + " is not set.");
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
};

}  // namespace Engine
