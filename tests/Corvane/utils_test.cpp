/*
 * Exercises the object search, the URL hand-off and the text conversion of `Corvane::Utils`
 * against a real headless engine run. The fixture gives each test its own runner and one scene,
 * which the search tests fill with components in different states before comparing the result
 * lists. The URL test installs a small shell script as the platform handler and reads back what it
 * received. The `AsString` tests go from engine objects through numbers and strings to types that
 * only have a stream operator, or none.
 */
#include "Corvane/utils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace {

using Engine::SceneObject;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Empty types that tell search results apart: a search for `Menu` must also return `SubMenu`
// instances, while `Other` must stay out.
class Menu : public Engine::Component {};
class SubMenu : public Menu {};
class Other : public Engine::Component {};

/// An interface some components implement, like `IMenuMethods`.
class IOpenable {
 public:
  virtual ~IOpenable() = default;
  virtual void Open() = 0;
};
// Reachable both as a component and through `IOpenable`, which itself has no link to the engine's
// object classes.
class Door : public Engine::Component, public IOpenable {
 public:
  void Open() override {}
};

/// An engine object outside any scene, like a data asset.
class Tuning : public Engine::Object {
 public:
  Tuning() : Object("Tuning") {}
};

// Has no stream operator, so its text must come from the integer. `Hook` is 2 rather than 1, so
// the result can't be mistaken for its position in the list.
enum class Grip : int32_t { Overhand = 0, Hook = 2 };
enum class Stance : int32_t { Narrow = 0, Wide = 1 };
// Separates `Stance` from `Grip`: both are scoped enums over `int32_t`, and only this operator
// makes one of them print a word.
std::ostream& operator<<(std::ostream& out, Stance stance) {
  return out << (stance == Stance::Wide ? "Wide" : "Narrow");
}
struct Weight {
  float kg = 0;
};
std::ostream& operator<<(std::ostream& out, const Weight& w) { return out << w.kg << " kg"; }

// Compares as base pointers, so components, scene objects and assets can all be looked up in one
// list.
bool Has(const std::vector<Engine::Object*>& list, const Engine::Object* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class Utils : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  // Must stay declared after `runner`: members are initialised in declaration order, and this
  // initialiser calls into the runner.
  Engine::Scene* scene = runner.CreateScene();
};

// ---- FindObjectsOfTypeAtSceneAll

// The plain use: every loaded menu, whatever its state.
TEST_F(Utils, FindsEveryLoadedObjectOfAClass) {
  auto* open = scene->CreateObject("Open")->AddComponent<Menu>();
  SceneObject* closedObject = scene->CreateObject("Closed");
  auto* closed = closedObject->AddComponent<Menu>();
  // Switches off the whole object, whereas the next case switches off just the component. Neither
  // may hide a menu from the search.
  closedObject->SetActive(false);
  auto* disabled = scene->CreateObject("Disabled")->AddComponent<Menu>();
  disabled->SetEnabled(false);
  scene->CreateObject("Unrelated")->AddComponent<Other>();

  EXPECT_THAT(Corvane::Utils::FindObjectsOfTypeAtSceneAll<Menu>(),
              UnorderedElementsAre(open, closed, disabled));
}

TEST_F(Utils, FindsObjectsUnderInactiveParentsAndInTemplateTrees) {
  SceneObject* parent = scene->CreateObject("Parent");
  parent->SetActive(false);
  // This object is never deactivated itself; it is inactive only through its parent.
  auto* nested = SceneObject::Create("Nested", parent->GetTransform())->AddComponent<Menu>();
  // A detached root belongs to no scene, yet the component on it and the one on its child must
  // both be found.
  auto templ = SceneObject::CreateDetached("Template");
  auto* inTemplate = templ->AddComponent<Menu>();
  auto* deepInTemplate =
      SceneObject::Create("Deep", templ->GetTransform())->AddComponent<SubMenu>();

  EXPECT_THAT(Corvane::Utils::FindObjectsOfTypeAtSceneAll<Menu>(),
              UnorderedElementsAre(nested, inTemplate, deepInTemplate));
  // The narrower class drops `nested` and `inTemplate`, which are plain `Menu` components.
  EXPECT_THAT(Corvane::Utils::FindObjectsOfTypeAtSceneAll<SubMenu>(), ElementsAre(deepInTemplate));
}

TEST_F(Utils, RuntimeClassFindsDerivedClassesAndNonSceneObjects) {
  auto* menu = scene->CreateObject("Menu")->AddComponent<Menu>();
  auto* sub = scene->CreateObject("Sub")->AddComponent<SubMenu>();
  // Built directly on the stack, without a scene or a scene object, and still expected in the
  // searches below.
  Tuning tuning;

  const std::vector<Engine::Object*> menus =
      Corvane::Utils::FindObjectsOfTypeAtSceneAll(Engine::ObjectClass::Of<Menu>());
  EXPECT_THAT(menus, UnorderedElementsAre(static_cast<Engine::Object*>(menu),
                                          static_cast<Engine::Object*>(sub)));

  const auto assets =
      Corvane::Utils::FindObjectsOfTypeAtSceneAll(Engine::ObjectClass::Of<Tuning>());
  EXPECT_THAT(assets, ElementsAre(&tuning));

  // Searching for the root class also returns objects the test didn't make by name, such as
  // transforms, so membership is checked instead of an exact list.
  const auto everything =
      Corvane::Utils::FindObjectsOfTypeAtSceneAll(Engine::ObjectClass::Of<Engine::Object>());
  EXPECT_TRUE(Has(everything, menu));
  EXPECT_TRUE(Has(everything, menu->GetSceneObject()));
  EXPECT_TRUE(Has(everything, menu->GetTransform()));
  EXPECT_TRUE(Has(everything, &tuning));

  // A default-made class matches nothing; it must not act as a wildcard.
  EXPECT_THAT(Corvane::Utils::FindObjectsOfTypeAtSceneAll(Engine::ObjectClass{}), IsEmpty());
}

TEST_F(Utils, TypedFormFindsInterfaces) {
  auto* door = scene->CreateObject("Door")->AddComponent<Door>();
  scene->CreateObject("Menu")->AddComponent<Menu>();
  const std::vector<IOpenable*> found = Corvane::Utils::FindObjectsOfTypeAtSceneAll<IOpenable>();
  // With two bases, the `IOpenable` part of a `Door` can lie at another address than the component
  // part. The cast applies that adjustment before the pointers are compared.
  EXPECT_THAT(found, ElementsAre(static_cast<IOpenable*>(door)));
}

TEST_F(Utils, DestroyedObjectsAreNotFound) {
  SceneObject* object = scene->CreateObject("Gone");
  object->AddComponent<Menu>();
  Engine::DestroyImmediate(object);
  // Checked before any frame has run, so the component must be gone as soon as the destroy call
  // returns.
  EXPECT_THAT(Corvane::Utils::FindObjectsOfTypeAtSceneAll<Menu>(), IsEmpty());
  // Runs one more frame with the object already gone, to show that the loop still completes.
  runner.Step(1);
}

// ---- OpenURL

TEST_F(Utils, OpenURLHandsTheUrlToThePlatformHandler) {
  const std::filesystem::path folder = runner.DataFolder();
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path handler = folder / "open-url";
  const std::filesystem::path received = folder / "received.txt";
  {
    // The inner scope closes the file before it is run. Otherwise the text could still sit in the
    // stream's buffer, and Linux refuses to execute a file that is open for writing.
    std::ofstream script(handler);
    // `printf '%s'` writes the first argument without adding a newline, so the received file can
    // be compared with the URL character for character.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << received.string() << "'\n";
  }
  ASSERT_EQ(chmod(handler.c_str(), 0755), 0);
  Engine::Application::SetUrlHandler(handler.string());

  // The ampersand, `$(two)`, the space and the single quotes would each be split, expanded or
  // stripped if the URL passed through a shell command line.
  const std::string url = "https://example.com/lifter?a=1&b=$(two) 'three'";
  Corvane::Utils::OpenURL(url);
  // The result file is complete only once the handler has finished, so the wait has to come before
  // the read.
  Engine::Application::WaitForUrlHandlers();

  std::ifstream in(received);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), url);  // one argument, no shell in between
}

// ---- AsString

TEST_F(Utils, AsStringUsesAnEngineObjectsOwnText) {
  SceneObject* object = scene->CreateObject("Barbell");
  auto* menu = object->AddComponent<Menu>();
  EXPECT_EQ(Corvane::Utils::AsString(*object), object->ToString());
  EXPECT_EQ(Corvane::Utils::AsString(object), object->ToString());
  EXPECT_EQ(Corvane::Utils::AsString(menu), menu->ToString());
  EXPECT_THAT(Corvane::Utils::AsString(*menu), ::testing::HasSubstr("Barbell"));
  EXPECT_EQ(Corvane::Utils::AsString(Engine::Ref<Menu>(menu)), menu->ToString());

  // A typed null pointer, so that the call picks the same form as for a real `Menu*`. Both it and
  // an empty `Ref` give empty text.
  Menu* none = nullptr;
  EXPECT_EQ(Corvane::Utils::AsString(none), "");
  EXPECT_EQ(Corvane::Utils::AsString(Engine::Ref<Menu>()), "");
}

TEST_F(Utils, AsStringOfNumbersBooleansAndCharacters) {
  EXPECT_EQ(Corvane::Utils::AsString(42), "42");
  EXPECT_EQ(Corvane::Utils::AsString(int32_t{-7}), "-7");
  // The largest 64-bit unsigned value, 2^64 - 1; going through a signed integer or a `double`
  // would change its digits.
  EXPECT_EQ(Corvane::Utils::AsString(uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(Corvane::Utils::AsString(0.5f), "0.5");
  // Widened to `double`, 0.1f is about 0.10000000149, so the short text requires formatting at the
  // precision of the argument's own type.
  EXPECT_EQ(Corvane::Utils::AsString(0.1f), "0.1");
  EXPECT_EQ(Corvane::Utils::AsString(0.1), "0.1");
  EXPECT_EQ(Corvane::Utils::AsString(100.0f), "100");
  EXPECT_EQ(Corvane::Utils::AsString(-2.25), "-2.25");
  EXPECT_EQ(Corvane::Utils::AsString(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(Corvane::Utils::AsString(true), "true");
  EXPECT_EQ(Corvane::Utils::AsString(false), "false");
  // A character stays a character instead of becoming its code, 120.
  EXPECT_EQ(Corvane::Utils::AsString('x'), "x");
}

TEST_F(Utils, AsStringKeepsStringsAsTheyAre) {
  EXPECT_EQ(Corvane::Utils::AsString(std::string("Squat")), "Squat");
  EXPECT_EQ(Corvane::Utils::AsString("Deadlift"), "Deadlift");
  EXPECT_EQ(Corvane::Utils::AsString(std::string_view("Clean")), "Clean");
  // Non-ASCII text must come through unchanged, without any conversion of its bytes.
  const char* text = "Жим";
  EXPECT_EQ(Corvane::Utils::AsString(text), "Жим");
  const char* none = nullptr;
  EXPECT_EQ(Corvane::Utils::AsString(none), "");
}

TEST_F(Utils, AsStringStreamsAnythingElse) {
  EXPECT_EQ(Corvane::Utils::AsString(Weight{2.5f}), "2.5 kg");
  EXPECT_EQ(Corvane::Utils::AsString(Stance::Wide), "Wide");
  EXPECT_EQ(Corvane::Utils::AsString(Grip::Hook), "2");  // no operator<<: the integer value
}

}  // namespace
