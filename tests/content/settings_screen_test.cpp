// The settings screen in the booted game: opened from the start and pause screens, driven by a
// pointer, by keys alone and by a controller alone, saved once when it closes.

#include "content/settings_screen.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/UI/tooltip.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/application_settings.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "TheGame/persistent_data_storage.h"
#include "content/display_choice.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/text_file.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/screen.h"
#include "engine/serialization/save_writer.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace {

using Engine::KeyCode;
using Menu = Corvane::UI::MenuBase2;
using Status = TheGame::GameplayManager::GameplayStatus;

/// The booted game with its level scene, rendering, and the settings screen's controls.
class SettingsScreen : public ::testing::Test {
 protected:
  // The order matters: content is loaded before the startup hooks run, and the scene is registered
  // before it is loaded. Hooks are cleared first so that none registered earlier in the process
  // run as well. A failed load ends SetUp early, and GoogleTest then skips the test body but still
  // runs TearDown.
  void SetUp() override {
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
    // The callback hands over the built objects, which is how `level` gets its pointers. It
    // captures the fixture, so the scene may be built through it only while the fixture lives.
    Content::RegisterLevelScene({},
                                [this](const Content::LevelSceneObjects& built) { level = built; });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step();
    settings = TheGame::ApplicationSettings::Instance();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  // Tests the condition before each frame, so one that already holds costs no step. `done` runs
  // once more for the return value, so it must give the same answer when asked twice in a row.
  // Without success it gives up after `limit` frames and returns false.
  bool StepUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) runner.Step();
    return done();
  }
  // Waits until the button can be pressed, because a button on a screen that is still opening may
  // have no pressable point. The lambda stores the point while testing for it, so `at` holds the
  // position from the last frame checked. Press and release fall on separate frames. A timeout
  // ends only this helper, and the caller goes on.
  void Click(Engine::Button* button) {
    std::optional<Engine::Vector2> at;
    ASSERT_TRUE(StepUntil([&] { return (at = Content::PressablePoint(button)).has_value(); }));
    runner.PointerDown(*at);
    runner.Step();
    runner.PointerUp(*at);
    runner.Step();
  }
  // The frames after the tap let the press reach the selected control before the caller looks at
  // the result.
  void Key(KeyCode key, int frames = 2) {
    runner.Tap(key);
    runner.Step(frames);
  }
  [[nodiscard]] Engine::SceneObject* Selected() const {
    return Engine::EventSystem::Current()->CurrentSelectedGameObject();
  }
  // Follows the path screen, "Card", row, control. Each step is dereferenced at once, so the row
  // and the control must both exist; for example "Volume" and "Slider" give the master volume's
  // slider.
  [[nodiscard]] Engine::SceneObject* Control(const char* row, const char* name) const {
    Engine::Transform* card = level.ui.settingsScreen->GetTransform()->Find("Card");
    return card->Find(row)->Find(name)->GetSceneObject();
  }
  // The screen counts as open once the selection rests on the volume slider. Tests that go on with
  // keys depend on this starting point.
  bool OpenFromStart() {
    Click(level.ui.startSettingsButton);
    return StepUntil([&] { return Selected() == Control("Volume", "Slider"); });
  }
  /// Presses the screen's Back button; whether the screen then closed.
  bool CloseByBack() {
    // Back sits directly under the card and not in a row, so `Control` cannot find it.
    Click(level.ui.settingsScreen->GetTransform()
              ->Find("Card")
              ->Find("Back")
              ->GetSceneObject()
              ->GetComponent<Engine::Button>());
    // Waits for the screen to become inactive and not merely to start closing, so what is done on
    // closing can be checked right after.
    return StepUntil([&] { return !level.ui.settingsScreen->IsActiveAndEnabled(); });
  }
  // An empty result means that the file could not be read, which the saving test takes as proof
  // that nothing was written. Without the flush, a save still on its way could be missed.
  [[nodiscard]] std::optional<std::string> SettingsFile() const {
    Engine::SaveWriter::Flush();  // saves are written off the main thread
    std::string error;
    return Engine::ReadAllText(settings->FileFullPath(), error);
  }

  /// Drives every control with `left`, `right`, `down` and `submit`, as a keyboard or a pad.
  void DriveEveryControl(KeyCode left, KeyCode right, KeyCode down, KeyCode submit) {
    ASSERT_TRUE(OpenFromStart());
    // The array follows the order of the rows on the card. Each pass ends with `down`, and the
    // check at the top of the next pass proves that the selection landed on the following slider.
    const char* volumes[] = {"Volume", "Music", "Effects", "Voice"};
    for (std::size_t i = 0; i < 4; ++i) {
      ASSERT_EQ(Selected(), Control(volumes[i], "Slider")) << volumes[i];
      const float before = Selected()->GetComponent<Engine::Slider>()->Value();
      // Even rows go left and odd rows right: Volume and Effects are turned down, Music and Voice
      // up. Both directions are covered, and neither may move the selection off the slider.
      Key(i % 2 ? right : left);
      EXPECT_NE(Selected()->GetComponent<Engine::Slider>()->Value(), before) << volumes[i];
      Key(down);
    }
    // The sliders were checked above as widgets; these two lines check that the first and the last
    // change also reached the settings. 0.55 is the volume the game starts with.
    EXPECT_NE(settings->MasterVolume(), 0.55f);
    EXPECT_NE(settings->VoiceVolume(), 0.55f);
    // The old values are read first, so the test asks only that each switch flips, whatever state
    // it starts in.
    const bool fps = settings->ShowFps(), anim = settings->AnimMenus(),
               post = settings->PostProcessing();
    for (const char* row : {"Show FPS", "Animated menus", "Post-processing"}) {
      ASSERT_EQ(Selected(), Control(row, "Toggle")) << row;
      Key(submit);
      Key(down);
    }
    EXPECT_NE(settings->ShowFps(), fps);
    EXPECT_NE(settings->AnimMenus(), anim);
    EXPECT_NE(settings->PostProcessing(), post);
    // The `down` after the last switch must have led here.
    ASSERT_EQ(Selected(), Control("Language", "Language"));
    auto* dropdown = Selected()->GetComponent<Engine::Dropdown>();
    // Submit opens the list, `down` moves from English to the second option, and the second submit
    // picks it. Chinese is second in the list, hence ZH below.
    Key(submit);
    ASSERT_TRUE(dropdown->IsExpanded());
    Key(down);
    Key(submit);
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(settings->Language(), Corvane::Localization::Languages::ZH);
    // The selection is put back on the dropdown by hand, so the next `down` starts from a known
    // control whatever the closed list left selected.
    Engine::EventSystem::Current()->SetSelectedGameObject(dropdown->GetSceneObject());
    Key(down);
    // The two window rows exist only where the window can be resized. Elsewhere this block is
    // skipped, and `down` from Language must lead straight to Reset Progress.
    if (Content::HasResizableWindow()) {
      ASSERT_EQ(Selected()->Name(), "Resolution");
      auto* sizes = Selected()->GetComponent<Engine::Dropdown>();
      Key(submit);
      ASSERT_TRUE(sizes->IsExpanded());
      Key(down);
      Key(submit);
      EXPECT_EQ(Engine::Screen::Width(), 1280) << "the next size in the list";
      // The height is what proves the change: the frame starts as 1280 by 720, so the width is the
      // same before and after.
      EXPECT_EQ(Engine::Screen::Height(), 800);
      Engine::EventSystem::Current()->SetSelectedGameObject(sizes->GetSceneObject());
      Key(down);
      ASSERT_EQ(Selected(), Control("Full screen", "Toggle"));
      Key(submit);
      EXPECT_TRUE(Engine::Screen::FullScreen());
      Key(down);
    }
    EXPECT_EQ(Selected()->Name(), "Reset Progress");
    // Reset Progress and Back are neighbours sideways, so `right` and not `down` leads to Back.
    Key(right);
    ASSERT_EQ(Selected()->Name(), "Back");
    Key(submit);
    EXPECT_TRUE(StepUntil([&] { return !level.ui.settingsScreen->IsActiveAndEnabled(); }));
    EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart)
        << "presses on the screen do not start the walk";
  }

  // Rendering is on because one test compares pixels of the last frame. The runner is the first
  // member, so it exists before SetUp runs and is destroyed after the other members.
  Engine::HeadlessRunner runner{{.render = true}};
  // Filled by the callback in SetUp, and of no use before the scene has been loaded.
  Content::LevelSceneObjects level;
  // Not owned: the shared instance, fetched once the scene has run a frame.
  TheGame::ApplicationSettings* settings = nullptr;
};

TEST_F(SettingsScreen, AChangeIsSavedOnceWhenTheScreenClosesAndTheNextLaunchStartsWithIt) {
  // The file already exists after booting, so there is a baseline to compare with.
  const std::optional<std::string> first = SettingsFile();
  ASSERT_TRUE(first);
  ASSERT_TRUE(OpenFromStart());
  // The volume slider is selected on opening, so a single key press is enough to change a setting.
  Key(KeyCode::LeftArrow);
  const float volume = settings->MasterVolume();
  EXPECT_LT(volume, 0.55f);
  EXPECT_EQ(SettingsFile(), first) << "nothing is written while the screen is open";
  ASSERT_TRUE(CloseByBack());
  const std::optional<std::string> saved = SettingsFile();
  ASSERT_TRUE(saved);
  EXPECT_NE(saved, first);
  // Opened and closed again without a change: the file is not written.
  ASSERT_TRUE(std::filesystem::remove(settings->FileFullPath()));
  // The file was removed first, so a write of any content would bring it back. Comparing contents
  // could not tell an identical rewrite from no write.
  ASSERT_TRUE(OpenFromStart());
  ASSERT_TRUE(CloseByBack());
  EXPECT_FALSE(SettingsFile());
  // The next launch reads what was saved.
  std::string error;
  // The saved text is put back, since the step before deleted the file.
  ASSERT_TRUE(Engine::WriteAllText(settings->FileFullPath(), *saved, error)) << error;
  // A separate object stands for the next launch. The shared instance still holds the changed
  // volume in memory, while this one can only get it from the file.
  TheGame::ApplicationSettings next;
  next.SetName("Next");
  EXPECT_TRUE(next.LoadFromFile());
  EXPECT_FLOAT_EQ(next.MasterVolume(), volume);
}

TEST_F(SettingsScreen, EveryControlIsReachedAndChangedByKeysAlone) {
  DriveEveryControl(KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::DownArrow, KeyCode::Return);
}

TEST_F(SettingsScreen, EveryControlIsReachedAndChangedByAControllerAlone) {
  // The screen is opened and closed once beforehand, so this run also checks that a second opening
  // selects the volume slider again.
  ASSERT_TRUE(OpenFromStart());
  ASSERT_TRUE(CloseByBack());
  // In the order of the parameters, the buttons stand for left, right, down and submit.
  DriveEveryControl(KeyCode::JoystickButton13, KeyCode::JoystickButton14, KeyCode::JoystickButton12,
                    KeyCode::JoystickButton0);
}

TEST_F(SettingsScreen, OpensFromThePauseScreenToo) {
  Click(level.ui.pauseButton);
  ASSERT_TRUE(level.gameplay->IsGameplayPaused());
  Click(level.ui.pauseSettingsButton);
  // Waits for the opening to finish, not just for the screen to become active.
  EXPECT_TRUE(StepUntil(
      [&] { return level.ui.settingsScreen->CurrentState() == Menu::MenuStates::Opened; }));
}

TEST_F(SettingsScreen, TheThreeSwitchesAct) {
  // The counter is a sibling of the settings screen and not a child, so it can show while that
  // screen is closed.
  Engine::Transform* fps = level.ui.settingsScreen->GetTransform()->Parent()->Find("FPS");
  ASSERT_NE(fps, nullptr);
  EXPECT_FALSE(fps->GetSceneObject()->ActiveSelf()) << "the game ships with the counter off";
  // No frame is stepped between the setter and the check: the switch must act within the call.
  settings->SetShowFps(true);
  EXPECT_TRUE(fps->GetSceneObject()->ActiveSelf());
  // Forty frames give the counter time to measure. It reads 60 because the runner's frames count
  // as sixtieths of a second.
  runner.Step(40);
  EXPECT_EQ(fps->GetSceneObject()->GetComponent<Engine::Text>()->GetText(), "60 FPS");
  settings->SetShowFps(false);
  EXPECT_FALSE(fps->GetSceneObject()->ActiveSelf());

  // With menu animations off, Open must reach its final state within the call, and Close gets a
  // single frame.
  settings->SetAnimMenus(false);
  level.ui.settingsScreen->Open();
  EXPECT_EQ(level.ui.settingsScreen->CurrentState(), Menu::MenuStates::Opened);
  level.ui.settingsScreen->Close();
  runner.Step();
  EXPECT_FALSE(level.ui.settingsScreen->IsActiveAndEnabled()) << "closed within a frame";

  // The pixels are copied because the frame after this one is read through the same accessor, and
  // both are needed for the comparison. The length assumes a frame of 1280 by 720.
  const std::vector<uint32_t> graded(Engine::Graphics::LastFrame().Pixels(),
                                     Engine::Graphics::LastFrame().Pixels() + 1280 * 720);
  // The camera's flag changes at once, but the picture changes only with the next rendered frame,
  // hence the step before the pixels are read again.
  settings->SetPostProcessing(false);
  EXPECT_FALSE(Engine::Camera::Main()->PostProcessing());
  runner.Step();
  const uint32_t* plain = Engine::Graphics::LastFrame().Pixels();
  EXPECT_NE(graded[0], plain[0]) << "the corner is no longer darkened";
}

TEST_F(SettingsScreen, ListsEachLanguageInItsOwnNameAndScript) {
  ASSERT_TRUE(OpenFromStart());
  auto* dropdown = Control("Language", "Language")->GetComponent<Engine::Dropdown>();
  std::vector<std::string> names;
  for (const auto& option : dropdown->Options()) names.push_back(option.text);
  // The comparison covers the order too, on which `DriveEveryControl` relies when it picks the
  // second entry.
  EXPECT_EQ(names, (std::vector<std::string>{"English", "中文", "Русский", "Español", "Deutsch",
                                             "Português", "Français"}));
}

TEST_F(SettingsScreen, ResetProgressAsksFirst) {
  auto* progress = TheGame::PersistentDataStorage::Instance();
  // Any level other than 0 would do: the reset has to make a visible difference.
  progress->SetCurrentLevel(3);
  ASSERT_TRUE(OpenFromStart());
  Engine::Transform* card = level.ui.settingsScreen->GetTransform()->Find("Card");
  Click(card->Find("Reset Progress")->GetSceneObject()->GetComponent<Engine::Button>());
  // The question is a sibling of the card and has a "Card" of its own. `ask` is that inner one,
  // and `card` remains the settings card.
  Engine::Transform* confirm = level.ui.settingsScreen->GetTransform()->Find("Reset Confirm");
  Engine::Transform* ask = confirm->Find("Card");
  Click(ask->Find("No")->GetSceneObject()->GetComponent<Engine::Button>());
  EXPECT_EQ(progress->CurrentLevel(), 3);
  // The question must be gone before it is asked for again, or the next clicks could meet the one
  // that is still closing.
  ASSERT_TRUE(StepUntil([&] { return !confirm->GetSceneObject()->ActiveInHierarchy(); }));
  Click(card->Find("Reset Progress")->GetSceneObject()->GetComponent<Engine::Button>());
  Click(ask->Find("Yes")->GetSceneObject()->GetComponent<Engine::Button>());
  // The instance is fetched again, so the check holds whether the reset clears the object or
  // replaces it.
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance()->CurrentLevel(), 0);
}

}  // namespace

namespace {

TEST_F(SettingsScreen, OnlyADesktopChoosesTheWindowSize) {
  Engine::Transform* card = level.ui.settingsScreen->GetTransform()->Find("Card");
  EXPECT_NE(card->Find("Resolution"), nullptr);
  EXPECT_NE(card->Find("Full screen"), nullptr);
  // The platform is shared by the whole process. It is changed only while the second screen is
  // built and restored before the checks on that screen.
  const Engine::RuntimePlatform was = Engine::Application::Platform();
  Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
  // Built beside the first screen under the same parent, so the one in `level` keeps its desktop
  // rows.
  const Content::SettingsScreen phone =
      Content::BuildSettingsScreen(level.ui.settingsScreen->GetTransform()->Parent());
  Engine::Application::SetPlatform(was);
  Engine::Transform* phoneCard = phone.menu->GetTransform()->Find("Card");
  EXPECT_EQ(phoneCard->Find("Resolution"), nullptr);
  EXPECT_EQ(phoneCard->Find("Full screen"), nullptr);
  // A row that both platforms have shows that the phone's card was filled, and that the two
  // missing rows were left out on purpose.
  EXPECT_NE(phoneCard->Find("Language"), nullptr);
}

TEST_F(SettingsScreen, TheWindowsSizeIsSavedWhenTheScreenCloses) {
  ASSERT_TRUE(OpenFromStart());
  // The size is requested from the screen directly and not through the dropdown, so what must be
  // saved is the window's size at closing, however it came about.
  Engine::Screen::RequestResolution(1600, 900, false);
  ASSERT_TRUE(CloseByBack());
  const auto saved = Content::LoadDisplayChoice();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 1600);
  EXPECT_EQ(saved->height, 900);
}

}  // namespace

namespace {

/// The middle of a control on the screen, in pixels.
Engine::Vector2 Middle(Engine::SceneObject* control) {
  // These pixels count upward from the bottom of the screen, so a larger y lies higher.
  return Engine::RectTransform::Of(control->GetTransform())->ScreenRect().Center();
}

TEST_F(SettingsScreen, TheMouseRestingOnAControlShowsWhatItDoesAndATouchNever) {
  ASSERT_TRUE(OpenFromStart());
  // The `true` includes inactive objects. The tooltip is hidden until it is needed, and the search
  // would otherwise pass it by.
  Corvane::UI::Tooltip* tooltip =
      level.ui.settingsScreen->GetComponentInChildren<Corvane::UI::Tooltip>(true);
  ASSERT_NE(tooltip, nullptr);
  int shows = 0;
  // Counting the shows catches a tooltip that appears and goes again between two checks, which
  // looking at its active state would miss.
  tooltip->OnShow.AddListener([&] { ++shows; });
  auto* text = tooltip->TooltipText.Get();
  const Engine::Vector2 fps = Middle(Control("Show FPS", "Toggle"));
  runner.PointerMove(fps);
  // Forty frames are about two thirds of a second.
  runner.Step(40);  // past the delay
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(text->GetText(), "Shows the frames per second in the corner.");
  // Kept whole on the screen, above the pointer.
  const Engine::LayoutRect box = Engine::RectTransform::Of(tooltip->GetTransform())->ScreenRect();
  EXPECT_GE(box.x, 0);
  // Half a pixel of slack allows for rounding in the layout.
  EXPECT_LE(box.x + box.width, static_cast<float>(Engine::Screen::Width()) + 0.5f);
  EXPECT_GT(box.y, fps.y);
  runner.PointerMove(Middle(Control("Volume", "Slider")));
  runner.Step(40);
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(text->GetText(), "How loud the whole game is.");
  // The corner lies off the controls. Hiding has no delay to wait out, so two frames are enough.
  runner.PointerMove({2, 2});
  runner.Step(2);
  EXPECT_FALSE(tooltip->GetSceneObject()->ActiveSelf());

  // A finger held on a control as long: no tooltip.
  const Engine::Vector2 music = Middle(Control("Music", "Slider"));
  // The finger rests for 60 frames where 40 were enough for the mouse, so a tooltip would have had
  // time to appear. The count must stay at 2 after the release as well.
  runner.Touch(0, music, Engine::TouchPhase::Began);
  runner.Step(60);
  runner.Touch(0, music, Engine::TouchPhase::Ended);
  runner.Step(2);
  EXPECT_EQ(shows, 2);
  EXPECT_FALSE(tooltip->GetSceneObject()->ActiveSelf());
}

TEST_F(SettingsScreen, VolumesShowTheirPercentAndSwitchesTheirStateInColour) {
  ASSERT_TRUE(OpenFromStart());
  auto* volume = Control("Volume", "Slider")->GetComponent<Engine::Slider>();
  Engine::Transform* row = Control("Volume", "Slider")->GetTransform()->Parent();
  Engine::Text* percent = row->Find("Percent")->GetSceneObject()->GetComponent<Engine::Text>();
  EXPECT_EQ(percent->GetText(), "55");
  // The label must follow within the call, as no frame is stepped here. The value is a fraction
  // and the label a whole percentage: 0.8 reads "80".
  volume->SetValue(0.8f);
  EXPECT_EQ(percent->GetText(), "80");
  EXPECT_EQ(row->Find("Sign")->GetSceneObject()->GetComponent<Engine::Text>()->GetText(), "%");

  auto* toggle = Control("Show FPS", "Toggle")->GetComponent<Engine::Toggle>();
  auto* face = Control("Show FPS", "Toggle")->GetComponent<Engine::Image>();
  // `on` is the colour before the flip and `off` the colour after it, whichever states those are.
  // The counter starts switched off, so after the flip `IsOn()` is true and the check for green
  // reads `off.g`.
  const Engine::Color on = face->GetColor();
  toggle->SetIsOn(!toggle->IsOn());
  const Engine::Color off = face->GetColor();
  EXPECT_NE(on, off);
  EXPECT_GT(toggle->IsOn() ? off.g : on.g, 0.9f);  // green while on
  // Flipping back must give exactly the first colour.
  toggle->SetIsOn(!toggle->IsOn());
  EXPECT_EQ(face->GetColor(), on);
}

TEST_F(SettingsScreen, TheCreditsRollByThemselvesFromTheVersionOnEachOpening) {
  // Set after the scene was built, so the credits pass only if they take the version later than
  // that.
  Engine::Application::SetVersion("9.8.7");
  ASSERT_TRUE(OpenFromStart());
  Engine::Transform* card = level.ui.settingsScreen->GetTransform()->Find("Card");
  auto* bar = card->Find("Credits Bar")->GetSceneObject()->GetComponent<Engine::Scrollbar>();
  Engine::Transform* credits = card->Find("Credits");
  EXPECT_EQ(bar->Value(), 0);
  // A line's visibility is the alpha of its text colour, where 0 is hidden.
  const auto seen = [&](const char* line) {
    return credits->Find(line)->GetSceneObject()->GetComponent<Engine::Text>()->GetColor().a;
  };
  EXPECT_GT(seen("credits.1"), 0.7f);
  EXPECT_EQ(seen("credits.4"), 0);
  EXPECT_EQ(credits->Find("Version")->GetSceneObject()->GetComponent<Engine::Text>()->GetText(),
            "ver. 9.8.7");
  // Halfway between two lines, both show in part, and only inside their window.
  runner.Step(60 * 5);
  const Engine::LayoutRect window = Engine::RectTransform::Of(credits)->ScreenRect();
  const int height = Engine::Screen::Height();
  // The layout counts y upward from the bottom and the pixel box downward from the top, so top and
  // bottom swap. With a height of 720, a window from y 100 to 300 becomes rows 420 to 620.
  const Engine::PixelBox inside{
      Engine::PixelEdge(window.x), Engine::PixelEdge(static_cast<float>(height) - window.Max().y),
      Engine::PixelEdge(window.Max().x), Engine::PixelEdge(static_cast<float>(height) - window.y)};
  int shown = 0;
  // Walks all children of the credits, the version line included, so any other line left visible
  // would raise the count above two.
  for (int i = 0; i < credits->ChildCount(); ++i) {
    Engine::SceneObject* line = credits->GetChild(i)->GetSceneObject();
    if (line->GetComponent<Engine::Text>()->GetColor().a <= 0) continue;
    ++shown;
    Engine::PixelBox box;
    ASSERT_TRUE(Engine::RectClip::ClipOf(*line, height, box)) << line->Name();
    // The box must match on all four edges: a line clipped to something larger would spill out of
    // the window.
    EXPECT_EQ(std::tie(box.x0, box.y0, box.x1, box.y1),
              std::tie(inside.x0, inside.y0, inside.x1, inside.y1));
  }
  EXPECT_EQ(shown, 2);
  runner.Step(60 * 7);  // the rest of the delay and four lines of two and a half seconds
  // Five and seven seconds have passed since the opening, and the bar must have come to rest
  // exactly at its end.
  EXPECT_EQ(bar->Value(), 1);
  EXPECT_EQ(seen("credits.1"), 0);
  EXPECT_GT(seen("credits.4"), 0.7f);
  ASSERT_TRUE(CloseByBack());
  ASSERT_TRUE(OpenFromStart());
  EXPECT_EQ(bar->Value(), 0);  // each opening starts from the top
}

}  // namespace
