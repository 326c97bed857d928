/*
 * Checks the view of the player's way through the current location. On enabling it shows this
 * location's picture and the next one's, the won levels as a slider fraction and the level being
 * played as text. While enabled it listens for level changes in `storage` and glides the slider
 * after a delay. The tests drive that by setting the level and stepping frames of 0.1 s.
 */
#include "TheGame/UI/location_progress_view.h"

#include <gtest/gtest.h>

#include "progress_views.h"

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"

namespace {

using TheGame::AreaKeys;

class LocationProgressView : public test::ProgressViews {
 protected:
  // Each test calls `Author` with its own level counts first, because enabling at the end of this
  // method already reads them.
  TheGame::UI::LocationProgressView* Make(float delay = 0, float duration = 1) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Location progress");
    object->SetActive(false);
    auto* view = object->AddComponent<TheGame::UI::LocationProgressView>();
    view->ProgressAnimDelay = delay;
    view->ProgressAnimDuration = duration;
    const auto child = [&](const char* name) {
      return Engine::SceneObject::Create(name, object->GetTransform());
    };
    view->CurrentLocationImage = child("Current")->AddComponent<Engine::Image>();
    view->NextLocationImage = child("Next")->AddComponent<Engine::Image>();
    view->ProgressSlider = child("Slider")->AddComponent<Engine::Slider>();
    view->ProgressText = child("Text")->AddComponent<Engine::RichTextLabel>();
    object->SetActive(true);
    return view;
  }
};

// The plain use: this location's and the next one's pictures, the levels won on the slider and
// the level being played in the text.
TEST_F(LocationProgressView, ShowsTheLocationsLevelsOnEnable) {
  Author({10, 6, 6, 6, 6});
  storage->SetCurrentLevel(2);
  TheGame::UI::LocationProgressView* view = Make();
  EXPECT_EQ(view->CurrentLocationImage->GetSprite(), Picture("Area 0"));
  EXPECT_EQ(view->NextLocationImage->GetSprite(), Picture("Area 1"));
  // Two of ten levels are won, which gives 0.2, while the text counts the third level as the one
  // in play.
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.2f);
  EXPECT_EQ(view->ProgressText->GetText(), "3/10");
}

TEST_F(LocationProgressView, OnTheLastLocationBothPicturesAreTheSame) {
  Author({6, 6, 6, 6, 8});
  // Index 4 is the last location, so there is no next picture and the current one is used twice.
  storage->SetCurrentArea(AreaKeys::Location5);
  storage->SetCurrentLevel(7);
  TheGame::UI::LocationProgressView* view = Make();
  EXPECT_EQ(view->CurrentLocationImage->GetSprite(), Picture("Area 4"));
  EXPECT_EQ(view->NextLocationImage->GetSprite(), Picture("Area 4"));
  EXPECT_EQ(view->ProgressText->GetText(), "8/8");
}

TEST_F(LocationProgressView, AWinGlidesTheSliderOneStepAfterTheDelay) {
  Author({10, 6, 6, 6, 6});
  storage->SetCurrentLevel(2);
  TheGame::UI::LocationProgressView* view = Make(0.5f, 1.0f);
  storage->SetCurrentLevel(3);
  runner.Step(4, 0.1f);  // still waiting
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.2f);
  // 1.0 s after the win: 0.5 s of delay and about half of the one-second glide, so the slider lies
  // strictly between 0.2 and 0.3.
  runner.Step(6, 0.1f);
  EXPECT_GT(view->ProgressSlider->Value(), 0.2f);
  EXPECT_LT(view->ProgressSlider->Value(), 0.3f);
  // 2.2 s in total, past the end at 1.5 s.
  runner.Step(12, 0.1f);
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.3f);
  EXPECT_EQ(view->ProgressText->GetText(), "3/10") << "the text names the level just played";
}

TEST_F(LocationProgressView, TheStepIsATenthWhateverTheLocationsLength) {
  Author({4, 6, 6, 6, 6});
  TheGame::UI::LocationProgressView* view = Make(0, 0.2f);
  storage->SetCurrentLevel(1);  // a quarter of this location
  runner.Step(10, 0.1f);
  // One of four levels would be 0.25 as a fraction, but the glide adds a fixed 0.1 to the slider.
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.1f);
}

TEST_F(LocationProgressView, ASecondWinMidGlideStartsFromWhereTheFirstHadGot) {
  Author({10, 6, 6, 6, 6});
  TheGame::UI::LocationProgressView* view = Make(0, 1.0f);
  storage->SetCurrentLevel(1);
  // Stops the first glide partway, at some value between 0 and 0.1.
  runner.Step(4, 0.1f);
  storage->SetCurrentLevel(2);
  runner.Step(30, 0.1f);
  // The second glide adds 0.1 to that partial value, so it ends between 0.1 and 0.2 and not at the
  // 0.2 that two full steps would give.
  EXPECT_GT(view->ProgressSlider->Value(), 0.1f);
  EXPECT_LT(view->ProgressSlider->Value(), 0.2f);
  // The interrupted glide must not be left running beside the new one.
  EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

TEST_F(LocationProgressView, ADisabledViewIgnoresWins) {
  Author({10, 6, 6, 6, 6});
  TheGame::UI::LocationProgressView* view = Make();
  view->SetEnabled(false);
  storage->SetCurrentLevel(1);
  runner.Step(30, 0.1f);
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.0f);
  // Disabling removes the listener itself, so the level change never reaches the view.
  EXPECT_EQ(storage->OnCurrentLevelChange.ListenerCount(), 0u);
}

}  // namespace
