#pragma once
/// JSON form of any object with `Serialize(FieldVisitor&)`: fields become keys in declaration
/// order, lists become arrays, enumerations become integers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/serialization/field_visitor.h"

namespace Engine {

/// Keys keep insertion order. Fractional numbers are 32-bit floats, so a float is written as a
/// short decimal that parses back to the same bits (0.55, not 0.550000011920929).
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

namespace internal {
using SerializeFunction = std::function<void(FieldVisitor&)>;
[[nodiscard]] Json WriteFields(const SerializeFunction& serialize);
[[nodiscard]] std::optional<std::string> ReadFields(const Json& root,
                                                    const SerializeFunction& serialize);
[[nodiscard]] std::optional<std::string> ParseObject(std::string_view text, Json& out);
[[nodiscard]] std::string Dump(const Json& value, bool indented);
}  // namespace internal

/// Writes objects to JSON and overwrites objects from JSON.
///
/// Reading rules: keys absent from the JSON keep the object's values, unknown keys are ignored,
/// nested objects are overwritten field by field, an array replaces a list (resized to its
/// length). An integer may be read into a float field; `null` in a float field (how NaN and
/// infinities are written, JSON having no such numbers) keeps the field's value. Any error leaves
/// the object exactly as it was.
class JsonSerializer {
 public:
  /// Compact text has no whitespace at all; indented text uses 4 spaces per level. Strings that
  /// are not valid UTF-8 have their bad bytes written as U+FFFD.
  template <SerializableObject T>
  [[nodiscard]] static std::string ToJson(T& object, bool indented = false) {
    return internal::Dump(ToJsonValue(object), indented);
  }

  template <SerializableObject T>
  [[nodiscard]] static Json ToJsonValue(T& object) {
    return internal::WriteFields([&](FieldVisitor& v) { object.Serialize(v); });
  }

  /// Returns nullopt on success, or a message naming the offending key (or the parse position)
  /// with `object` left unchanged.
  template <SerializableObject T>
  [[nodiscard]] static std::optional<std::string> FromJsonOverwrite(std::string_view text,
                                                                    T& object) {
    Json parsed;
    if (auto error = internal::ParseObject(text, parsed)) return error;
    return FromJsonValueOverwrite(parsed, object);
  }

  /// As `FromJsonOverwrite`, from an already parsed value.
  template <SerializableObject T>
  [[nodiscard]] static std::optional<std::string> FromJsonValueOverwrite(const Json& value,
                                                                         T& object) {
    if (!value.is_object()) return "Expected a JSON object at the top level";
    const internal::SerializeFunction serialize = [&](FieldVisitor& v) { object.Serialize(v); };
    // Fields applied before a bad one are rolled back by re-reading this snapshot.
    const Json snapshot = internal::WriteFields(serialize);
    std::optional<std::string> error;
    try {
      error = internal::ReadFields(value, serialize);
    } catch (...) {
      (void)internal::ReadFields(snapshot, serialize);
      throw;
    }
    if (error) (void)internal::ReadFields(snapshot, serialize);
    return error;
  }
};

}  // namespace Engine
