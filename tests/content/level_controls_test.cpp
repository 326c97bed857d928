/*
 * Plays the level with keyboard, controller and touch in turn, and checks that each alone can
 * start, pause, win and move between screens. A table of devices hides their differences behind
 * callbacks, and the fixture's helpers choose between back, navigate and press by whether a
 * callback is set, so a test body can serve each device. The fixture runs the start-up hooks,
 * registers a build callback and loads the scene. Each later load overwrites the level and raises
 * the count, so pointers taken from it before a load belong to the earlier scene.
 */
#include "content/level_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Corvane/Inputs/action_map_handler_base.h"
#include "Corvane/Inputs/asset_action_map_handler.h"
#include "Corvane/Inputs/input_handlers_group.h"
#include "Corvane/UI/menu_base2.h"
#include "Corvane/application_settings_base.h"
#include "TheGame/UI/characters_view.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "content/level_ui.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/transform.h"
#include "engine/input/input_events.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_snap.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace {

using Content::LevelUi;
using Corvane::InputType;
using Engine::KeyCode;
using Status = TheGame::GameplayManager::GameplayStatus;

/// How one kind of device plays: its lift, its pause/back, its submit on a screen's selected
/// button, or (touch) a tap on a control.
struct Device {
  const char* name;
  InputType type;
  // Does nothing for the keyboard and touch; the controller has to announce itself before its
  // buttons are used.
  std::function<void(Engine::HeadlessRunner&)> connect;
  // One press and release, which takes two steps in each row of the table.
  std::function<void(Engine::HeadlessRunner&)> lift;
  // Null for touch, where the helpers tap an on-screen button instead.
  std::function<void(Engine::HeadlessRunner&)> back;
  /// Presses `button` the device's way: a touch on it, or a submit of the selected control.
  std::function<void(Engine::HeadlessRunner&, const Engine::Button*)> press;
  const char* prompt;
  /// Moves the selection one step (right, left, up, down as x, y); none for touch.
  std::function<void(Engine::HeadlessRunner&, Engine::Vector2)> navigate;
};

// GoogleTest finds this function by argument-dependent lookup and prints the name, not the raw
// bytes, when a case fails.
void PrintTo(const Device& device, std::ostream* out) { *out << device.name; }

// Down and up get a step each, so one frame sees the key held and a later one sees it released.
void PressKey(Engine::HeadlessRunner& runner, KeyCode key) {
  runner.Press(key);
  runner.Step();
  runner.Release(key);
  runner.Step();
}

void PadButton(Engine::HeadlessRunner& runner, Engine::GamepadButton button) {
  // The id 9 must match the one the controller row connects with.
  Engine::InputEvents::ControllerButton(9, static_cast<int>(button), true);
  runner.Step();
  Engine::InputEvents::ControllerButton(9, static_cast<int>(button), false);
  runner.Step();
}

void TouchAt(Engine::HeadlessRunner& runner, Engine::Vector2 at) {
  runner.Touch(3, at, Engine::TouchPhase::Began);
  runner.Step();
  runner.Touch(3, at, Engine::TouchPhase::Ended);
  runner.Step();
}

// The keyboard has to stay the first row, because the hints test takes kDevices[0] for it.
const Device kDevices[] = {
    {"Keyboard", InputType::MouseAndKeyboard, [](auto&) {},
     [](auto& r) { PressKey(r, KeyCode::Space); }, [](auto& r) { PressKey(r, KeyCode::Escape); },
     [](auto& r, const Engine::Button*) { PressKey(r, KeyCode::Return); },
     "Click or press Space to lift",
     [](auto& r, Engine::Vector2 d) {
       // A sideways move wins over a vertical one: {1, 0} presses the right arrow, {0, -1} the
       // down arrow.
       PressKey(r, d.x > 0   ? KeyCode::RightArrow
                   : d.x < 0 ? KeyCode::LeftArrow
                   : d.y > 0 ? KeyCode::UpArrow
                             : KeyCode::DownArrow);
     }},
    {"Controller", InputType::Controller,
     [](auto&) { Engine::InputEvents::ControllerConnected(9, "Test Pad"); },
     [](auto& r) {
       // Button 0 lifts in the game and, in the press entry below, submits on a screen; the tests
       // count on the screen taking it without a lift.
       Engine::InputEvents::ControllerButton(9, 0, true);
       r.Step();
       Engine::InputEvents::ControllerButton(9, 0, false);
       r.Step();
     },
     [](auto& r) {
       Engine::InputEvents::ControllerButton(9, 1, true);
       r.Step();
       Engine::InputEvents::ControllerButton(9, 1, false);
       r.Step();
     },
     [](auto& r, const Engine::Button*) {
       Engine::InputEvents::ControllerButton(9, 0, true);
       r.Step();
       Engine::InputEvents::ControllerButton(9, 0, false);
       r.Step();
     },
     "Press A to lift",
     [](auto& r, Engine::Vector2 d) {
       using B = Engine::GamepadButton;
       PadButton(r, d.x > 0   ? B::DPadRight
                    : d.x < 0 ? B::DPadLeft
                    : d.y > 0 ? B::DPadUp
                              : B::DPadDown);
     }},
    {"Touch", InputType::Touchscreen, [](auto&) {},
     [](auto& r) {
       // The lift is a touch at a fixed point, so no control may lie under it.
       TouchAt(r, {40, 40});
     },
     nullptr,
     [](auto& r, const Engine::Button* button) {
       const auto at = Content::PressablePoint(button);
       // A failed assertion returns only from this lambda: no touch is sent, but the test runs on.
       ASSERT_TRUE(at) << "the control can be touched";
       TouchAt(r, *at);
     },
     "Tap to lift", nullptr},
};

class LevelControls : public ::testing::TestWithParam<Device> {
 protected:
  void SetUp() override {
    // Handlers and hooks are static and outlive a test, so those of an earlier one are dropped
    // before new ones are registered.
    Corvane::Inputs::ActionMapHandlerBase::DeactivateAllHandlers();
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    // The hooks run before the scene loads, so that what they set up is there when the level is
    // built.
    Engine::Application::RunStartupHooks();
    Content::RegisterLevelScene({}, [this](const Content::LevelSceneObjects& built) {
      // Runs for each build, so level describes the newest scene and a count of 2 means one
      // reload.
      level = built;
      ++builds;
    });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  // Tests the condition before each step and once more at the end, so a condition that already
  // holds costs no step. The callable is asked repeatedly and must bear that.
  bool StepUntil(const std::function<bool()>& done, int limit = 1800) {
    for (int i = 0; i < limit && !done(); ++i) runner.Step();
    return done();
  }
  [[nodiscard]] std::string Prompt() const {
    return level.ui.startScreen->GetTransform()
        ->Find("Prompt")
        ->GetSceneObject()
        ->GetComponent<Engine::Text>()
        ->GetText();
  }
  /// Plays the lift with the device's lift control alone: in the green, then fast.
  void WinTheLift(const Device& device) {
    bool timing = false, tapping = false;
    level.roller->OnStarted.AddListener([&] { timing = true; });
    level.tapper->OnStarted.AddListener([&] { tapping = true; });
    device.lift(runner);
    // A failed assertion leaves only this helper, so the callers check the game status again
    // afterwards.
    ASSERT_EQ(level.gameplay->GameStatus(), Status::Walking);
    ASSERT_TRUE(StepUntil([&] { return timing; }));
    // The press lands one frame after it is made: aim a frame early.
    ASSERT_TRUE(
        StepUntil([&] { return level.roller->Value() >= 0.45f && level.roller->Value() <= 0.5f; }));
    device.lift(runner);
    ASSERT_TRUE(StepUntil([&] { return tapping; }));
    // A round is a press of two steps and three more, at most 1500 steps in all; the loop ends
    // once the status has left Playing, whether won or lost.
    for (int i = 0; i < 300 && level.gameplay->GameStatus() == Status::Playing; ++i) {
      device.lift(runner);
      runner.Step(3);
    }
  }
  /// Pauses with the device and leaves the pause screen again.
  void PauseAndResume(const Device& device) {
    if (device.back) {
      device.back(runner);
    } else {
      device.press(runner, level.ui.pauseButton);
    }
    ASSERT_TRUE(StepUntil([&] { return Content::FullyShown(*level.ui.pauseScreen); }));
    EXPECT_TRUE(level.gameplay->IsGameplayPaused());
    // The pause screen's map is read now: the lift control is not the game's.
    const Status before = level.gameplay->GameStatus();
    if (device.back) {
      device.back(runner);
    } else {
      device.press(runner, level.ui.resumeButton);
    }
    ASSERT_TRUE(StepUntil([&] { return !level.gameplay->IsGameplayPaused(); }));
    // An unchanged status shows that neither press also counted as a lift.
    EXPECT_EQ(level.gameplay->GameStatus(), before);
    runner.Step(30);  // the pause screen fades away
  }

  /// Presses `button` the device's way: keys and controllers first walk the selection to it,
  /// one step at a time towards `towards`.
  void Press(const Device& device, const Engine::Button* button, Engine::Vector2 towards) {
    Engine::EventSystem* events = Engine::EventSystem::Current();
    // The selection is compared before each move, so a button already selected needs none, and at
    // most eight are made. Touch has no navigate and goes straight to the press.
    for (int i = 0; device.navigate && i < 8; ++i) {
      if (events->CurrentSelectedGameObject() == button->GetSceneObject()) break;
      device.navigate(runner, towards);
    }
    if (device.navigate) {
      // Returning here keeps a submit from going to some other selected control.
      ASSERT_EQ(events->CurrentSelectedGameObject(), button->GetSceneObject())
          << button->GetSceneObject()->Name() << " is reached by navigating";
    }
    device.press(runner, button);
  }
  /// Leaves the open screen with the device's back control, or by tapping its way back.
  void Leave(const Device& device, const Engine::Button* back) {
    if (device.back)
      device.back(runner);
    else
      device.press(runner, back);
  }
  /// Until the screen has appeared and takes presses.
  bool Shown(const Corvane::UI::MenuBase2* menu) {
    // A screen with no input object gives false at once, without waiting.
    const Content::MenuInput* input = Content::ScreenInput(*menu);
    return input != nullptr && StepUntil([&] { return input->Shown(); });
  }
  bool Gone(const Corvane::UI::MenuBase2* menu) {
    return StepUntil([&] {
      // The state alone is not enough: a closed screen can still be fading, so its object must be
      // inactive too.
      return menu->CurrentState() == Corvane::UI::MenuBase2::MenuStates::Closed &&
             !menu->GetSceneObject()->ActiveSelf();
    });
  }

  Engine::HeadlessRunner runner;
  Content::LevelSceneObjects level;
  int builds = 0;
};

TEST_P(LevelControls, ALevelIsWonPausedAndLeftWithOneDeviceAlone) {
  const Device& device = GetParam();
  device.connect(runner);
  runner.Step();
  PauseAndResume(device);
  ASSERT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart) << "pausing did not lift";
  EXPECT_EQ(Corvane::ApplicationSettingsBase::Instance()->CurrentInputType(), device.type)
      << "the setting follows the device last used";
  EXPECT_EQ(Prompt(), device.prompt);

  WinTheLift(device);
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory);
  ASSERT_TRUE(StepUntil([&] { return Content::PressablePoint(level.ui.nextButton).has_value(); }));
  runner.Step(30);  // the card finishes popping up
  // No navigation comes first, so for keys and controllers Next must already be the selected
  // control.
  device.press(runner, level.ui.nextButton);
  runner.Step();
  ASSERT_EQ(builds, 2) << "Next loads the next level";
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance()->CurrentLevel(), 1);

  // The reloaded level takes the same device at once.
  runner.Step(30);
  device.lift(runner);
  EXPECT_EQ(level.gameplay->GameStatus(), Status::Walking);
  // The first error is read only when the check fails, and then the list is not empty.
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
}

TEST_P(LevelControls, EveryScreenIsReachedAndLeftWithOneDeviceAlone) {
  const Device& device = GetParam();
  using Menu = Corvane::UI::MenuBase2;
  // A reference into the fixture's level, so after a reload it gives the new scene's controls.
  const LevelUi& ui = level.ui;
  const Engine::Vector2 right{1, 0}, down{0, -1};
  device.connect(runner);
  runner.Step();

  // The start screen's two buttons: the roster, with a page turned, and the settings.
  Press(device, ui.rosterButton, right);
  ASSERT_TRUE(Shown(ui.rosterScreen)) << "the roster opens";
  const int32_t page = ui.characters->CharactersScroll->CurrentPage();
  if (device.navigate)
    device.navigate(runner, right);
  else
    device.press(runner, ui.nextPageButton);
  runner.Step(30);
  EXPECT_EQ(ui.characters->CharactersScroll->CurrentPage(), page + 1) << "a page is turned";
  Leave(device, ui.rosterBackButton);
  ASSERT_TRUE(Gone(ui.rosterScreen));
  // This pointer belongs to the current build and is used only before the first reload.
  Engine::Button* settingsBack = ui.settingsScreen->GetTransform()
                                     ->Find("Card")
                                     ->Find("Back")
                                     ->GetSceneObject()
                                     ->GetComponent<Engine::Button>();
  Press(device, ui.startSettingsButton, right);
  ASSERT_TRUE(Shown(ui.settingsScreen)) << "the settings open from the start screen";
  if (device.navigate) {
    const Engine::SceneObject* row = Engine::EventSystem::Current()->CurrentSelectedGameObject();
    device.navigate(runner, down);
    EXPECT_NE(Engine::EventSystem::Current()->CurrentSelectedGameObject(), row)
        << "the rows are walked";
  }
  Leave(device, settingsBack);
  ASSERT_TRUE(Gone(ui.settingsScreen));
  // Some devices use the same press for screens and for the lift, such as button 0 on the
  // controller, so an unchanged status shows that none of them reached the game.
  EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart) << "no screen started the lift";

  // The pause screen over the game, the settings over the pause screen, and back to the game.
  if (device.back)
    device.back(runner);
  else
    device.press(runner, ui.pauseButton);
  ASSERT_TRUE(Shown(ui.pauseScreen));
  Press(device, ui.pauseSettingsButton, down);
  ASSERT_TRUE(Shown(ui.settingsScreen)) << "the settings open from the pause screen";
  Leave(device, settingsBack);
  ASSERT_TRUE(Gone(ui.settingsScreen));
  EXPECT_EQ(Menu::OpenedMenus().back(), ui.pauseScreen) << "the pause screen takes the keys again";
  ASSERT_TRUE(Shown(ui.pauseScreen));
  Leave(device, ui.resumeButton);
  ASSERT_TRUE(Gone(ui.pauseScreen));
  EXPECT_FALSE(level.gameplay->IsGameplayPaused());

  // A won level's victory screen, left by Next; a lost one's defeat screen, left by Retry.
  WinTheLift(device);
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory);
  ASSERT_TRUE(Shown(ui.victoryScreen));
  runner.Step(30);
  Press(device, ui.nextButton, down);
  runner.Step();
  ASSERT_EQ(builds, 2) << "Next loads the next level";
  runner.Step(30);
  // One press starts the walk and nothing follows it. The wait below allows 3600 steps, twice the
  // default, as it covers both the walk and the whole unanswered bar.
  device.lift(runner);
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Walking);
  // Left alone, the timing bar runs out.
  ASSERT_TRUE(StepUntil([&] { return level.gameplay->GameStatus() == Status::Defeat; }, 3600));
  ASSERT_TRUE(Shown(level.ui.defeatScreen));
  runner.Step(30);
  Press(device, level.ui.retryButton, down);
  runner.Step();
  // The first load, Next and Retry make three builds.
  EXPECT_EQ(builds, 3) << "Retry loads the level again";
  EXPECT_EQ(Corvane::ApplicationSettingsBase::Instance()->CurrentInputType(), device.type);
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
}

TEST_P(LevelControls, TheHintsFollowTheLastDeviceUsed) {
  const Device& device = GetParam();
  EXPECT_EQ(Prompt(), "Tap to lift") << "before any device is known";
  device.connect(runner);
  PauseAndResume(device);
  EXPECT_EQ(Prompt(), device.prompt);
  // A key press turns them back to the keyboard.
  PauseAndResume(kDevices[0]);
  EXPECT_EQ(Prompt(), "Click or press Space to lift");
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, LevelControls, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
