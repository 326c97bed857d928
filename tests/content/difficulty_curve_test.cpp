// The difficulty curve as a person plays it: a bot with a person's limits (it reacts 180 to 250
// ms after it decides, and taps at a set rate) plays each level's bars as the curve tunes them.

#include "content/difficulty_curve.h"

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/lift_control.h"

#include "TheGame/game_data_library.h"
#include "TheGame/level_manager.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/game_content.h"
#include "engine/animation/animator.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input_events.h"

namespace {

/// Presses like a person: it aims the timing bar's tap at the zone's middle, allowing for its
/// mean reaction time, and each tap lands a random reaction time after it meant it.
class HumanBot : public Engine::Component {
 public:
  TheGame::Roller* roller = nullptr;
  TheGame::Tapper* tapper = nullptr;
  float tapsPerSecond = 3;
  uint32_t seed = 1;

  void Start() override { random_.seed(seed); }

  void Update() override {
    if (down_) {
      Engine::InputEvents::MouseButtonUp(0);
      down_ = false;
    }
    const float now = Engine::Time::Scaled();
    if (pressAt_ && now + kFrame / 2 >= *pressAt_) {
      Engine::InputEvents::MouseButtonDown(0);
      down_ = true;
      pressAt_.reset();
    }
    if (pressAt_) return;
    if (timing) {
      // Where the marker will be after the mean reaction time, if it keeps its way.
      const float v = roller->Value();
      const float way = v > last_ ? 1.0f : -1.0f;
      last_ = v;
      const float ahead = v + way * roller->Speed * kMeanReaction;
      if ((way > 0 && v < 0.5f && ahead >= 0.5f) || (way < 0 && v > 0.5f && ahead <= 0.5f)) {
        const float untilMiddle = std::fabs(0.5f - v) / roller->Speed;
        pressAt_ = now + untilMiddle - kMeanReaction + Reaction();
      }
    } else if (tapping) {
      // The first tap comes a reaction after the bar appears, the others in rhythm.
      if (!nextTap_) nextTap_ = now + Reaction();
      if (now + kFrame / 2 >= *nextTap_) {
        pressAt_ = now;
        *nextTap_ += 1 / tapsPerSecond;
      }
    }
  }

  bool timing = false;
  bool tapping = false;

 private:
  static constexpr float kFrame = 1.0f / 60;
  static constexpr float kMeanReaction = 0.215f;
  float Reaction() { return std::uniform_real_distribution<float>(0.18f, 0.25f)(random_); }

  std::mt19937 random_;
  std::optional<float> pressAt_;
  bool down_ = false;
  float last_ = 0.5f;
  std::optional<float> nextTap_;
};

enum class Outcome { Won, MissedTheZone, Dropped };

const char* Name(Outcome o) {
  return o == Outcome::Won ? "won" : o == Outcome::MissedTheZone ? "missed" : "dropped";
}

class DifficultyCurve : public ::testing::Test {
 protected:
  // Each play below starts an engine run of its own, which unloads the content: the curve is
  // read once, into a copy, and the library's level counts with it.
  void SetUp() override {
    Engine::HeadlessRunner runner;
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    ASSERT_NE(Content::DifficultyCurve::Loaded(), nullptr);
    curve = Content::DifficultyCurve::Loaded()->Locations;
    for (int area = 0; area < 5; ++area)
      levelCounts.push_back(
          (*TheGame::GameDataLibrary::Instance())[static_cast<TheGame::AreaKeys>(area)]
              .Levels.size());
  }

  /// Plays one level's two bars; the tapping bar gets 30 seconds.
  Outcome Play(const Content::LevelDifficulty& tuning, float tapsPerSecond, uint32_t seed) {
    Engine::HeadlessRunner runner({.seed = seed});
    test::LiftControl lift;  // the bot's taps come through the game's lift control
    runner.CreateScene();
    Engine::SceneObject* games = Engine::SceneObject::Create("Skill Games");
    auto* roller = games->AddComponent<TheGame::Roller>();
    roller->Zones.resize(2);
    roller->Zones[1].Value = {0, 1};
    auto* tapper = games->AddComponent<TheGame::Tapper>();
    tapper->CharacterAnimator = games->AddComponent<Engine::Animator>();
    tapper->AnimParamName = "Power";
    Content::ApplyDifficulty(tuning, *roller, *tapper, nullptr);
    auto* bot = Engine::SceneObject::Create("Bot")->AddComponent<HumanBot>();
    bot->roller = roller;
    bot->tapper = tapper;
    bot->tapsPerSecond = tapsPerSecond;
    bot->seed = seed;
    std::optional<bool> lifted;
    roller->OnStopped.AddListener([&] { bot->timing = false; });
    tapper->OnSuccess.AddListener([&] { lifted = true; });
    tapper->OnFail.AddListener([&] { lifted = false; });
    runner.Step();
    // The marker starts at a random spot, as a person arrives at a random moment.
    std::mt19937 arrival(seed);
    runner.Step(std::uniform_int_distribution<int>(0, 90)(arrival));
    bot->timing = true;
    roller->StartRoller();
    for (int i = 0; i < 600 && bot->timing; ++i) runner.Step();
    if (bot->timing || !roller->Zones.front().Value.Contains(roller->Value()))
      return Outcome::MissedTheZone;
    tapper->StartTapper();
    bot->tapping = true;
    for (int i = 0; i < 30 * 60 && !lifted; ++i) runner.Step();
    return lifted.value_or(false) ? Outcome::Won : Outcome::Dropped;
  }

  /// Outcome of `attempts` tries of a level.
  int Wins(const Content::LevelDifficulty& tuning, float tapsPerSecond, int attempts,
           Outcome* lastLoss = nullptr) {
    int wins = 0;
    for (int a = 0; a < attempts; ++a) {
      const Outcome o = Play(tuning, tapsPerSecond, 100 + static_cast<uint32_t>(a));
      if (o == Outcome::Won)
        ++wins;
      else if (lastLoss != nullptr)
        *lastLoss = o;
    }
    return wins;
  }

  std::vector<Content::LocationDifficulty> curve;
  std::vector<std::size_t> levelCounts;
};

TEST_F(DifficultyCurve, CoversEveryLevelOfTheGameAndRisesWithTheWeight) {
  ASSERT_EQ(curve.size(), 5u);
  const Content::LevelDifficulty* previous = nullptr;
  for (std::size_t area = 0; area < 5; ++area) {
    ASSERT_EQ(curve[area].Levels.size(), levelCounts[area]) << "location " << area + 1;
    for (const Content::LevelDifficulty& level : curve[area].Levels) {
      if (previous != nullptr) {
        EXPECT_GE(level.SweepSpeed, previous->SweepSpeed);
        EXPECT_LE(level.GoodZone, previous->GoodZone);
        EXPECT_GE(level.BreakEvenTapRate(), previous->BreakEvenTapRate());
      }
      previous = &level;
    }
  }
}

// Each character is unlocked in its own location, the last one with the final level.
TEST_F(DifficultyCurve, EachLocationUnlocksItsCharacterAtItsLastLevel) {
  for (std::size_t area = 0; area < curve.size(); ++area) {
    float sum = 0;
    const auto& levels = curve[area].Levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      sum += levels[i].UnlockReward;
      if (i + 1 < levels.size()) {
        EXPECT_LT(sum, 1.0f) << "location " << area + 1 << " level " << i + 1;
      }
    }
    EXPECT_EQ(sum, area == 0 ? 0.0f : 1.0f) << "location " << area + 1;
  }
}

TEST_F(DifficultyCurve, TheFirstLocationIsWonAtThreeTapsASecond) {
  for (const Content::LevelDifficulty& level : curve.front().Levels) {
    Outcome loss = Outcome::Won;
    EXPECT_EQ(Wins(level, 3, 4, &loss), 4) << "a loss: " << Name(loss);
  }
}

TEST_F(DifficultyCurve, TheLastLevelsNeedSixTapsASecondAndGoodTiming) {
  const auto& last = curve.back().Levels;
  for (std::size_t i = last.size() - 2; i < last.size(); ++i) {
    SCOPED_TRACE("location 5, level " + std::to_string(i + 1));
    EXPECT_EQ(Wins(last[i], 3, 2), 0) << "a casual tapper drops it";
    EXPECT_EQ(Wins(last[i], 4, 2), 0);
    Outcome loss = Outcome::Won;
    EXPECT_EQ(Wins(last[i], 6, 4, &loss), 4) << "a loss: " << Name(loss);
    // The zone leaves a person's timing little room: half its width is within a few frames of
    // the spread of a person's reaction.
    EXPECT_LT(last[i].GoodZone / 2, last[i].SweepSpeed * (0.25f - 0.18f) + 0.04f);
  }
}

}  // namespace
