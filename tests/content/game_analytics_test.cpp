/*
 * Plays the level scene with a recording service in place of the usual one, then checks which
 * events come out, with which fields, and which achievements unlock. Build loads the scene, a bot
 * or the test itself drives the lift, StepUntil runs frames until it ends, and Only picks out the
 * one event of a name. The service is installed before the startup hooks run, and the hooks before
 * the scene is built, so recording is on from the first frame of the level.
 */
#include "content/game_analytics.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Analytics/analytics_services.h"
#include "Corvane/UI/menu_base2.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/application_settings.h"
#include "TheGame/game_data_library.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"

namespace {

using Status = TheGame::GameplayManager::GameplayStatus;
using Engine::Json;

/// Keeps what the level records, to read it back.
class RecordingAnalytics final : public Analytics::IAnalyticsService {
 public:
  // Holds a reference, not a copy: the service object is handed over to Analytics::Services, and
  // the tests read the events through the fixture's own list.
  explicit RecordingAnalytics(std::vector<std::pair<std::string, Json>>& events)
      : events_(events) {}
  void Initialize() override { initialized_ = true; }
  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  void Record(std::string_view name, const Json& fields) override {
    // Events that come before Initialize are dropped. The tests call it nowhere themselves, so
    // they also show that starting the game does.
    if (initialized_) events_.emplace_back(name, fields);
  }

 private:
  std::vector<std::pair<std::string, Json>>& events_;
  bool initialized_ = false;
};

class LevelAnalytics : public ::testing::Test {
 public:  // the table of ways to fail plays through the fixture
  void SetUp() override {
    Analytics::Services::Use(std::make_unique<RecordingAnalytics>(events));
    // Hooks left from elsewhere in the process would run again with the ones registered below, so
    // the list is emptied first. The content is loaded before the hooks run.
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  // The callback fills `level` while the scene is built, so it is registered before the load and
  // its pointers are usable only afterwards. Each Build replaces them with those of the new scene.
  void Build(Content::AutoplayMode bot = Content::AutoplayMode::Off) {
    Content::RegisterLevelScene({.autoplay = bot},
                                [this](const Content::LevelSceneObjects& built) { level = built; });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step();
    // These listeners only ever set their flags. A test that builds more than one scene has to
    // clear the flags itself.
    level.roller->OnStarted.AddListener([this] { timing = true; });
    level.tapper->OnStarted.AddListener([this] { tapping = true; });
  }

  // Tests the condition before each step, so one that already holds costs no frame, and returns
  // false when the limit runs out. The default of 3600 steps is one minute at 60 steps a second.
  bool StepUntil(const std::function<bool()>& done, int limit = 3600) {
    for (int i = 0; i < limit && !done(); ++i) runner.Step();
    return done();
  }
  // True for either ending, so callers check afterwards which one it was.
  bool Finished() const {
    const Status status = level.gameplay->GameStatus();
    return status == Status::Victory || status == Status::Defeat;
  }

  /// The fields of the only event named `name`.
  Json Only(const std::string& name) const {
    // A wrong count fails the test but still returns, with the first match or a null value: an
    // ASSERT cannot be used in a function that returns something.
    std::vector<Json> found;
    for (const auto& [event, fields] : events)
      if (event == name) found.push_back(fields);
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? Json() : found[0];
  }

  Engine::HeadlessRunner runner;
  std::vector<std::pair<std::string, Json>> events;
  Content::LevelSceneObjects level;
  bool timing = false;
  bool tapping = false;
};

// The plain use: a won lift is recorded with its level, weight and both bars, and is the
// player's first lift.
TEST_F(LevelAnalytics, AWonLiftIsRecordedWithItsLevelAndBothBars) {
  Build(Content::AutoplayMode::Win);
  ASSERT_TRUE(StepUntil([&] { return Finished(); }));
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory);

  const Json start = Only("level_start");
  EXPECT_EQ(start["location"], "Location1");
  EXPECT_EQ(start["level"], 0);
  const Json won = Only("level_won");
  EXPECT_EQ(won["location"], "Location1");
  EXPECT_EQ(won["level"], 0);
  // The expected weight comes from the content, so retuning the plates does not break this test.
  EXPECT_EQ(won["weight"], Content::LiftedKilograms(TheGame::AreaKeys::Location1, 0).value());
  EXPECT_EQ(start["weight"], won["weight"]);
  EXPECT_NEAR(won["roller"].get<float>(), 0.5f, 0.05f);  // the bot stops it mid-bar
  EXPECT_GT(won["tapper_seconds"].get<float>(), 0.3f);
  // The lift includes the tapping bar, so its time has to be the longer one.
  EXPECT_GT(won["lift_seconds"].get<float>(), won["tapper_seconds"].get<float>());
  EXPECT_FALSE(won.contains("cause"));
  EXPECT_TRUE(Analytics::Services::Social().IsUnlocked(Content::kFirstLift));
  // Only also proves that this win recorded no second achievement.
  EXPECT_EQ(Only("achievement")["id"], Content::kFirstLift);
}

// Where a lift fails: the bar stopped outside its good zone, the bar never stopped, or the
// tapping bar fell back.
TEST_F(LevelAnalytics, EachWayToFailHasItsCause) {
  // `play` brings the lift just far enough to fail in its own way; the loop below then steps until
  // the level ends. An empty `play` leaves the bar running until time is up.
  struct Case {
    const char* cause;
    std::function<void(LevelAnalytics&)> play;
  };
  const Case cases[] = {
      {Content::kFailedInTimingZone,
       [](LevelAnalytics& t) {
         ASSERT_TRUE(t.StepUntil([&] { return t.timing && t.level.roller->Value() < 0.1f; }));
         t.level.roller->StopRoller();  // what a tap does
       }},
      {Content::kFailedByTimeOut, [](LevelAnalytics&) {}},
      {Content::kFailedAtTapper,
       [](LevelAnalytics& t) {
         // Stops the marker within 0.02 of the middle, so the timing bar is passed. Nobody taps
         // after that, and the second bar is lost.
         ASSERT_TRUE(t.StepUntil([&] {
           return t.timing && t.level.roller->Value() > 0.48f && t.level.roller->Value() < 0.52f;
         }));
         t.level.roller->StopRoller();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    // Each case needs a clean start: Only expects one event of each name, and the flags would
    // still be true from the case before.
    events.clear();
    timing = tapping = false;
    Build();
    // With the bot off, the test sets the lift going itself through the status.
    level.gameplay->SetGameStatus(Status::Walking);
    c.play(*this);
    ASSERT_TRUE(StepUntil([&] { return Finished(); }));
    ASSERT_EQ(level.gameplay->GameStatus(), Status::Defeat);
    const Json lost = Only("level_lost");
    EXPECT_EQ(lost["cause"], c.cause);
    // The field is null exactly when the tapping bar never started, which tells the first two
    // cases from the third.
    EXPECT_EQ(lost["tapper_seconds"].is_null(), !tapping);
    EXPECT_TRUE(lost["lift_seconds"].is_number());
    EXPECT_TRUE(Only("level_start").is_object());
    EXPECT_FALSE(Analytics::Services::Social().IsUnlocked(Content::kFirstLift));
  }
}

// Location 2 is the first whose wins add to the next character's unlock.
TEST_F(LevelAnalytics, TheLastLevelOfALocationFinishesItAndUnlocksTheNextCharacter) {
  using TheGame::AreaKeys;
  using TheGame::CharacterKeys;
  auto* storage = TheGame::PersistentDataStorage::Instance();
  // Levels count from 0, so a location with 7 levels has 6 as its last.
  const int last =
      static_cast<int>((*TheGame::GameDataLibrary::Instance())[AreaKeys::Location2].Levels.size()) -
      1;
  storage->SetCurrentArea(AreaKeys::Location2);
  storage->SetCurrentLevel(last);
  // At 0.95, one win worth 0.05 or more completes the unlock, without playing the location's
  // earlier levels.
  storage->Progression[1].SetProgress(0.95f);
  Build(Content::AutoplayMode::Win);
  ASSERT_TRUE(StepUntil([&] { return Finished(); }));
  ASSERT_EQ(level.gameplay->GameStatus(), Status::Victory);
  EXPECT_EQ(Only("level_won")["location"], "Location2");
  EXPECT_EQ(Only("level_won")["level"], last);
  const auto& social = Analytics::Services::Social();
  EXPECT_TRUE(social.IsUnlocked(Content::LocationFinishedAchievement(AreaKeys::Location2)));
  EXPECT_TRUE(social.IsUnlocked(Content::CharacterUnlockedAchievement(CharacterKeys::Woman)));
  // The neighbours stay locked: the win counts for this location and the next character alone.
  EXPECT_FALSE(social.IsUnlocked(Content::CharacterUnlockedAchievement(CharacterKeys::Blackman)));
  EXPECT_FALSE(social.IsUnlocked(Content::LocationFinishedAchievement(AreaKeys::Location1)));
  EXPECT_FALSE(social.IsUnlocked(Content::LocationFinishedAchievement(AreaKeys::Location3)));
}

TEST_F(LevelAnalytics, SettingsChangesAreRecordedWhileTheLevelIsUp) {
  Build();
  auto* settings = TheGame::ApplicationSettings::Instance();
  const float before = settings->MasterVolume();
  settings->SetMasterVolume(0.25f);
  settings->SetShowFps(!settings->ShowFps());
  // Being first in the list also shows that building the level recorded nothing by itself. `at`
  // throws if the event is missing, where plain indexing would read past the end.
  const auto& volume = events.at(0);
  EXPECT_EQ(volume.first, "setting_changed");
  EXPECT_EQ(volume.second["setting"], "MasterVolume");
  EXPECT_FLOAT_EQ(volume.second["from"].get<float>(), before);
  EXPECT_FLOAT_EQ(volume.second["to"].get<float>(), 0.25f);
  EXPECT_EQ(events.at(1).second["setting"], "ShowFps");
  // The setting is read after the change, so it gives the new value and its negation the old one.
  EXPECT_EQ(events.at(1).second["to"], settings->ShowFps());
  EXPECT_EQ(events.at(1).second["from"], !settings->ShowFps());

  // Once the scene is gone, its listeners are too: nothing is recorded twice or after.
  Engine::SceneManager::UnloadScene(Engine::SceneManager::GetActiveScene());
  // The step lets the unloading run its course and the clear drops anything recorded up to then,
  // so the last check sees only the change that follows.
  runner.Step();
  events.clear();
  settings->SetMasterVolume(0.5f);
  EXPECT_TRUE(events.empty());
}

}  // namespace
