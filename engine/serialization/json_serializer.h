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

#include "engine/core/field_visitor.h"

namespace Engine {

/// Keys keep insertion order. Fractional numbers are 32-bit floats, so a float is written as a
/// short decimal that parses back to the same bits (0.55, not 0.550000011920929).
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

class Object;

/// How references are written and read, for data files that point at other assets: a
/// reference is written as its target's name (or null), and read by looking the name up.
/// Without it, references are not data and are neither written nor read.
struct JsonReferences {
  std::function<Object*(const std::string& name, const ObjectClass& target)> find;
};

namespace internal {
/// The deepest nesting of arrays and objects a parsed text may have; deeper text is refused.
inline constexpr std::size_t kMaxJsonDepth = 256;
/// Whether arrays and objects in `root` nest deeper than `limit` levels (the root is level 1).
[[nodiscard]] bool NestedDeeperThan(const Json& root, std::size_t limit);
using SerializeFunction = std::function<void(FieldVisitor&)>;
[[nodiscard]] Json WriteFields(const SerializeFunction& serialize,
                               const JsonReferences* references = nullptr);
[[nodiscard]] std::optional<std::string> ReadFields(const Json& root,
                                                    const SerializeFunction& serialize,
                                                    const JsonReferences* references = nullptr);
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
  [[nodiscard]] static std::string ToJson(T& object, bool indented = false,
                                          const JsonReferences* references = nullptr) {
    return internal::Dump(ToJsonValue(object, references), indented);
  }

  template <SerializableObject T>
  [[nodiscard]] static Json ToJsonValue(T& object, const JsonReferences* references = nullptr) {
    return internal::WriteFields([&](FieldVisitor& v) { object.Serialize(v); }, references);
  }

  /// Returns nullopt on success, or a message naming the offending key (or the parse position)
  /// with `object` left unchanged.
  template <SerializableObject T>
  [[nodiscard]] static std::optional<std::string> FromJsonOverwrite(
      std::string_view text, T& object, const JsonReferences* references = nullptr) {
    Json parsed;
    if (auto error = internal::ParseObject(text, parsed)) return error;
    return FromJsonValueOverwrite(parsed, object, references);
  }

  /// As `FromJsonOverwrite`, from an already parsed value.
  template <SerializableObject T>
  [[nodiscard]] static std::optional<std::string> FromJsonValueOverwrite(
      const Json& value, T& object, const JsonReferences* references = nullptr) {
    if (!value.is_object()) return "Expected a JSON object at the top level";
    const internal::SerializeFunction serialize = [&](FieldVisitor& v) { object.Serialize(v); };
    // Fields applied before a bad one are rolled back by re-reading this snapshot.
    const Json snapshot = internal::WriteFields(serialize, references);
    std::optional<std::string> error;
    try {
      error = internal::ReadFields(value, serialize, references);
    } catch (...) {
      (void)internal::ReadFields(snapshot, serialize, references);
      throw;
    }
    if (error) (void)internal::ReadFields(snapshot, serialize, references);
    return error;
  }
};

}  // namespace Engine
