/*
 * Converts objects to and from JSON by running their serialize callback with one of two visitors.
 * Each keeps a stack of the containers now open, and its top supplies or receives the next field,
 * so every successful begin call needs its matching end call. `ReadFields()` can leave an object
 * half overwritten when it returns an error, and undoing that is up to its caller. `ParseObject()`
 * comes before either when the input is text, and limits how deeply it may nest.
 */
#include "engine/serialization/json_serializer.h"

#include <limits>
#include <utility>

namespace Engine {
namespace {

/// Builds a JSON tree from the visited fields; arrays take their elements by position.
class JsonWriter final : public FieldVisitor {
 public:
  JsonWriter(Json& root, const JsonReferences* references) : references_(references) {
    // The root is the bottom of the stack, so the first field already has a parent. The writer
    // keeps a pointer to it, so the root must outlive the writer.
    stack_.push_back(&root);
  }

  [[nodiscard]] bool IsReading() const override { return false; }

  void Value(std::string_view name, bool& value) override { Put(name, value); }
  void Value(std::string_view name, int32_t& value) override { Put(name, value); }
  void Value(std::string_view name, int64_t& value) override { Put(name, value); }
  void Value(std::string_view name, float& value) override { Put(name, value); }
  void Value(std::string_view name, std::string& value) override { Put(name, value); }

  bool BeginObject(std::string_view name) override {
    // What is pushed is the value's place inside the tree, not the temporary, so the fields that
    // follow fill it directly.
    stack_.push_back(Put(name, Json::object()));
    return true;
  }
  void EndObject() override { stack_.pop_back(); }

  bool BeginArray(std::string_view name, std::size_t& size) override {
    Json* array = Put(name, Json::array());
    array->get_ref<Json::array_t&>().reserve(size);
    stack_.push_back(array);
    return true;
  }
  void EndArray() override { stack_.pop_back(); }

  void Reference(std::string_view name, RefBase& ref, const ObjectClass&) override {
    if (references_ == nullptr) return;
    const Object* target = ref.GetObject();
    // An empty reference is written as null and not left out, because an absent key would keep the
    // old target on reading, while null clears it.
    Put(name, target ? Json(target->Name()) : Json(nullptr));
  }

 private:
  // Only the innermost open container grows, so the pointers held for its ancestors stay valid.
  Json* Put(std::string_view name, Json value) {
    Json& parent = *stack_.back();
    // Array elements go by position, so the name is dropped here.
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // A new name is added at the end of the object; a repeated one overwrites the earlier value in
    // its old place.
    Json& slot = parent[std::string(name)];
    slot = std::move(value);
    return &slot;
  }

  std::vector<Json*> stack_;
  const JsonReferences* references_;
};

/// Overwrites visited fields from a JSON tree. The first type error is recorded and everything
/// after it is skipped; the caller rolls the object back.
class JsonReader final : public FieldVisitor {
 public:
  JsonReader(const Json& root, const JsonReferences* references) : references_(references) {
    // The root has an empty key, which `Fail()` leaves out of the path.
    stack_.push_back({&root, 0, {}});
  }

  [[nodiscard]] const std::optional<std::string>& Error() const { return error_; }

  [[nodiscard]] bool IsReading() const override { return true; }

  void Value(std::string_view name, bool& value) override {
    std::string key;
    const Json* json = Find(name, key);
    if (json == nullptr) return;
    if (!json->is_boolean()) return Fail(key, "expected true or false", *json);
    value = json->get<bool>();
  }

  void Value(std::string_view name, int32_t& value) override { ReadInteger(name, value); }
  void Value(std::string_view name, int64_t& value) override { ReadInteger(name, value); }

  void Value(std::string_view name, float& value) override {
    std::string key;
    const Json* json = Find(name, key);
    if (json == nullptr || json->is_null()) return;
    switch (json->type()) {
      // A NaN in a tree that was never turned into text is still a float and is read back as NaN.
      // Only dumped text turns it into null.
      case Json::value_t::number_float:
        value = json->get<float>();
        return;
      case Json::value_t::number_integer:
        // Integers beyond 2^24 may be rounded: 16777217 becomes 16777216.
        value = static_cast<float>(json->get<int64_t>());
        return;
      case Json::value_t::number_unsigned:
        value = static_cast<float>(json->get<uint64_t>());
        return;
      default:
        return Fail(key, "expected a number", *json);
    }
  }

  void Value(std::string_view name, std::string& value) override {
    std::string key;
    const Json* json = Find(name, key);
    if (json == nullptr) return;
    if (!json->is_string()) return Fail(key, "expected a string", *json);
    value = json->get_ref<const std::string&>();
  }

  bool BeginObject(std::string_view name) override {
    std::string key;
    const Json* json = Find(name, key);
    // Nothing is pushed when false is returned, for an absent key or a wrong type alike, so
    // `EndObject()` may follow only a true result. `BeginArray()` works the same way.
    if (json == nullptr) return false;
    if (!json->is_object()) {
      Fail(key, "expected an object", *json);
      return false;
    }
    stack_.push_back({json, 0, std::move(key)});
    return true;
  }
  void EndObject() override { stack_.pop_back(); }

  bool BeginArray(std::string_view name, std::size_t& size) override {
    std::string key;
    const Json* json = Find(name, key);
    if (json == nullptr) return false;
    if (!json->is_array()) {
      Fail(key, "expected an array", *json);
      return false;
    }
    // Hands the JSON length to the caller so that it can resize its list before visiting the
    // elements. On a false return the size is left as it was.
    size = json->size();
    stack_.push_back({json, 0, std::move(key)});
    return true;
  }
  void EndArray() override { stack_.pop_back(); }

  void Reference(std::string_view name, RefBase& ref, const ObjectClass& target) override {
    // Returns before `Find()`, so no array position is used up. This matches the writer, which
    // adds no element in this case.
    if (references_ == nullptr) return;
    std::string key;
    const Json* json = Find(name, key);
    if (json == nullptr) return;
    if (json->is_null()) {
      ref.SetHandle({});
      return;
    }
    if (!json->is_string()) return Fail(key, "expected the name of an asset or null", *json);
    const std::string& wanted = json->get_ref<const std::string&>();
    // Calling an empty `std::function` would throw, so a missing `find` counts as nothing found,
    // and each named reference is then an error.
    Object* found = references_->find ? references_->find(wanted, target) : nullptr;
    if (found == nullptr) return Fail(key, "no asset named \"" + wanted + "\" of the right kind");
    ref.SetHandle(found->GetHandle());
  }

 private:
  struct Frame {
    // Points into the caller's tree, which must stay unchanged while the reader is in use.
    const Json* node;
    std::size_t nextIndex;
    std::string key;  // "name" inside an object, "[i]" inside an array
  };

  /// The JSON value for the next field, or nullptr when it is absent or reading has failed.
  const Json* Find(std::string_view name, std::string& key) {
    // After a failure each lookup comes back empty, so the rest of the serialize callback runs
    // without changing a field or opening a container. Containers already open are still closed
    // normally.
    if (error_) return nullptr;
    Frame& frame = stack_.back();
    if (frame.node->is_array()) {
      // Each lookup uses up one position. Past the end it yields nullptr, and the element keeps
      // its value.
      const std::size_t index = frame.nextIndex++;
      if (index >= frame.node->size()) return nullptr;
      key = "[" + std::to_string(index) + "]";
      return &(*frame.node)[index];
    }
    key = std::string(name);
    const auto it = frame.node->find(key);
    return it == frame.node->end() ? nullptr : &*it;
  }

  // Parsed text gives unsigned for non-negative integers and signed for negative ones, while the
  // writer stores signed values, so both kinds are accepted. For `int32_t`, 3000000000 arrives as
  // unsigned, exceeds 2147483647 and fails. A number written 2.0 is a float and is refused too.
  template <class Int>
  void ReadInteger(std::string_view name, Int& value) {
    std::string key;
    const Json* json = Find(name, key);
    if (json == nullptr) return;
    constexpr auto kMin = std::numeric_limits<Int>::min();
    constexpr auto kMax = std::numeric_limits<Int>::max();
    const char* expected =
        sizeof(Int) == 4 ? "expected a 32-bit integer" : "expected a 64-bit integer";
    switch (json->type()) {
      case Json::value_t::number_integer: {
        const auto number = json->get<int64_t>();
        if (number < kMin || number > kMax) return Fail(key, expected, *json);
        value = static_cast<Int>(number);
        return;
      }
      case Json::value_t::number_unsigned: {
        const auto number = json->get<uint64_t>();
        if (number > static_cast<uint64_t>(kMax)) return Fail(key, expected, *json);
        value = static_cast<Int>(number);
        return;
      }
      default:
        return Fail(key, expected, *json);
    }
  }

  void Fail(const std::string& key, const std::string& problem, const Json& found) {
    std::string shown;
    // Numbers are quoted in full; other values are named only by type, which keeps long strings
    // and whole containers out of the message.
    if (found.is_number()) {
      shown = found.dump();
    } else {
      shown = found.type_name();
    }
    Fail(key, problem + ", found " + shown);
  }

  void Fail(const std::string& key, const std::string& problem) {
    std::string path;
    auto append = [&path](const std::string& part) {
      // A dot goes before names but not before indices: the parts `items`, `[2]` and `mass` give
      // `items[2].mass`.
      if (!path.empty() && part.front() != '[') path += '.';
      path += part;
    };
    for (std::size_t i = 1; i < stack_.size(); ++i) append(stack_[i].key);
    append(key);
    // This cannot replace an earlier error: each `Fail()` follows a `Find()` that returned a
    // value, and `Find()` returns none once `error_` is set.
    error_ = "Key '" + path + "': " + problem;
  }

  std::vector<Frame> stack_;
  std::optional<std::string> error_;
  const JsonReferences* references_;
};

}  // namespace

namespace internal {

Json WriteFields(const SerializeFunction& serialize, const JsonReferences* references) {
  Json root = Json::object();
  JsonWriter writer(root, references);
  serialize(writer);
  return root;
}

std::optional<std::string> ReadFields(const Json& root, const SerializeFunction& serialize,
                                      const JsonReferences* references) {
  JsonReader reader(root, references);
  serialize(reader);
  return reader.Error();
}

bool NestedDeeperThan(const Json& root, std::size_t limit) {
  // Walked with a list, not recursion: the value's depth is what is in question.
  std::vector<std::pair<const Json*, std::size_t>> open{{&root, 1}};
  while (!open.empty()) {
    // Copies the pair, because `pop_back()` destroys the entry it came from.
    const auto [value, depth] = open.back();
    open.pop_back();
    if (!value->is_structured()) continue;
    // With a limit of 2, `[[1]]` passes, as its inner array is at level 2, but `[[[]]]` reaches
    // level 3 and returns true.
    if (depth > limit) return true;
    for (const Json& child : *value) {
      if (child.is_structured()) open.emplace_back(&child, depth + 1);
    }
  }
  return false;
}

std::optional<std::string> ParseObject(std::string_view text, Json& out) {
  try {
    Json parsed = Json::parse(text.begin(), text.end());
    // Copying or writing such a value recurses once per level and would overflow the stack.
    if (NestedDeeperThan(parsed, kMaxJsonDepth))
      return "Not usable JSON: arrays and objects are nested deeper than " +
             std::to_string(kMaxJsonDepth) + " levels";
    // Up to this point `out` is untouched. A top-level value that is not an object is still moved
    // into it before the error below is returned.
    out = std::move(parsed);
  } catch (const Json::exception& e) {
    // A syntax error, or a number beyond the float range. Drop the library's
    // "[json.exception.parse_error.101] " prefix; the position stays.
    std::string_view message = e.what();
    if (const auto end = message.find("] "); message.starts_with("[") && end != message.npos)
      message.remove_prefix(end + 2);
    return "Not valid JSON: " + std::string(message);
  }
  if (!out.is_object())
    return "Expected a JSON object at the top level, found " + std::string(out.type_name());
  return std::nullopt;
}

std::string Dump(const Json& value, bool indented) {
  // An indent of -1 selects the compact form. The replace handler matters because the default one
  // throws on invalid UTF-8.
  return value.dump(indented ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace internal
}  // namespace Engine
