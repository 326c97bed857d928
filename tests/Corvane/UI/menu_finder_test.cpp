/*
 * Checks how a finder component picks its menu by a search rule and passes open, close and switch
 * calls on to it. The fixture puts three menus in a headless scene and journals each opening by
 * menu name. A test then activates a button object carrying a finder and compares the menu it
 * holds, that menu's state and the journal. The rule has to be set before the button becomes
 * active, because enabling is what starts the search.
 */
#include "Corvane/UI/menu_finder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvane/application_settings_base.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"

namespace LifterTest {
/// A menu class of the game's own, found by its class name.
class ShopMenu : public Corvane::UI::MenuBase2 {};
}  // namespace LifterTest

namespace {

using Corvane::ComponentSearchRule;
using Corvane::UI::MenuBase2;
using Condition = ComponentSearchRule::SearchCondition;
using Type = ComponentSearchRule::SearchType;
using MenuStates = MenuBase2::MenuStates;

/// Three menus without animators (they open and close at once): "Settings" (inactive), a shop
/// of its own class and a "Rate Us" pop-up tagged "Popup".
class MenuFinder : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.CreateScene();
    Engine::SceneObject* object = Engine::SceneObject::Create("Settings");
    object->SetActive(false);
    settingsMenu = object->AddComponent<MenuBase2>();
    shop = Engine::SceneObject::Create("Store")->AddComponent<LifterTest::ShopMenu>();
    object = Engine::SceneObject::Create("Rate Us");
    object->SetTag("Popup");
    popup = object->AddComponent<MenuBase2>();
    // The cast gives the braced list a single element type. The listener copies the pointer, since
    // the loop variable is gone by the time a menu opens.
    for (MenuBase2* menu : {settingsMenu, static_cast<MenuBase2*>(shop), popup})
      menu->OnBeforeOpen.AddListener([this, menu] { opened.push_back(menu->Name()); });
  }

  /// A finder on an inactive object, so that its rule can be set before it is enabled.
  Corvane::UI::MenuFinder* MakeFinder(ComponentSearchRule rule, MenuBase2* preset = nullptr) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Button");
    object->SetActive(false);
    auto* finder = object->AddComponent<Corvane::UI::MenuFinder>();
    finder->FindBy = std::move(rule);
    // A null preset leaves the choice to the rule; any other value is kept as it is.
    finder->Menu = preset;
    // Activation enables the finder and runs its search, so a matching menu is already in place on
    // return.
    object->SetActive(true);
    return finder;
  }

  // Declared before the runner and so destroyed after it: a listener that fires during teardown
  // still finds a live journal.
  std::vector<std::string> opened;
  Engine::HeadlessRunner runner;
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  MenuBase2* settingsMenu = nullptr;
  LifterTest::ShopMenu* shop = nullptr;
  MenuBase2* popup = nullptr;
};

TEST_F(MenuFinder, FindsItsMenuWhenEnabledAndForwardsTheOperations) {
  // The lower-case value matches the object "Settings", so names are compared without regard to
  // case.
  Corvane::UI::MenuFinder* finder = MakeFinder({"settings", Condition::Equals, Type::ByObjectName});
  ASSERT_EQ(finder->Menu.Get(), settingsMenu) << "found although inactive";
  finder->Open();
  EXPECT_EQ(settingsMenu->CurrentState(), MenuStates::Opened);
  EXPECT_TRUE(settingsMenu->GetSceneObject()->ActiveSelf());
  finder->Close(false);
  EXPECT_EQ(settingsMenu->CurrentState(), MenuStates::Closed);
  finder->Switch();
  EXPECT_EQ(settingsMenu->CurrentState(), MenuStates::Opened);
  // The menu is open here, so this switch closes it and the next call is the third opening, after
  // Open and the first Switch.
  finder->Switch(false);
  finder->Open(false);
  finder->Close();
  EXPECT_EQ(settingsMenu->CurrentState(), MenuStates::Closed);
  EXPECT_EQ(opened, (std::vector<std::string>{"Settings", "Settings", "Settings"}));
}

// The expected value is the name of the menu's object, even when the rule looks at a tag or a
// class.
struct FindCase {
  ComponentSearchRule rule;
  const char* expected;
};

// WithParamInterface adds only GetParam; TestWithParam would bring in a second Test base beside
// the fixture's.
class MenuFinderBySearchType : public MenuFinder, public ::testing::WithParamInterface<FindCase> {};

TEST_P(MenuFinderBySearchType, FindsTheMenuTheRuleAccepts) {
  Corvane::UI::MenuFinder* finder = MakeFinder(GetParam().rule);
  ASSERT_NE(finder->Menu.Get(), nullptr);
  EXPECT_EQ(finder->Menu->Name(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuFinderBySearchType,
    ::testing::Values(FindCase{{"rate", Condition::StartsWith, Type::ByObjectName}, "Rate Us"},
                      FindCase{{"POPUP", Condition::Equals, Type::ByObjectTag}, "Rate Us"},
                      FindCase{{"ShopMenu", Condition::Equals, Type::ByClassName}, "Store"}));

TEST_F(MenuFinder, RuleThatMatchesNothingLeavesEveryOperationIdle) {
  Corvane::UI::MenuFinder* finder =
      MakeFinder({"Inventory", Condition::Equals, Type::ByObjectName});
  EXPECT_EQ(finder->Menu.Get(), nullptr);
  finder->Open();
  finder->Open(true);
  finder->Switch();
  finder->Switch(false);
  finder->Close();
  finder->Close(true);
  EXPECT_TRUE(opened.empty());
  // The journal hears only the fixture's three menus, while this static list belongs to the class
  // as a whole.
  EXPECT_TRUE(MenuBase2::OpenedMenus().empty());
}

TEST_F(MenuFinder, MenuSetInTheEditorOrFoundOnceIsNeverSearchedAgain) {
  // Rule and preset disagree, so a search would be noticed: it would replace the pop-up with the
  // shop.
  Corvane::UI::MenuFinder* preset =
      MakeFinder({"Store", Condition::Equals, Type::ByObjectName}, popup);
  EXPECT_EQ(preset->Menu.Get(), popup);

  Corvane::UI::MenuFinder* finder = MakeFinder({"Store", Condition::Equals, Type::ByObjectName});
  ASSERT_EQ(finder->Menu.Get(), shop);
  finder->SetEnabled(false);
  // The new value would match the pop-up, so keeping the shop shows that a filled field stops the
  // search on enabling.
  finder->FindBy.Value = "Rate Us";
  finder->SetEnabled(true);
  EXPECT_EQ(finder->Menu.Get(), shop);
}

}  // namespace
