// The whole game headless, as `lifter` boots it: the start-up hooks, the level scene loaded by
// the scene manager, and a player who only taps and clicks through the input path.

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/application_settings_base.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/character.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/game_content.h"
#include "content/level_controls.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/serialization/save_writer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "support/files.h"

namespace {

using Status = TheGame::GameplayManager::GameplayStatus;

// Boots the game with its start-up hooks, then plays it through pointer and key events. The build
// callback replaces level and raises builds on each load, so a test must read its objects through
// level again after a reload. The fixtures further down inherit this set-up and its helpers.
class LevelPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start-up hooks are static, so those left by an earlier test are dropped first; TearDown
    // drops this test's own.
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
    Content::RegisterLevelScene({}, [this](const Content::LevelSceneObjects& built) {
      level = built;
      ++builds;
    });
    // Both the hooks and the build callback must be in place by now, since loading is what builds
    // the level.
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  // Returns as soon as the condition holds, without a step if it holds already, and gives false if
  // it still fails after limit steps. The condition is evaluated again for the return value, so it
  // must be repeatable; some callers also use it to store a screen point.
  bool StepUntil(const std::function<bool()>& done, int limit = 1800) {
    for (int i = 0; i < limit && !done(); ++i) runner.Step();
    return done();
  }

  // The pointer stays down for one whole step, so the press and the release are seen in different
  // frames; a tap costs two steps.
  void TapAt(Engine::Vector2 at) {
    runner.PointerDown(at);
    runner.Step();
    runner.PointerUp(at);
    runner.Step();
  }
  // The fixed point has to stay clear of buttons, or a tap meant for the lift would press one.
  void Tap() { TapAt({30, 30}); }

  /// Plays the lift: taps the timing bar in its green zone, then taps the tapping bar fast.
  void Lift() {
    Tap();  // "tap to lift"
    // A failed assertion here returns only from Lift, so the callers check the result themselves.
    ASSERT_EQ(level.gameplay->GameStatus(), Status::Walking);
    bool timing = false, tapping = false;
    level.roller->OnStarted.AddListener([&] { timing = true; });
    level.tapper->OnStarted.AddListener([&] { tapping = true; });
    ASSERT_TRUE(StepUntil([&] { return timing; }));
    // The window is centred on 0.5; the key-driven test uses 0.45 to 0.5 instead, because a key
    // press reads as a tap one frame later.
    ASSERT_TRUE(StepUntil(
        [&] { return level.roller->Value() >= 0.47f && level.roller->Value() <= 0.53f; }));
    Tap();
    ASSERT_TRUE(StepUntil([&] { return tapping; }));
    // Each round takes six steps, two for the tap and four to wait, so the loop gives up after
    // 1800. It checks the status before each round, so no new tap is made once the lift is won or
    // lost.
    for (int i = 0; i < 300 && level.gameplay->GameStatus() == Status::Playing; ++i) {
      Tap();
      runner.Step(4);
    }
  }

  [[nodiscard]] static std::string SavedProgress() {
    Engine::SaveWriter::Flush();  // saves are written off the main thread
    return test::ReadBytes(Engine::Application::PersistentDataPath() / "perstData.txt");
  }

  Engine::HeadlessRunner runner;
  Content::LevelSceneObjects level;
  int builds = 0;
};

TEST_F(LevelPlay, AWonLevelIsSavedAndNextBuildsTheFollowingLevel) {
  ASSERT_EQ(builds, 1);
  EXPECT_EQ(level.ui.startScreen->CurrentState(), Corvane::UI::MenuBase2::MenuStates::Opened);
  EXPECT_EQ(level.ui.victoryScreen->CurrentState(), Corvane::UI::MenuBase2::MenuStates::Closed);
  // The first level is number 0, and the file says so before anything is played.
  EXPECT_NE(SavedProgress().find(R"("_currentLevel":0)"), std::string::npos);

  Lift();
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory);
  // Progress is written at the victory itself, before Next is pressed, so the win does not depend
  // on moving on.
  EXPECT_NE(SavedProgress().find(R"("_currentLevel":1)"), std::string::npos) << SavedProgress();

  std::optional<Engine::Vector2> next;
  ASSERT_TRUE(
      StepUntil([&] { return (next = Content::PressablePoint(level.ui.nextButton)).has_value(); }));
  EXPECT_FALSE(Content::PressablePoint(level.ui.retryButton)) << "the defeat screen stays closed";
  runner.Step(30);  // let the screen finish popping up
  // The point is asked for again, because the one found earlier was taken while the card was still
  // popping up.
  TapAt(*Content::PressablePoint(level.ui.nextButton));
  runner.Step();  // the load requested by the click happens as the next frame starts
  ASSERT_EQ(builds, 2) << "Next loads the level scene again";
  EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart);
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance()->CurrentLevel(), 1);
  EXPECT_TRUE(runner.Log().Errors().empty()) << runner.Log().Errors().front();
}

// Space taps like a finger; on the result screen, enter presses the selected button.
TEST_F(LevelPlay, TheKeyboardPlaysALevelAndMovesOn) {
  using Engine::KeyCode;
  const auto press = [this](KeyCode key) {
    runner.Press(key);
    runner.Step();
    runner.Release(key);
    runner.Step();
  };
  press(KeyCode::Space);
  // The press took two steps; this third one gives the key time to arrive as a tap.
  runner.Step();
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Walking);
  bool timing = false, tapping = false;
  level.roller->OnStarted.AddListener([&] { timing = true; });
  level.tapper->OnStarted.AddListener([&] { tapping = true; });
  ASSERT_TRUE(StepUntil([&] { return timing; }));
  // A key press reads as a tap one frame later: aim a frame early.
  ASSERT_TRUE(
      StepUntil([&] { return level.roller->Value() >= 0.45f && level.roller->Value() <= 0.5f; }));
  press(KeyCode::Space);
  ASSERT_TRUE(StepUntil([&] { return tapping; }));
  for (int i = 0; i < 300 && level.gameplay->GameStatus() == Status::Playing; ++i) {
    press(KeyCode::Space);
    runner.Step(3);
  }
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory)
      << "the taps never reached the pause button";
  EXPECT_FALSE(level.gameplay->IsGameplayPaused());
  // Return submits whatever is selected, so the test waits for the selection and not merely for
  // the screen.
  ASSERT_TRUE(StepUntil([&] {
    return Engine::EventSystem::Current()->CurrentSelectedGameObject() ==
           level.ui.nextButton->GetSceneObject();
  })) << "the victory screen selects its button once it is open";
  press(KeyCode::Return);
  runner.Step();
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance()->CurrentLevel(), 1);
}

TEST_F(LevelPlay, PauseStopsTheGameClockUntilResumed) {
  const auto at = Content::PressablePoint(level.ui.pauseButton);
  ASSERT_TRUE(at);
  TapAt(*at);
  EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart)
      << "the pause button does not start the walk";
  std::optional<Engine::Vector2> resumeAt;
  ASSERT_TRUE(StepUntil(
      [&] { return (resumeAt = Content::PressablePoint(level.ui.resumeButton)).has_value(); }));
  TapAt(*resumeAt);
  ASSERT_FALSE(level.gameplay->IsGameplayPaused());
  runner.Step(30);  // the pause screen fades away
  Tap();
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Walking);
  // Lets the character get going, so that the pause interrupts a walk under way.
  runner.Step(10);
  TapAt(*at);
  EXPECT_TRUE(level.gameplay->IsGameplayPaused());
  // The position is taken after the pause. Sixty steps must not change it, and ten steps after the
  // resume must raise it, since the walk heads towards larger x.
  const float x = level.character->GetTransform()->Position().x;
  runner.Step(60);
  EXPECT_FLOAT_EQ(level.character->GetTransform()->Position().x, x) << "the walk waits";
  std::optional<Engine::Vector2> resume;
  ASSERT_TRUE(StepUntil(
      [&] { return (resume = Content::PressablePoint(level.ui.resumeButton)).has_value(); }));
  TapAt(*resume);
  EXPECT_FALSE(level.gameplay->IsGameplayPaused());
  runner.Step(10);
  EXPECT_GT(level.character->GetTransform()->Position().x, x);
}

// ---------------------------------------------------------------- one press, one thing

class LevelPresses : public LevelPlay {
 protected:
  void PressKey(Engine::KeyCode key) {
    runner.Press(key);
    runner.Step();
    runner.Release(key);
    runner.Step();
  }
  /// Taps the start and waits until the timing bar sweeps.
  void StartTimingBar() {
    bool timing = false;
    level.roller->OnStarted.AddListener([&] { timing = true; });
    Tap();
    ASSERT_TRUE(StepUntil([&] { return timing; }));
  }
  /// Plays to a won lift, as `Lift` does, and returns once the tapping bar has filled.
  void WinTheLift() {
    Lift();
    // Also catches a Lift that gave up early, since its failed assertion does not end this method.
    ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory);
  }
  [[nodiscard]] bool VictoryCardShown() const {
    return Content::FullyShown(*level.ui.victoryScreen);
  }
};

TEST_F(LevelPresses, AClickOnThePauseButtonDuringTheTimingBarLeavesTheMarkerRunning) {
  StartTimingBar();
  bool stopped = false;
  // Added only once the bar is running, so the flag reports a stop that happens during the presses
  // below.
  level.roller->OnStopped.AddListener([&] { stopped = true; });
  const auto pause = Content::PressablePoint(level.ui.pauseButton);
  ASSERT_TRUE(pause);
  TapAt(*pause);
  ASSERT_TRUE(level.gameplay->IsGameplayPaused()) << "the press paused the game";
  EXPECT_FALSE(stopped) << "and did not stop the marker";
  std::optional<Engine::Vector2> resume;
  ASSERT_TRUE(StepUntil(
      [&] { return (resume = Content::PressablePoint(level.ui.resumeButton)).has_value(); }));
  TapAt(*resume);
  ASSERT_FALSE(level.gameplay->IsGameplayPaused());
  EXPECT_FALSE(stopped) << "nor did the press on Resume";
  // Any change will do; the check does not depend on which way the marker is moving.
  const float before = level.roller->Value();
  runner.Step(3);
  EXPECT_NE(level.roller->Value(), before) << "the marker sweeps on after the pause";
  EXPECT_EQ(level.gameplay->GameStatus(), Status::Playing);
}

TEST_F(LevelPresses, SpaceDuringTheWalkNeitherNavigatesNorPauses) {
  PressKey(Engine::KeyCode::Space);
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Walking);
  // Four Spaces and a Return take ten steps, and the walk must outlast them: the listener for the
  // bar is added only afterwards.
  for (int i = 0; i < 4; ++i) PressKey(Engine::KeyCode::Space);
  PressKey(Engine::KeyCode::Return);
  EXPECT_FALSE(level.gameplay->IsGameplayPaused());
  EXPECT_EQ(Engine::EventSystem::Current()->CurrentSelectedGameObject(), nullptr)
      << "no key selected a button during the walk";
  bool timing = false;
  level.roller->OnStarted.AddListener([&] { timing = true; });
  EXPECT_TRUE(StepUntil([&] { return timing; })) << "the walk went on to the lift";
}

TEST_F(LevelPresses, PressesRightAfterTheLiftDoNotSkipTheVictoryScreen) {
  WinTheLift();
  // A fast tapper keeps tapping for a moment: keys, pads and the pointer, where Next will be.
  const Engine::LayoutRect next =
      level.ui.nextButton->GetComponent<Engine::RectTransform>()->ScreenRect();
  // Even rounds press Space, odd ones Return, and each ends with a tap, four steps in all. Forty
  // rounds allow up to 160 steps for the screen to appear.
  for (int i = 0; i < 40 && !VictoryCardShown(); ++i) {
    PressKey(i % 2 == 0 ? Engine::KeyCode::Space : Engine::KeyCode::Return);
    TapAt(next.Center());
  }
  EXPECT_EQ(builds, 1) << "no press before the screen was fully shown moved on";
  // The loop may also have ended by running out of rounds, so the wait goes on here.
  ASSERT_TRUE(StepUntil([&] { return VictoryCardShown(); }));
  EXPECT_EQ(Engine::EventSystem::Current()->CurrentSelectedGameObject(),
            level.ui.nextButton->GetSceneObject())
      << "Next is selected once the screen is shown";
  PressKey(Engine::KeyCode::Return);
  runner.Step();
  EXPECT_EQ(builds, 2);
}

// ---------------------------------------------------------------- back and quit

TEST_F(LevelPresses, EscapeOpensThePauseScreenAndClosesItAgain) {
  PressKey(Engine::KeyCode::Escape);
  EXPECT_TRUE(level.gameplay->IsGameplayPaused()) << "on the start screen";
  EXPECT_FALSE(Engine::Application::QuitRequested());
  // The second Escape waits until the screen is fully shown, so that it is taken as closing it.
  ASSERT_TRUE(StepUntil([&] { return Content::FullyShown(*level.ui.pauseScreen); }));
  PressKey(Engine::KeyCode::Escape);
  EXPECT_FALSE(level.gameplay->IsGameplayPaused());
  runner.Step(30);
  StartTimingBar();
  runner.Press(Engine::KeyCode::JoystickButton1);  // a controller's B
  runner.Step();
  runner.Release(Engine::KeyCode::JoystickButton1);
  runner.Step();
  EXPECT_TRUE(level.gameplay->IsGameplayPaused()) << "during the lift";
}

TEST_F(LevelPresses, QuitAsksFirstAndEscapeTakesTheQuestionBack) {
  // The Quit button is reached from the pause screen, so that has to open first.
  PressKey(Engine::KeyCode::Escape);
  std::optional<Engine::Vector2> quit;
  ASSERT_TRUE(
      StepUntil([&] { return (quit = Content::PressablePoint(level.ui.quitButton)).has_value(); }));
  TapAt(*quit);
  EXPECT_FALSE(Engine::Application::QuitRequested()) << "Quit asks before the game quits";
  ASSERT_TRUE(StepUntil([&] { return Content::FullyShown(*level.ui.quitScreen); }));
  // Back acts on the topmost screen only: one press closes the question and leaves the game paused
  // under it.
  PressKey(Engine::KeyCode::Escape);
  EXPECT_EQ(level.ui.quitScreen->CurrentState(), Corvane::UI::MenuBase2::MenuStates::Closed);
  EXPECT_TRUE(level.gameplay->IsGameplayPaused()) << "Escape closed only the question";
  EXPECT_FALSE(Engine::Application::QuitRequested());
  ASSERT_TRUE(
      StepUntil([&] { return (quit = Content::PressablePoint(level.ui.quitButton)).has_value(); }));
  TapAt(*quit);
  std::optional<Engine::Vector2> confirm;
  ASSERT_TRUE(StepUntil(
      [&] { return (confirm = Content::PressablePoint(level.ui.quitConfirmButton)).has_value(); }));
  TapAt(*confirm);
  EXPECT_TRUE(Engine::Application::QuitRequested());
}

// Going to the background (a lost focus, a minimised window) pauses; coming back does not
// resume: the player does.
TEST_F(LevelPresses, LosingTheFocusPausesUntilThePlayerResumes) {
  StartTimingBar();
  // No player input is involved: the signal alone must pause the game.
  Engine::Application::SendApplicationPause(true);
  runner.Step();
  ASSERT_TRUE(level.gameplay->IsGameplayPaused());
  Engine::Application::SendApplicationPause(false);
  runner.Step(30);
  EXPECT_TRUE(level.gameplay->IsGameplayPaused());
  const float held = level.roller->Value();
  runner.Step(10);
  EXPECT_EQ(level.roller->Value(), held) << "the marker waits";
  std::optional<Engine::Vector2> resume;
  ASSERT_TRUE(StepUntil(
      [&] { return (resume = Content::PressablePoint(level.ui.resumeButton)).has_value(); }));
  TapAt(*resume);
  EXPECT_FALSE(level.gameplay->IsGameplayPaused());
}

struct BotCase {
  Content::AutoplayMode mode;
  Status outcome;
  // The saved level number once the bot has moved on: a win at level 0 gives 1, a defeat leaves it
  // 0.
  int32_t levelAfter;
};

// Takes its parameter through WithParamInterface because LevelPlay already derives from Test;
// TestWithParam would bring in a second Test base.
class LevelBot : public LevelPlay, public ::testing::WithParamInterface<BotCase> {};

// The bot plays through the same input path: the outcome it aims for, then the button that
// leads on, which builds the level again from the saved progress.
TEST_P(LevelBot, PlaysToItsOutcomeAndPressesOn) {
  const BotCase& c = GetParam();
  // SetUp has already loaded the level without a bot, so the scene is registered again with the
  // bot's options and loaded once more.
  Content::RegisterLevelScene({.autoplay = c.mode, .seed = 3},
                              [this](const Content::LevelSceneObjects& built) {
                                level = built;
                                ++builds;
                              });
  Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
  auto* settings = Corvane::ApplicationSettingsBase::Instance();
  // Cleared first, so that the mouse setting seen below must come from input made after this
  // point.
  settings->SetCurrentInputType(Corvane::InputType::Undefined);
  ASSERT_TRUE(StepUntil([&] { return level.gameplay->GameStatus() == Status::Walking; }));
  // Its clicks are a player's: the setting and the hints follow the mouse.
  EXPECT_EQ(settings->CurrentInputType(), Corvane::InputType::MouseAndKeyboard);
  const auto* prompt = level.ui.startScreen->GetTransform()->Find("Prompt");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->GetSceneObject()->GetComponent<Engine::Text>()->GetText(),
            "Click or press Space to lift");
  ASSERT_TRUE(StepUntil([&] { return level.gameplay->GameStatus() == c.outcome; }, 1800));
  // The count is taken once the outcome is reached, since only a later build shows that the button
  // was pressed.
  const int before = builds;
  ASSERT_TRUE(StepUntil([&] { return builds > before; }, 600)) << "pressed Next or Retry";
  EXPECT_EQ(TheGame::PersistentDataStorage::Instance()->CurrentLevel(), c.levelAfter);
  // The callback has replaced level with the rebuilt scene, hence the waiting status and not the
  // earlier outcome.
  EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart);
}

// A mixed run wins some attempts and loses others: each attempt draws from a seed of its own.
TEST_F(LevelPlay, AMixedBotBothWinsAndLosesOverARun) {
  Content::RegisterLevelScene({.autoplay = Content::AutoplayMode::Mixed, .seed = 2},
                              [this](const Content::LevelSceneObjects& built) {
                                level = built;
                                ++builds;
                              });
  Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
  int victories = 0;
  int defeats = 0;
  // Stops as soon as both outcomes have been seen, within six attempts: a win followed by a defeat
  // needs two.
  for (int attempt = 0; attempt < 6 && (victories == 0 || defeats == 0); ++attempt) {
    ASSERT_TRUE(StepUntil([&] {
      const Status status = level.gameplay->GameStatus();
      return status == Status::Victory || status == Status::Defeat;
    }));
    ++(level.gameplay->GameStatus() == Status::Victory ? victories : defeats);
    const int before = builds;
    // Without waiting for the rebuild, the next round would find the same finished level and count
    // its result twice.
    ASSERT_TRUE(StepUntil([&] { return builds > before; }, 600)) << "pressed Next or Retry";
  }
  EXPECT_GT(victories, 0);
  EXPECT_GT(defeats, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelBot,
                         ::testing::Values(BotCase{Content::AutoplayMode::Win, Status::Victory, 1},
                                           BotCase{Content::AutoplayMode::Lose, Status::Defeat,
                                                   0}));

}  // namespace
