/*
 * Checks how objects become JSON text and how such text is written back over an existing object.
 * Each sample type lists its fields once in `Serialize`, and a `FieldVisitor` goes through that
 * list for `ToJson` and `FromJsonOverwrite` alike, so keys, order and types come from one place.
 * Reading returns an empty optional on success and a message on failure, and a failed read must
 * leave the target as it was. The tests for bad input prove that by comparing the object's text
 * before and after.
 */
#include "engine/serialization/json_serializer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace {

using Engine::Field;
using Engine::FieldVisitor;
using Engine::Json;
using ::testing::HasSubstr;

// Stored as its number: `Hook` is 2 in the text, and a name there is rejected. Changing a value
// here therefore changes what existing text means.
enum class Grip : int32_t { Overhand = 0, Mixed = 1, Hook = 2 };

struct Plate {
  float weight = 20.0f;
  std::string color = "blue";

  void Serialize(FieldVisitor& v) {
    Field(v, "weight", weight);
    Field(v, "color", color);
  }
};

// Declared out of alphabetical order on purpose: the text must follow this order.
struct Barbell {
  bool loaded = true;
  int32_t reps = 5;
  float weight = 0.55f;
  std::string name = "Squat";
  Grip grip = Grip::Hook;
  Plate collar{2.5f, "red"};
  std::vector<Plate> plates{{20.0f, "blue"}, {10.0f, "green"}};

  // The order of these calls sets the order of the keys in the text. The language does not tie it
  // to the order of the members above, so the two must be kept alike by hand.
  void Serialize(FieldVisitor& v) {
    Field(v, "loaded", loaded);
    Field(v, "reps", reps);
    Field(v, "weight", weight);
    Field(v, "name", name);
    Field(v, "grip", grip);
    Field(v, "collar", collar);
    Field(v, "plates", plates);
  }
};

struct Scalars {
  int64_t big = 0;
  std::vector<int32_t> counts{1, 2};
  std::vector<std::vector<float>> grid{{1.0f}};
  std::string text;

  void Serialize(FieldVisitor& v) {
    Field(v, "big", big);
    Field(v, "counts", counts);
    Field(v, "grid", grid);
    Field(v, "text", text);
  }
};

struct Single {
  float value = 0.0f;
  void Serialize(FieldVisitor& v) { Field(v, "value", value); }
};

struct WithLinks {
  float mass = 1.0f;
  Engine::Ref<Engine::Object> spotter;
  Engine::Event<int32_t> OnLift;

  void Serialize(FieldVisitor& v) {
    Field(v, "mass", mass);
    Field(v, "spotter", spotter);
    Field(v, "OnLift", OnLift);
  }
};

// Shares its name with the engine's class, so the tests must write `Engine::JsonSerializer` to
// reach the serializer.
class JsonSerializer : public ::testing::Test {
 protected:
  // Comparing bits tells -0.0 from 0.0, which `==` calls equal.
  static uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

  static float RoundTrip(float value) {
    Single source{value};
    // Starting at -1 makes a value that was not read back show up, except when -1 itself is
    // tested.
    Single target{-1.0f};
    const auto error =
        Engine::JsonSerializer::FromJsonOverwrite(Engine::JsonSerializer::ToJson(source), target);
    EXPECT_EQ(error, std::nullopt) << error.value_or("");
    return target.value;
  }
};

TEST_F(JsonSerializer, WritesAnObjectAndOverwritesAnotherFromTheText) {
  Barbell saved;
  saved.reps = 8;
  saved.plates.push_back({1.25f, "chrome"});
  const std::string text = Engine::JsonSerializer::ToJson(saved);

  Barbell loaded;
  const std::optional<std::string> error = Engine::JsonSerializer::FromJsonOverwrite(text, loaded);

  // The part after `<<` is evaluated only when the assertion fails, and then `error` holds a
  // message to dereference.
  ASSERT_EQ(error, std::nullopt) << *error;
  EXPECT_EQ(loaded.reps, 8);
  ASSERT_EQ(loaded.plates.size(), 3u);
  EXPECT_EQ(loaded.plates[2].color, "chrome");
}

TEST_F(JsonSerializer, CompactTextFollowsDeclarationOrderWithoutWhitespace) {
  Barbell barbell;
  EXPECT_EQ(Engine::JsonSerializer::ToJson(barbell),
            R"({"loaded":true,"reps":5,"weight":0.55,"name":"Squat","grip":2,)"
            R"("collar":{"weight":2.5,"color":"red"},)"
            R"("plates":[{"weight":20.0,"color":"blue"},{"weight":10.0,"color":"green"}]})");
}

TEST_F(JsonSerializer, IndentedTextUsesFourSpacesPerLevel) {
  Barbell barbell;
  barbell.plates.resize(1);
  EXPECT_EQ(Engine::JsonSerializer::ToJson(barbell, /*indented=*/true),
            "{\n"
            "    \"loaded\": true,\n"
            "    \"reps\": 5,\n"
            "    \"weight\": 0.55,\n"
            "    \"name\": \"Squat\",\n"
            "    \"grip\": 2,\n"
            "    \"collar\": {\n"
            "        \"weight\": 2.5,\n"
            "        \"color\": \"red\"\n"
            "    },\n"
            "    \"plates\": [\n"
            "        {\n"
            "            \"weight\": 20.0,\n"
            "            \"color\": \"blue\"\n"
            "        }\n"
            "    ]\n"
            "}");
}

TEST_F(JsonSerializer, ValueTreeKeepsDeclarationOrder) {
  Barbell barbell;
  const Json value = Engine::JsonSerializer::ToJsonValue(barbell);
  std::vector<std::string> keys;
  // Keys sorted by name would start with `collar`, so this fails if the tree is ever held in a
  // sorted map.
  for (const auto& [key, _] : value.items()) keys.push_back(key);
  EXPECT_THAT(
      keys, ::testing::ElementsAre("loaded", "reps", "weight", "name", "grip", "collar", "plates"));
  EXPECT_EQ(value["grip"], 2);
}

TEST_F(JsonSerializer, RoundTripRestoresEveryKindOfField) {
  Barbell source;
  source.loaded = false;
  source.reps = -7;
  source.weight = 102.5f;
  // The quotes, the newline and the tab need escapes in JSON. The hex bytes are UTF-8 characters
  // of two and three bytes, which must come back unchanged.
  source.name = "Deadlift \"max\" \xC3\xA9\xE6\x8C\x99\n\ttab";
  source.grip = Grip::Mixed;
  source.collar = {0.5f, "black"};
  source.plates = {{25.0f, "red"}};
  Scalars scalars;
  scalars.big = std::numeric_limits<int64_t>::min();
  scalars.counts = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0};
  // Read into a target whose grid is {{1}}, this makes the first inner list shrink to nothing
  // while the outer one grows.
  scalars.grid = {{}, {1.5f, -2.0f}};
  scalars.text = "";

  for (bool indented : {false, true}) {
    SCOPED_TRACE(indented ? "indented" : "compact");
    Barbell barbell;
    ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(
                  Engine::JsonSerializer::ToJson(source, indented), barbell),
              std::nullopt);
    EXPECT_FALSE(barbell.loaded);
    EXPECT_EQ(barbell.reps, -7);
    EXPECT_EQ(barbell.weight, 102.5f);
    EXPECT_EQ(barbell.name, source.name);
    EXPECT_EQ(barbell.grip, Grip::Mixed);
    EXPECT_EQ(barbell.collar.color, "black");
    ASSERT_EQ(barbell.plates.size(), 1u);
    EXPECT_EQ(barbell.plates[0].weight, 25.0f);

    Scalars other;
    other.big = 1;
    other.text = "not empty";
    ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(
                  Engine::JsonSerializer::ToJson(scalars, indented), other),
              std::nullopt);
    EXPECT_EQ(other.big, scalars.big);
    EXPECT_EQ(other.counts, scalars.counts);
    EXPECT_EQ(other.grid, scalars.grid);
    EXPECT_EQ(other.text, "");
  }
}

TEST_F(JsonSerializer, AbsentKeysKeepTheirValuesAndUnknownKeysAreIgnored) {
  Barbell barbell;
  const auto error = Engine::JsonSerializer::FromJsonOverwrite(
      R"({"reps":8,"collar":{"color":"black","shine":true},"coach":{"name":"x"},"extra":[1]})",
      barbell);

  ASSERT_EQ(error, std::nullopt) << *error;
  // Only two fields differ from a default object. `collar` keeps its weight of 2.5 although the
  // text has a `collar` key, since nested objects are overwritten key by key as well.
  Barbell expected;
  expected.reps = 8;
  expected.collar.color = "black";
  EXPECT_EQ(Engine::JsonSerializer::ToJson(barbell), Engine::JsonSerializer::ToJson(expected));
}

TEST_F(JsonSerializer, ArrayReplacesListAndOverwritesElementsFieldByField) {
  Barbell barbell;  // plates: {20, blue}, {10, green}
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(
                R"({"plates":[{"color":"black"},{},{"weight":1.25}]})", barbell),
            std::nullopt);
  ASSERT_EQ(barbell.plates.size(), 3u);
  EXPECT_EQ(barbell.plates[0].weight, 20.0f);
  EXPECT_EQ(barbell.plates[0].color, "black");
  EXPECT_EQ(barbell.plates[1].color, "green");
  EXPECT_EQ(barbell.plates[2].weight, 1.25f);
  EXPECT_EQ(barbell.plates[2].color, "blue");  // a new element starts from its defaults

  // An empty array sets the length to zero, unlike an absent key, which keeps the list.
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(R"({"plates":[]})", barbell), std::nullopt);
  EXPECT_TRUE(barbell.plates.empty());
}

TEST_F(JsonSerializer, EnumerationsAndIntegerNumbersConvertIntoFields) {
  Barbell barbell;
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(R"({"grip":0,"weight":3})", barbell),
            std::nullopt);
  EXPECT_EQ(barbell.grip, Grip::Overhand);
  EXPECT_EQ(barbell.weight, 3.0f);

  Scalars scalars;
  // The number is 2^63 - 1, which a double cannot hold. Read by way of one, it would become 2^63
  // and no longer fit the field.
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(R"({"big":9223372036854775807})", scalars),
            std::nullopt);
  EXPECT_EQ(scalars.big, std::numeric_limits<int64_t>::max());
}

TEST_F(JsonSerializer, ReferencesAndListenersAreNeitherWrittenNorRead) {
  WithLinks links;
  links.spotter.SetHandle(Engine::Handle{3, 7});
  links.OnLift.AddListener([](int32_t) {});

  EXPECT_EQ(Engine::JsonSerializer::ToJson(links), R"({"mass":1.0})");
  // Neither 5 nor "oops" suits its field, yet no error comes back, because both keys are passed
  // over like unknown ones.
  ASSERT_EQ(
      Engine::JsonSerializer::FromJsonOverwrite(R"({"mass":2,"spotter":5,"OnLift":"oops"})", links),
      std::nullopt);
  EXPECT_EQ(links.mass, 2.0f);
  EXPECT_EQ(links.spotter.GetHandle(), (Engine::Handle{3, 7}));
  EXPECT_EQ(links.OnLift.ListenerCount(), 1u);
}

TEST_F(JsonSerializer, ReferencesByAssetNameWhenTheCallerAsksForThem) {
  Engine::Object coach("Coach");
  Engine::Object judge("Judge");
  Engine::JsonReferences byName;
  // Turns a name from the text into an object. Name and class must both match, and a null result
  // makes the read fail. The lambda captures `coach` and `judge` by reference, so they must live
  // as long as it is used.
  byName.find = [&](const std::string& name, const Engine::ObjectClass& target) -> Engine::Object* {
    for (Engine::Object* o : {&coach, &judge}) {
      if (o->Name() == name && target.IsInstance(o)) return o;
    }
    return nullptr;
  };
  WithLinks links;
  links.spotter = &coach;
  EXPECT_EQ(Engine::JsonSerializer::ToJson(links, false, &byName),
            R"({"mass":1.0,"spotter":"Coach"})");

  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(R"({"spotter":"Judge"})", links, &byName),
            std::nullopt);
  EXPECT_EQ(links.spotter.Get(), &judge);

  // `mass` has a good value and stands before `spotter`, so finding 1.0 afterwards shows that the
  // failure covers the whole text and not just its own key.
  const auto missing =
      Engine::JsonSerializer::FromJsonOverwrite(R"({"mass":5,"spotter":"Nobody"})", links, &byName);
  ASSERT_TRUE(missing.has_value());
  EXPECT_THAT(*missing, ::testing::HasSubstr("spotter"));
  EXPECT_THAT(*missing, ::testing::HasSubstr("Nobody"));
  EXPECT_EQ(links.mass, 1.0f) << "a failed lookup changes nothing";
  EXPECT_EQ(links.spotter.Get(), &judge);

  // Null clears a reference, whereas for a float it leaves the field alone.
  ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(R"({"spotter":null})", links, &byName),
            std::nullopt);
  EXPECT_FALSE(links.spotter);
}

TEST_F(JsonSerializer, FloatsRoundTripBitForBit) {
  // The fixed values are edges: both zeros, the largest and smallest magnitudes, subnormals and
  // the neighbours of 1. 16777217 is 2^24 + 1, which a float cannot hold, so that literal rounds
  // to the one before it.
  std::vector<float> values = {
      0.0f,
      -0.0f,
      3.0f,
      -1.0f,
      16777216.0f,
      16777217.0f,
      0.55f,
      0.1f,
      1e10f,
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::min(),
      -std::numeric_limits<float>::min(),
      std::numeric_limits<float>::denorm_min(),
      -std::numeric_limits<float>::denorm_min(),
      std::bit_cast<float>(uint32_t{0x007FFFFF}),  // largest subnormal
      std::bit_cast<float>(uint32_t{0x00000F00}),
      std::nextafter(1.0f, 2.0f),
      std::nextafter(1.0f, 0.0f),
  };
  std::mt19937 random(20240611u);
  // Random bit patterns spread over all exponents instead of crowding into one range, and the
  // fixed seed repeats them on each run. NaN and the infinities are left out, because they are
  // written as null and would not come back.
  while (values.size() < 20000) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isfinite(value)) values.push_back(value);
  }

  for (float value : values) {
    Single single{value};
    ASSERT_EQ(Bits(RoundTrip(value)), Bits(value))
        << "written as " << Engine::JsonSerializer::ToJson(single);
  }
}

TEST_F(JsonSerializer, FloatsAreWrittenAsShortDecimals) {
  // Each text has no more significant digits than reading the same float back requires. The
  // smallest subnormal is about 1.4e-45, yet `1e-45` is enough, as no other float lies nearer.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.55f, "0.55"},
      {0.1f, "0.1"},
      {3.0f, "3.0"},
      {-0.0f, "-0.0"},
      {102.5f, "102.5"},
      {1e10f, "1e+10"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    Single single{c.value};
    EXPECT_EQ(Engine::JsonSerializer::ToJson(single), std::string(R"({"value":)") + c.text + "}");
  }
}

TEST_F(JsonSerializer, NonFiniteFloatsAreWrittenAsNullAndReadAsNoValue) {
  // JSON cannot spell NaN or infinity, so null takes their place. Reading it keeps the target's
  // 4.5, which means that the non-finite value is lost on the way.
  for (float value :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity()}) {
    Single single{value};
    const std::string text = Engine::JsonSerializer::ToJson(single);
    EXPECT_EQ(text, R"({"value":null})");
    EXPECT_TRUE(Json::accept(text));

    Single target{4.5f};
    ASSERT_EQ(Engine::JsonSerializer::FromJsonOverwrite(text, target), std::nullopt);
    EXPECT_EQ(target.value, 4.5f);
  }
}

TEST_F(JsonSerializer, NonFiniteFloatsSurviveARolledBackOverwrite) {
  // `first` comes before `second`, whose value is of the wrong type. Undoing the read by way of
  // JSON text would not do: NaN would be saved as null, and reading null would leave the 1 in
  // place.
  struct Pair {
    float first = std::numeric_limits<float>::quiet_NaN();
    int32_t second = 0;
    void Serialize(FieldVisitor& v) {
      Field(v, "first", first);
      Field(v, "second", second);
    }
  } pair;
  EXPECT_TRUE(
      Engine::JsonSerializer::FromJsonOverwrite(R"({"first":1,"second":"x"})", pair).has_value());
  EXPECT_TRUE(std::isnan(pair.first));
}

TEST_F(JsonSerializer, BadTextOrWrongTypesChangeNothingAndNameTheKey) {
  // Each text must fail, and `message` is a piece of the expected error, often the quoted path of
  // the field. The integer limits are missed by one: 2147483648 is 2^31, just above the largest
  // int32_t. `1e3` is refused for an int although its value is whole.
  const struct {
    const char* what;
    const char* text;
    const char* message;
  } cases[] = {
      {"not JSON", R"({"reps":8,)", "Not valid JSON"},
      {"empty text", "", "Not valid JSON"},
      {"trailing garbage", R"({"reps":8} x)", "Not valid JSON"},
      {"top level array", R"([{"reps":8}])", "top level"},
      {"top level number", "8", "top level"},
      {"string into float", R"({"weight":"heavy"})", "'weight'"},
      {"bool into float", R"({"weight":true})", "'weight'"},
      {"fraction into int", R"({"reps":2.5})", "'reps'"},
      {"exponent into int", R"({"reps":1e3})", "'reps'"},
      {"int above 32 bits", R"({"reps":2147483648})", "'reps'"},
      {"int below 32 bits", R"({"reps":-2147483649})", "'reps'"},
      {"null into int", R"({"reps":null})", "'reps'"},
      {"number into bool", R"({"loaded":1})", "'loaded'"},
      {"string into bool", R"({"loaded":"true"})", "'loaded'"},
      {"number into string", R"({"name":7})", "'name'"},
      {"name into enumeration", R"({"grip":"Hook"})", "'grip'"},
      {"object into list", R"({"plates":{"weight":1}})", "'plates'"},
      {"list into object", R"({"collar":[1]})", "'collar'"},
      {"float too large", R"({"weight":1e39})", "1e39"},
      {"inside nested object", R"({"collar":{"weight":[]}})", "'collar.weight'"},
      {"inside list element", R"({"plates":[{"weight":1},{"color":5}]})", "'plates[1].color'"},
      {"element not an object", R"({"plates":[{},3]})", "'plates[1]'"},
      {"after good fields and a grown list",
       R"({"loaded":false,"reps":9,"plates":[{},{},{},{"weight":"x"}]})", "'plates[3].weight'"},
      {"after a shrunk list", R"({"plates":[{"weight":"x"}]})", "'plates[0].weight'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Barbell barbell;
    // These values differ from the defaults, so a failed read that reset the object would be
    // noticed. When the list had shrunk to one plate, the second must come back in gold and not in
    // the default blue.
    barbell.reps = 12;
    barbell.name = "Bench";
    barbell.plates[1].color = "gold";
    const std::string before = Engine::JsonSerializer::ToJson(barbell);

    const auto error = Engine::JsonSerializer::FromJsonOverwrite(c.text, barbell);

    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr(c.message));
    EXPECT_EQ(Engine::JsonSerializer::ToJson(barbell), before);
  }
}

TEST_F(JsonSerializer, WrongTypesInListsOfScalarsNameTheElement) {
  // The path gains one index per level: in [[1],[2,{}]] the object is element 1 of list 1, hence
  // `grid[1][1]`. The last number is 2^63, one more than int64_t can hold.
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {R"({"counts":[1,"two"]})", "'counts[1]'"},
      {R"({"grid":[[1],[2,{}]]})", "'grid[1][1]'"},
      {R"({"grid":[1]})", "'grid[0]'"},
      {R"({"big":9223372036854775808})", "'big'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scalars scalars;
    const std::string before = Engine::JsonSerializer::ToJson(scalars);
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(c.text, scalars);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr(c.key));
    EXPECT_EQ(Engine::JsonSerializer::ToJson(scalars), before);
  }
}

TEST_F(JsonSerializer, InvalidUtf8InAStringStillGivesValidJson) {
  Barbell barbell;
  // The byte FF never occurs in UTF-8. It is written as U+FFFD, whose bytes are EF BF BD, so the
  // text is valid JSON but no longer carries the name's original byte.
  barbell.name = "bad \xFF byte";
  const std::string text = Engine::JsonSerializer::ToJson(barbell);
  EXPECT_TRUE(Json::accept(text));
  EXPECT_THAT(text, HasSubstr("bad \xEF\xBF\xBD byte"));
}

}  // namespace
