/*
 * Checks that a view component copies a tapper's value and target onto two sliders on each stepped
 * frame. The fixture builds the tapper with its animator and a bar with two child sliders, then
 * joins them through the view's fields. A test changes the tapper, steps the headless runner and
 * reads the sliders, which stay behind the tapper until that step.
 */
#include "TheGame/UI/tapper_view.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "TheGame/tapper.h"
#include "engine/animation/animator.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/serialization/json_serializer.h"

namespace {

class TapperView : public ::testing::Test {
 protected:
  TapperView() {
    runner.CreateScene();
    tapper = Engine::SceneObject::Create("Tapper")->AddComponent<TheGame::Tapper>();
    tapper->CharacterAnimator =
        Engine::SceneObject::Create("Character")->AddComponent<Engine::Animator>();
    Engine::SceneObject* bar = Engine::SceneObject::Create("Tapper bar");
    view = bar->AddComponent<TheGame::UI::TapperView>();
    valueSlider =
        Engine::SceneObject::Create("Value", bar->GetTransform())->AddComponent<Engine::Slider>();
    targetSlider =
        Engine::SceneObject::Create("Target", bar->GetTransform())->AddComponent<Engine::Slider>();
    view->PlayerTapper = tapper;
    view->ValueSlider = valueSlider;
    view->TargetValueSlider = targetSlider;
  }

  // Sets the serialized value directly, without running the tapper. A failed ASSERT here leaves
  // only this helper, so the calling test would still go on.
  void Place(float value) {
    const auto error = Engine::JsonSerializer::FromJsonOverwrite(
        R"({"_value":)" + std::to_string(value) + "}", *tapper);
    ASSERT_EQ(error, std::nullopt) << *error;
  }

  Engine::HeadlessRunner runner;
  TheGame::Tapper* tapper = nullptr;
  TheGame::UI::TapperView* view = nullptr;
  Engine::Slider* valueSlider = nullptr;
  Engine::Slider* targetSlider = nullptr;
};

// The plain use: each frame the two sliders show the running tapper's value and target.
TEST_F(TapperView, SlidersFollowTheValueAndTheTargetEveryFrame) {
  Place(0.5f);
  tapper->SetSpeed(1.0f);
  tapper->DecreaseStartDelay = 100.0f;
  tapper->StartTapper();
  tapper->TargetValue = 0.75f;

  // Speed 1 for 0.125 s moves 0.5 to 0.625, and the next step reaches 0.75. These are exact binary
  // fractions, so plain equality holds.
  runner.Step(1, 0.125f);
  EXPECT_EQ(valueSlider->Value(), 0.625f);
  EXPECT_EQ(targetSlider->Value(), 0.75f);
  runner.Step(1, 0.125f);
  EXPECT_EQ(valueSlider->Value(), 0.75f);
}

TEST_F(TapperView, TargetAboveTheTopShowsAsAFullSlider) {
  Place(0.25f);
  tapper->TargetValue = 1.5f;
  runner.Step(1, 0.125f);
  EXPECT_EQ(targetSlider->Value(), 1.0f);
  // The tapper was never started, so its value stays where Place put it.
  EXPECT_EQ(valueSlider->Value(), 0.25f);

  targetSlider->SetMaxValue(2.0f);  // the slider's own range is the only limit
  runner.Step(1, 0.125f);
  EXPECT_EQ(targetSlider->Value(), 1.5f);
}

}  // namespace
