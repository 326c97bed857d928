#include "content/level_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Corvane/Inputs/action_map_handler_base.h"
#include "Corvane/Inputs/asset_action_map_handler.h"
#include "Corvane/UI/menu_base2.h"
#include "Corvane/application_settings_base.h"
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
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

using Corvane::InputType;
using Engine::KeyCode;
using Status = TheGame::GameplayManager::GameplayStatus;

/// How one kind of device plays: its lift, its pause/back, its submit on a screen's selected
/// button, or (touch) a tap on a control.
struct Device {
  const char* name;
  InputType type;
  std::function<void(Engine::HeadlessRunner&)> connect;
  std::function<void(Engine::HeadlessRunner&)> lift;
  std::function<void(Engine::HeadlessRunner&)> back;
  /// Presses `button` the device's way: a touch on it, or a submit of the selected control.
  std::function<void(Engine::HeadlessRunner&, const Engine::Button*)> press;
  const char* prompt;
};

void PressKey(Engine::HeadlessRunner& runner, KeyCode key) {
  runner.Press(key);
  runner.Step();
  runner.Release(key);
  runner.Step();
}

void TouchAt(Engine::HeadlessRunner& runner, Engine::Vector2 at) {
  runner.Touch(3, at, Engine::TouchPhase::Began);
  runner.Step();
  runner.Touch(3, at, Engine::TouchPhase::Ended);
  runner.Step();
}

const Device kDevices[] = {
    {"Keyboard", InputType::MouseAndKeyboard, [](auto&) {},
     [](auto& r) { PressKey(r, KeyCode::Space); }, [](auto& r) { PressKey(r, KeyCode::Escape); },
     [](auto& r, const Engine::Button*) { PressKey(r, KeyCode::Return); }, "Press Space to lift"},
    {"Controller", InputType::Controller,
     [](auto&) { Engine::InputEvents::ControllerConnected(9, "Test Pad"); },
     [](auto& r) {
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
     "Press A to lift"},
    {"Touch", InputType::Touchscreen, [](auto&) {},
     [](auto& r) {
       TouchAt(r, {40, 40});
     },
     nullptr,
     [](auto& r, const Engine::Button* button) {
       const auto at = Content::PressablePoint(button);
       ASSERT_TRUE(at) << "the control can be touched";
       TouchAt(r, *at);
     },
     "Tap to lift"},
};

class LevelControls : public ::testing::TestWithParam<Device> {
 protected:
  void SetUp() override {
    Corvane::Inputs::ActionMapHandlerBase::DeactivateAllHandlers();
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
    Content::RegisterLevelScene({}, [this](const Content::LevelSceneObjects& built) {
      level = built;
      ++builds;
    });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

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
    ASSERT_EQ(level.gameplay->GameStatus(), Status::Walking);
    ASSERT_TRUE(StepUntil([&] { return timing; }));
    // The press lands one frame after it is made: aim a frame early.
    ASSERT_TRUE(
        StepUntil([&] { return level.roller->Value() >= 0.45f && level.roller->Value() <= 0.5f; }));
    device.lift(runner);
    ASSERT_TRUE(StepUntil([&] { return tapping; }));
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
    EXPECT_EQ(level.gameplay->GameStatus(), before);
    runner.Step(30);  // the pause screen fades away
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
  device.press(runner, level.ui.nextButton);
  runner.Step();
  ASSERT_EQ(builds, 2) << "Next loads the next level";
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance()->CurrentLevel(), 1);

  // The reloaded level takes the same device at once.
  runner.Step(30);
  device.lift(runner);
  EXPECT_EQ(level.gameplay->GameStatus(), Status::Walking);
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
  EXPECT_EQ(Prompt(), "Press Space to lift");
}

INSTANTIATE_TEST_SUITE_P(Devices, LevelControls, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
