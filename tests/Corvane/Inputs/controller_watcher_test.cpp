/*
 * Connects and disconnects fake controllers in a headless scene and checks when a watcher
 * component looks at them and what it writes into the application settings. The fixture's listener
 * records each change of input type as a from/to pair, so a test can compare the whole sequence
 * and not just the final value. A test seeds the setting, clears the record, changes the
 * controller slots and then steps the runner, since the watcher looks during frames.
 */
#include "Corvane/Inputs/controller_watcher.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Corvane/application_settings_base.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/time.h"
#include "engine/input/input_events.h"

namespace {

using Corvane::InputType;
using Engine::InputEvents;

class ControllerWatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = runner.CreateScene();
    settings->OnCurrentInputTypeChange.AddListener(
        [this](InputType from, InputType to) { changes.emplace_back(from, to); });
  }
  Corvane::Inputs::ControllerWatcher* Watch(float interval = 2) {
    // The interval is set after the component is added but before the next Step, and the first
    // check runs in that step.
    auto* watcher =
        scene->CreateObject("Watcher")->AddComponent<Corvane::Inputs::ControllerWatcher>();
    watcher->Interval = interval;
    return watcher;
  }

  // A quarter second is exact in binary, so four frames add up to exactly one second and interval
  // checks fall on predictable frames.
  Engine::HeadlessRunner runner{{.delta = 0.25f}};
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  Engine::Scene* scene = nullptr;
  std::vector<std::pair<InputType, InputType>> changes;
};
TEST_F(ControllerWatcher, AConnectedControllerSetsTheSettingOnTheFirstFrame) {
  settings->SetCurrentInputType(InputType::MouseAndKeyboard);
  // Seeding the setting goes through the same setter that the listener hears, so the record is
  // emptied before the part under test.
  changes.clear();
  InputEvents::ControllerConnected(1, "Pad");
  Watch();
  runner.Step();
  EXPECT_EQ(settings->CurrentInputType(), InputType::Controller);
  EXPECT_EQ(changes, (std::vector<std::pair<InputType, InputType>>{
                         {InputType::MouseAndKeyboard, InputType::Controller}}));
}

TEST_F(ControllerWatcher, AnEmptySlotBeforeAControllerFallsBackAndComesBack) {
  settings->SetCurrentInputType(InputType::Controller);
  changes.clear();
  InputEvents::ControllerConnected(1, "  ");  // a slot without a controller
  InputEvents::ControllerConnected(2, "Pad");
  // Both slots are looked at in one check, in order: the blank one writes the fallback, then "Pad"
  // writes Controller, which gives two recorded changes in a single frame.
  auto* watcher = Watch();
  watcher->FallbackType = InputType::Touchscreen;
  runner.Step();
  EXPECT_EQ(changes, (std::vector<std::pair<InputType, InputType>>{
                         {InputType::Controller, InputType::Touchscreen},
                         {InputType::Touchscreen, InputType::Controller}}));
}

TEST_F(ControllerWatcher, NoControllerChangesNothing) {
  settings->SetCurrentInputType(InputType::Touchscreen);
  changes.clear();
  Watch();
  runner.Step(20);
  EXPECT_TRUE(changes.empty());
}

TEST_F(ControllerWatcher, AHotPlugIsSeenAtOnceAndTheIntervalLooksAgainInRealTime) {
  settings->SetCurrentInputType(InputType::MouseAndKeyboard);
  auto* watcher = Watch(1.0f);
  runner.Step();
  EXPECT_EQ(watcher->CheckCount(), 1);
  Engine::Time::SetTimeScale(0);  // a paused game still watches: real time counts
  runner.Step(4);                 // one second of real time
  EXPECT_EQ(watcher->CheckCount(), 2);
  // Eight frames are two seconds, so two more checks take the count from 2 to 4.
  runner.Step(8);
  EXPECT_EQ(watcher->CheckCount(), 4);

  InputEvents::ControllerConnected(5, "Pad");
  runner.Step();  // the frame the controller arrives, not the next interval
  EXPECT_EQ(settings->CurrentInputType(), InputType::Controller);
  EXPECT_EQ(watcher->CheckCount(), 5);

  // The player goes back to the keyboard: an unchanged controller list leaves that alone.
  settings->SetCurrentInputType(InputType::MouseAndKeyboard);
  // Twelve frames are three intervals: the count goes from 5 to 8 while the setting stays as the
  // player left it.
  runner.Step(12);
  EXPECT_EQ(watcher->CheckCount(), 8);
  EXPECT_EQ(settings->CurrentInputType(), InputType::MouseAndKeyboard);

  settings->SetCurrentInputType(InputType::Controller);
  InputEvents::ControllerDisconnected(5);
  InputEvents::ControllerConnected(6, "");  // the slot stays, empty
  runner.Step();
  EXPECT_EQ(settings->CurrentInputType(), InputType::MouseAndKeyboard);
  // The time scale is set through a static call and not on this runner, so the test puts it back
  // itself.
  Engine::Time::SetTimeScale(1);
}

}  // namespace
