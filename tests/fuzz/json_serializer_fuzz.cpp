// Any text read into an object: an error leaves the object exactly as it was; a success writes
// back text that reads into a fresh object as the same fields.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

#include "engine/core/field_visitor.h"
#include "engine/serialization/json_serializer.h"

namespace {

struct Plate {
  float kilograms = 20.0f;
  int32_t count = 2;
  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "kilograms", kilograms);
    Engine::Field(v, "count", count);
  }
};

// Every field starts non-zero or non-empty, so a failed read that cleared one would change the
// text compared in the fuzz target.
struct Everything {
  bool flag = true;
  int32_t small = -3;
  // 2^40 does not fit in 32 bits: cut down to an int32_t it would come back as 0.
  int64_t large = 1ll << 40;
  // 0.55 has no exact binary form, so the text must carry enough digits to read back as the same
  // float.
  float number = 0.55f;
  std::string text = "bar";
  Plate plate;
  std::vector<Plate> plates{Plate{}, Plate{5.0f, 4}};
  std::vector<int32_t> numbers{1, 2, 3};
  std::vector<std::string> words{"a"};
  void Serialize(Engine::FieldVisitor& v) {
    Engine::Field(v, "flag", flag);
    Engine::Field(v, "small", small);
    Engine::Field(v, "large", large);
    Engine::Field(v, "number", number);
    Engine::Field(v, "text", text);
    Engine::Field(v, "plate", plate);
    Engine::Field(v, "plates", plates);
    Engine::Field(v, "numbers", numbers);
    Engine::Field(v, "words", words);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Engine::JsonSerializer;
  Everything object;
  // The struct has no equality operator, so states are compared through the text they serialize
  // to.
  const std::string before = JsonSerializer::ToJson(object);
  const auto error = JsonSerializer::FromJsonOverwrite(fuzz::AsText(data, size), object);
  const std::string after = JsonSerializer::ToJson(object);
  if (error) {
    fuzz::Check(after == before, "a JSON error leaves the object as it was");
    return 0;
  }
  Everything copy;
  // Without the two default plates, the copy's plates can only come from the text just written.
  copy.plates.clear();
  fuzz::Check(!JsonSerializer::FromJsonOverwrite(after, copy).has_value(),
              "written text reads back");
  fuzz::Check(JsonSerializer::ToJson(copy) == after, "save then load gives the same fields");
  fuzz::Check(JsonSerializer::ToJson(object, true) != "", "indented text is written");
  return 0;
}
