#pragma once
/// `Utils`: static shortcuts — find every loaded object of a class, open a URL, turn any value
/// into text.

#include <concepts>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace Corvane {

namespace internal {
/// Shortest text that reads back to the same value ("0.5", "0.1", "1e+20").
[[nodiscard]] std::string NumberToString(float value);
[[nodiscard]] std::string NumberToString(double value);
[[nodiscard]] std::string NumberToString(long double value);

template <class T>
concept Streamable = requires(std::ostream& os, const T& value) {
  os << value;
};
}  // namespace internal

/// Static holder without state.
class Utils {
 public:
  Utils() = delete;

  /// Every live object of the class or derived from it, active or inactive, in the object
  /// table's order: scene objects and their components in every scene, object templates
  /// (detached trees) and data assets alike. The pointers are good for the current frame.
  [[nodiscard]] static std::vector<Engine::Object*> FindObjectsOfTypeAtSceneAll(
      const Engine::ObjectClass& type);

  /// As above, typed; `T` may also be an interface that engine objects implement.
  template <class T>
  [[nodiscard]] static std::vector<T*> FindObjectsOfTypeAtSceneAll() {
    static_assert(std::is_polymorphic_v<T>, "FindObjectsOfTypeAtSceneAll needs a class type");
    std::vector<T*> found;
    for (Engine::Object* object : Engine::ObjectTable::LiveObjects()) {
      if (T* typed = dynamic_cast<T*>(object)) found.push_back(typed);
    }
    return found;
  }

  /// Hands `url` to the platform's default handler (usually a browser).
  static void OpenURL(std::string_view url);

  /// The text form of any value: an engine object (or a pointer or `Ref` to one) through its
  /// `ToString()`, with "" for null or empty; strings as they are; `bool` as "true"/"false"; a
  /// `char` as that character; integers in decimal; floating-point numbers in their shortest
  /// round-trip form; anything else through its `operator<<` (enumerations without one as
  /// their integer value).
  template <class T>
  [[nodiscard]] static std::string AsString(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_base_of_v<Engine::Object, U>) {
      return value.ToString();
    } else if constexpr (std::is_pointer_v<U> &&
                         std::is_base_of_v<Engine::Object,
                                           std::remove_cv_t<std::remove_pointer_t<U>>>) {
      return value != nullptr ? value->ToString() : std::string();
    } else if constexpr (std::is_base_of_v<Engine::RefBase, U>) {
      const Engine::Object* object = value.GetObject();
      return object != nullptr ? object->ToString() : std::string();
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
      return value != nullptr ? std::string(value) : std::string();
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
      return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<U, bool>) {
      return value ? "true" : "false";
    } else if constexpr (std::is_same_v<U, char>) {
      return std::string(1, value);
    } else if constexpr (std::is_integral_v<U>) {
      return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<U>) {
      return internal::NumberToString(value);
    } else if constexpr (internal::Streamable<U>) {
      std::ostringstream out;
      out << value;
      return out.str();
    } else if constexpr (std::is_enum_v<U>) {
      return std::to_string(static_cast<std::underlying_type_t<U>>(value));
    } else {
      static_assert(sizeof(U) == 0, "AsString: the type has no text form; add an operator<<");
    }
  }
};

}  // namespace Corvane
