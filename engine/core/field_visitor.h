#pragma once
/// Field visiting: one `Serialize(FieldVisitor&)` per class lists its serialized fields in
/// declaration order; the JSON serializer, object copies and templates all walk it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace Engine {

class EventBase;

/// Inspector metadata carried with a field; it has no behaviour in the game.
struct FieldMeta {
  std::string_view header = {};
  std::string_view tooltip = {};
};

/// Receives the fields of an object, one call per field, in declaration order.
/// A reading visitor writes into the references it is given; a writing one reads them.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  [[nodiscard]] virtual bool IsReading() const = 0;

  virtual void Value(std::string_view name, bool& value) = 0;
  virtual void Value(std::string_view name, int32_t& value) = 0;
  virtual void Value(std::string_view name, int64_t& value) = 0;
  virtual void Value(std::string_view name, float& value) = 0;
  virtual void Value(std::string_view name, std::string& value) = 0;

  /// Enters a nested object; returns false when a reading visitor has no such key (skip it).
  virtual bool BeginObject(std::string_view name) = 0;
  virtual void EndObject() = 0;
  /// Enters an array; a writing visitor is told `size`, a reading one sets it.
  /// Returns false when there is nothing to visit under that name (keep the list as it is).
  virtual bool BeginArray(std::string_view name, std::size_t& size) = 0;
  virtual void EndArray() = 0;

  /// Weak references and event listeners are not data: only copies and templates visit them.
  /// `target` is the class the reference may point at.
  virtual void Reference(std::string_view /*name*/, RefBase& /*ref*/,
                         const ObjectClass& /*target*/) {}
  virtual void Listeners(std::string_view /*name*/, EventBase& /*event*/) {}
};

template <class T>
concept SerializableObject = requires(T& t, FieldVisitor& v) {
  t.Serialize(v);
};

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value, const FieldMeta& meta = {});

namespace internal {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
}  // namespace internal

/// Visits one field, choosing the visitor call by the field's type: scalars, strings,
/// enumerations (as 32-bit integers), lists, nested objects with `Serialize`, references and
/// events.
template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value, const FieldMeta& /*meta*/) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                std::is_same_v<T, int64_t> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string>) {
    v.Value(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    auto raw = static_cast<int32_t>(value);
    v.Value(name, raw);
    if (v.IsReading()) value = static_cast<T>(raw);
  } else if constexpr (internal::IsVector<T>::value) {
    std::size_t size = value.size();
    if (!v.BeginArray(name, size)) return;
    if (v.IsReading()) value.resize(size);
    for (auto&& element : value) {
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool b = element;
        Field(v, {}, b);
        element = b;
      } else {
        Field(v, {}, element);
      }
    }
    v.EndArray();
  } else if constexpr (std::is_base_of_v<RefBase, T>) {
    v.Reference(name, value, ObjectClass::Of<typename T::Target>());
  } else if constexpr (std::is_base_of_v<EventBase, T>) {
    v.Listeners(name, value);
  } else if constexpr (SerializableObject<T>) {
    if (!v.BeginObject(name)) return;
    value.Serialize(v);
    v.EndObject();
  } else {
    static_assert(sizeof(T) == 0, "Field type has no visitor: add Serialize(FieldVisitor&)");
  }
}

}  // namespace Engine
