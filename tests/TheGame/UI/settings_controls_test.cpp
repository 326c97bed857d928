/*
 * Checks the components that tie the sliders, toggles and dropdowns of the settings menu to the
 * game's settings and the screen. A test puts a control and its adapter on an inactive holder,
 * configures both and then activates the holder, which copies the current setting into the
 * control. From then on, changing the control writes the setting. The tests also cover unknown
 * targets, indices outside the list and values that the list doesn't contain.
 */
#include "TheGame/UI/settings_controls.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "TheGame/application_settings.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/graphics/screen.h"
#include "engine/ui/rect_transform.h"

namespace {

using Languages = Corvane::Localization::Languages;
using TheGame::ApplicationSettings;
using TheGame::UI::LanguageDropdown;
using TheGame::UI::SettingsSlider;
using TheGame::UI::SettingsToggle;

/// A headless run with the game's settings and a fresh, inactive object per control, so a
/// test can set the control up before creation runs.
class SettingsControls : public ::testing::Test {
 protected:
  void SetUp() override { runner.CreateScene(); }
  Engine::SceneObject* Holder() {
    Engine::SceneObject* holder = Engine::SceneObject::Create("Control");
    holder->AddComponent<Engine::RectTransform>();
    holder->SetActive(false);
    return holder;
  }

  Engine::HeadlessRunner runner;
  // The tests never pass this object to an adapter, yet expect the adapters to read and write this
  // very instance.
  ApplicationSettings* settings = Engine::AssetDatabase::Create<ApplicationSettings>("Settings");
};

TEST_F(SettingsControls, ASliderShowsItsVolumeOnEnableAndWritesItOnChange) {
  // Pairs each target with the getter of its setting, so one loop proves that a slider writes the
  // volume it is meant for.
  const struct {
    SettingsSlider::SliderTargetOption target;
    float (ApplicationSettings::*get)();
  } cases[] = {
      {SettingsSlider::SliderTargetOption::MasterVolume, &ApplicationSettings::MasterVolume},
      {SettingsSlider::SliderTargetOption::MusicVolume, &ApplicationSettings::MusicVolume},
      {SettingsSlider::SliderTargetOption::SFXVolume, &ApplicationSettings::SfxVolume},
      {SettingsSlider::SliderTargetOption::VoiceVolume, &ApplicationSettings::VoiceVolume}};
  for (const auto& c : cases) {
    Engine::SceneObject* holder = Holder();
    auto* slider = holder->AddComponent<Engine::Slider>();
    // Differs from the 0.55 expected after activation, so that value can only have come from the
    // setting.
    slider->SetValue(0.3f);
    auto* adapter = holder->AddComponent<SettingsSlider>();
    adapter->TargetProperty = c.target;
    adapter->Reset();
    int changes = 0;
    // Listens to all four volumes, so a write to the wrong one during activation would be counted
    // too.
    settings->OnMasterVolumeChange.AddListener([&](float, float) { ++changes; });
    settings->OnMusicVolumeChange.AddListener([&](float, float) { ++changes; });
    settings->OnSfxVolumeChange.AddListener([&](float, float) { ++changes; });
    settings->OnVoiceVolumeChange.AddListener([&](float, float) { ++changes; });
    holder->SetActive(true);
    EXPECT_FLOAT_EQ(slider->Value(), 0.55f);  // the setting's value, with no change raised
    EXPECT_EQ(changes, 0);
    slider->SetValue(0.8f);
    EXPECT_FLOAT_EQ((settings->*c.get)(), 0.8f);
    slider->SetValue(0);  // the setting keeps its floor
    EXPECT_FLOAT_EQ((settings->*c.get)(), ApplicationSettings::AudioMin);
    // The floor applies to the setting only; the slider isn't pushed back up from 0.
    EXPECT_EQ(slider->Value(), 0.0f);
    // The listeners hold a reference to `changes`, which ends with this pass of the loop. Left in
    // place, they would write to a dead variable when a later pass changes a volume.
    settings->OnMasterVolumeChange.RemoveAllListeners();
    settings->OnMusicVolumeChange.RemoveAllListeners();
    settings->OnSfxVolumeChange.RemoveAllListeners();
    settings->OnVoiceVolumeChange.RemoveAllListeners();
  }
}

TEST_F(SettingsControls, AToggleShowsItsSwitchAndWritesIt) {
  const struct {
    SettingsToggle::ToggleTargetOption target;
    bool (ApplicationSettings::*get)();
  } cases[] = {
      {SettingsToggle::ToggleTargetOption::ShowFPS, &ApplicationSettings::ShowFps},
      {SettingsToggle::ToggleTargetOption::AnimMenus, &ApplicationSettings::AnimMenus},
      {SettingsToggle::ToggleTargetOption::Postprocessing, &ApplicationSettings::PostProcessing}};
  for (const auto& c : cases) {
    Engine::SceneObject* holder = Holder();
    auto* toggle = holder->AddComponent<Engine::Toggle>();
    auto* adapter = holder->AddComponent<SettingsToggle>();
    adapter->TargetProperty = c.target;
    holder->SetActive(true);  // found at creation without a reset
    EXPECT_EQ(toggle->IsOn(), (settings->*c.get)());
    // Flipping whatever the toggle shows keeps the test independent of each switch's default.
    toggle->SetIsOn(!toggle->IsOn());
    EXPECT_EQ((settings->*c.get)(), toggle->IsOn());
  }
}

TEST_F(SettingsControls, AnUnknownTargetIsNotImplemented) {
  Engine::SceneObject* holder = Holder();
  auto* slider = holder->AddComponent<SettingsSlider>();
  // A value outside the named targets, as a cast can produce. Both writing and reading must throw
  // rather than fall back to some setting.
  slider->TargetProperty = static_cast<SettingsSlider::SliderTargetOption>(9);
  EXPECT_THROW(slider->SetValue(0.5f), Engine::NotImplementedException);
  EXPECT_THROW((void)slider->GetValue(), Engine::NotImplementedException);
  auto* toggle = holder->AddComponent<SettingsToggle>();
  toggle->TargetProperty = static_cast<SettingsToggle::ToggleTargetOption>(-1);
  EXPECT_THROW((void)toggle->GetValue(), Engine::NotImplementedException);
}

TEST_F(SettingsControls, TheLanguageDropdownListsItsItemsAndSetsTheLanguage) {
  Engine::SceneObject* holder = Holder();
  auto* dropdown = holder->AddComponent<Engine::Dropdown>();
  // An option that was there before; the count of 7 below, instead of 8, shows that activation
  // replaces the list.
  dropdown->AddOptions(std::vector<std::string>{"stale"});
  auto* adapter = holder->AddComponent<LanguageDropdown>();
  adapter->Reset();
  ASSERT_EQ(adapter->LanguagesList.size(), 7u);
  EXPECT_EQ(adapter->LanguagesList[1].Text, "ZH");
  // Set before activation so that the dropdown has to look up its index, which is 4 for this
  // language.
  settings->SetLanguage(Languages::DE);
  holder->SetActive(true);
  ASSERT_EQ(dropdown->Options().size(), 7u);
  EXPECT_EQ(dropdown->Options()[6].text, "FR");
  EXPECT_EQ(dropdown->Value(), 4);
  dropdown->SetValue(2);
  EXPECT_EQ(settings->Language(), Languages::RU);
  // Seven items make 6 the last index. The call must throw before it touches the setting, as the
  // next line confirms.
  EXPECT_THROW(adapter->SetValue(7), std::out_of_range);
  EXPECT_EQ(settings->Language(), Languages::RU);
}

TEST_F(SettingsControls, ALanguageMissingFromTheListSelectsTheFirstItem) {
  Engine::SceneObject* holder = Holder();
  auto* dropdown = holder->AddComponent<Engine::Dropdown>();
  auto* adapter = holder->AddComponent<LanguageDropdown>();
  // Leaves out the language set below, so the lookup finds nothing and falls back to index 0.
  adapter->LanguagesList = {{Languages::FR, "Français", nullptr},
                            {Languages::ES, "Español", nullptr}};
  settings->SetLanguage(Languages::ZH);
  holder->SetActive(true);
  EXPECT_EQ(adapter->GetValue(), 0);
  EXPECT_EQ(dropdown->Value(), 0);
  EXPECT_EQ(settings->Language(), Languages::ZH);  // index 0 was shown already: no change
  holder->SetActive(false);
  // The link from dropdown to setting outlasts deactivation: choosing index 1 still sets the
  // second listed language.
  dropdown->SetValue(1);
  EXPECT_EQ(settings->Language(), Languages::ES);
}

}  // namespace

namespace {

using TheGame::UI::ResolutionDropdown;

TEST_F(SettingsControls, TheResolutionDropdownListsSizesAndSwitchesOnlyToAnother) {
  const auto builtIn = ResolutionDropdown::BuiltInList();
  ASSERT_EQ(builtIn.size(), 14u);
  EXPECT_EQ(builtIn.front().Text, "800*600");
  EXPECT_EQ(builtIn[2].Width, 1280);
  EXPECT_EQ(builtIn.back().Text, "2560*1440");
  Engine::SceneObject* holder = Holder();
  auto* dropdown = holder->AddComponent<Engine::Dropdown>();
  auto* adapter = holder->AddComponent<ResolutionDropdown>();
  // Fills the list from the built-in sizes, which the options are then made from.
  adapter->Reset();
  holder->SetActive(true);
  ASSERT_EQ(dropdown->Options().size(), 14u);  // the screen's 1280x720 is in the list
  // 1280 wide is entry 2 of the list, as checked above, so the dropdown starts on the current
  // size.
  EXPECT_EQ(dropdown->Value(), 2);
  adapter->SetValue(2);  // the size it has: nothing to switch
  EXPECT_EQ(Engine::Screen::Width(), 1280);
  // Goes through the dropdown, so this also proves that its change event reaches the adapter and
  // the screen.
  dropdown->SetValue(10);
  EXPECT_EQ(Engine::Screen::Width(), 1920);
  EXPECT_EQ(Engine::Screen::Height(), 1080);
  EXPECT_THROW(adapter->SetValue(20), std::out_of_range);
}

TEST_F(SettingsControls, AScreenSizeOutsideTheListIsShownAsItsOwnEntryAndChangesNothing) {
  Engine::Screen::SetResolution(1000, 700);
  Engine::SceneObject* holder = Holder();
  auto* dropdown = holder->AddComponent<Engine::Dropdown>();
  // Old options with index 3 selected: if replacing them raised a change, the screen would be
  // switched to some listed size during activation.
  dropdown->AddOptions(std::vector<std::string>{"a", "b", "c", "d"});
  dropdown->SetValueWithoutNotify(3);
  auto* adapter = holder->AddComponent<ResolutionDropdown>();
  adapter->Reset();
  holder->SetActive(true);
  // The 14 listed sizes plus one entry for the current size, which is added last and therefore
  // selected as index 14.
  ASSERT_EQ(dropdown->Options().size(), 15u);
  EXPECT_EQ(dropdown->Options().back().text, "1000*700");
  EXPECT_EQ(dropdown->Value(), 14);
  EXPECT_EQ(Engine::Screen::Width(), 1000) << "enabling never switches the screen";
  // Choosing the added entry keeps the screen at its own size.
  dropdown->SetValue(14);
  EXPECT_EQ(Engine::Screen::Height(), 700);
}

TEST_F(SettingsControls, TheDisplaysOwnSizesReplaceTheBuiltInList) {
  // Given largest first, and `DisplayList` must keep that order: the second size is expected at
  // index 1.
  Engine::Screen::SetResolutions({{2560, 1440}, {1920, 1080}});
  const auto list = ResolutionDropdown::DisplayList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Text, "1920*1080");
}

}  // namespace
