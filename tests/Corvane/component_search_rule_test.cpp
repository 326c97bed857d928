/*
 * Checks how a search rule matches a component by its object's name, its object's tag or its own
 * class name. The fixture creates one object carrying one component, and the tests build rules
 * from a text, a condition and a search type, then evaluate them against it. Text comparison
 * ignores case, and a blank text accepts any live component. Null and destroyed components are
 * refused before that shortcut applies, while invalid enum values throw only when the text is not
 * blank.
 */
#include "Corvane/component_search_rule.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"

namespace LifterTest {
/// Namespaced, so that the class name test sees a qualified run-time class.
class PauseMenu : public Engine::Component {};
}  // namespace LifterTest

namespace {

using Condition = Corvane::ComponentSearchRule::SearchCondition;
using Type = Corvane::ComponentSearchRule::SearchType;

class ComponentSearchRule : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.CreateScene();
    // Name, tag and class name are three different texts (MainMenu, Menus, PauseMenu), so a match
    // on the full text shows which of them the rule read.
    Engine::SceneObject* object = Engine::SceneObject::Create("MainMenu");
    object->SetTag("Menus");
    menu = object->AddComponent<LifterTest::PauseMenu>();
  }

  Engine::HeadlessRunner runner;
  LifterTest::PauseMenu* menu = nullptr;
};

TEST_F(ComponentSearchRule, MatchesTheObjectNameIgnoringCase) {
  const Corvane::ComponentSearchRule rule("mainmenu", Condition::Equals, Type::ByObjectName);
  EXPECT_EQ(rule.Value, "mainmenu");
  EXPECT_EQ(rule.Condition, Condition::Equals);
  EXPECT_EQ(rule.Type, Type::ByObjectName);
  EXPECT_TRUE(rule.Evaluate(menu));
  // Equals needs the whole name: "Main" is only the start of "MainMenu".
  EXPECT_FALSE(
      Corvane::ComponentSearchRule("Main", Condition::Equals, Type::ByObjectName).Evaluate(menu));
}

struct SearchCase {
  Type type;
  Condition condition;
  const char* value;
  bool matches;
};

class ComponentSearchRuleTable : public ComponentSearchRule,
                                 public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ComponentSearchRuleTable, Evaluate) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(Corvane::ComponentSearchRule(c.value, c.condition, c.type).Evaluate(menu), c.matches)
      << "\"" << c.value << "\"";
}

// "nMe" matches across the word boundary inside "MainMenu", while "MainMenus" is one letter too
// long to be contained. Class names are compared without their namespace, so the qualified
// spelling fails. Whitespace counts as unset, including the ideographic space U+3000; taken
// literally, those texts would not equal the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentSearchRuleTable,
    ::testing::Values(SearchCase{Type::ByObjectName, Condition::StartsWith, "MAIN", true},
                      SearchCase{Type::ByObjectName, Condition::StartsWith, "Menu", false},
                      SearchCase{Type::ByObjectName, Condition::EndsWith, "menu", true},
                      SearchCase{Type::ByObjectName, Condition::EndsWith, "Main", false},
                      SearchCase{Type::ByObjectName, Condition::Contains, "nMe", true},
                      SearchCase{Type::ByObjectName, Condition::Contains, "MainMenu", true},
                      SearchCase{Type::ByObjectName, Condition::Contains, "MainMenus", false},
                      SearchCase{Type::ByObjectTag, Condition::Equals, "menus", true},
                      SearchCase{Type::ByObjectTag, Condition::Equals, "Untagged", false},
                      SearchCase{Type::ByClassName, Condition::Equals, "pausemenu", true},
                      SearchCase{Type::ByClassName, Condition::Equals, "LifterTest::PauseMenu",
                                 false},
                      SearchCase{Type::ByClassName, Condition::EndsWith, "Menu", true},
                      // An unset rule matches everything that is there.
                      SearchCase{Type::ByObjectName, Condition::Equals, "", true},
                      SearchCase{Type::ByObjectName, Condition::Equals, " \t\n", true},
                      SearchCase{Type::ByObjectName, Condition::Equals, "\u3000", true}));

// Folding only ASCII letters would leave the Cyrillic capitals different from the small letters,
// and both rules would fail.
TEST_F(ComponentSearchRule, CaseIsIgnoredBeyondAscii) {
  menu->GetSceneObject()->SetName("Меню Паузы");
  EXPECT_TRUE(Corvane::ComponentSearchRule("МЕНЮ ПАУЗЫ", Condition::Equals, Type::ByObjectName)
                  .Evaluate(menu));
  EXPECT_TRUE(Corvane::ComponentSearchRule("паузы", Condition::EndsWith, Type::ByObjectName)
                  .Evaluate(menu));
}

TEST_F(ComponentSearchRule, EmptyOrDestroyedComponentNeverMatches) {
  // A blank rule accepts any live component, so a false result below can come only from the state
  // of the component.
  const Corvane::ComponentSearchRule any("", Condition::Equals, Type::ByObjectName);
  // The cast gives the null a pointer type, because Evaluate is also called with a Ref in this
  // test.
  EXPECT_FALSE(any.Evaluate(static_cast<const Engine::Component*>(nullptr)));
  const Engine::Ref<Engine::Component> ref(menu);
  // Destroys the component at once, so the reference and the raw pointer now both denote a dead
  // component.
  Engine::DestroyImmediate(menu);
  EXPECT_FALSE(any.Evaluate(ref));
  EXPECT_FALSE(any.Evaluate(menu)) << "memory still readable until the frame ends";
}

TEST_F(ComponentSearchRule, TypeOrConditionThatIsNoMemberThrowsOutOfRange) {
  // The text must not be blank here, or the rule would match before it reads the type or the
  // condition.
  EXPECT_THROW((void)Corvane::ComponentSearchRule("Main", Condition::Equals, static_cast<Type>(3))
                   .Evaluate(menu),
               std::out_of_range);
  EXPECT_THROW(
      (void)Corvane::ComponentSearchRule("Main", static_cast<Condition>(4), Type::ByObjectName)
          .Evaluate(menu),
      std::out_of_range);
  // An unset rule never looks at them.
  EXPECT_TRUE(Corvane::ComponentSearchRule("", static_cast<Condition>(4), static_cast<Type>(3))
                  .Evaluate(menu));
}

}  // namespace
