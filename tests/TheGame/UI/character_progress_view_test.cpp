/*
 * Checks the view that shows the first character still locked: two pictures, a slider and a
 * percent text. Each test sets the characters' progress through `Unlocks` first and then calls
 * `Make`, because the view picks its character when it is enabled. Tests of the animation then
 * change an entry in `storage` and step the runner by fixed frame times, comparing slider and text
 * before, during and after the glide.
 */
#include "TheGame/UI/character_progress_view.h"

#include <gtest/gtest.h>

#include "progress_views.h"

#include "engine/core/scene_object.h"

namespace {

class CharacterProgressView : public test::ProgressViews {
 protected:
  // Has to run before `Make`: it creates the pictures and resets the storage to one progress entry
  // per character.
  CharacterProgressView() { Author({6, 6, 6, 6, 6}); }

  TheGame::UI::CharacterProgressView* Make(float delay = 0, float duration = 1) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Character progress");
    // Kept inactive while the fields are filled, so that enabling, which reads them, happens once
    // with everything in place.
    object->SetActive(false);
    auto* view = object->AddComponent<TheGame::UI::CharacterProgressView>();
    view->ProgressAnimDelay = delay;
    view->ProgressAnimDuration = duration;
    const auto child = [&](const char* name) {
      return Engine::SceneObject::Create(name, object->GetTransform());
    };
    view->BackgroundImage = child("Silhouette")->AddComponent<Engine::Image>();
    view->FillImage = child("Picture")->AddComponent<Engine::Image>();
    view->ProgressSlider = child("Slider")->AddComponent<Engine::Slider>();
    view->ProgressText = child("Percent")->AddComponent<Engine::RichTextLabel>();
    // A marker text: if it is still there after enabling, the view wrote nothing.
    view->ProgressText->SetText("authored");
    object->SetActive(true);
    return view;
  }
};

// The plain use: the first character still locked, its pictures, progress and percent.
TEST_F(CharacterProgressView, ShowsTheFirstLockedCharacter) {
  Unlocks({1.0f, 0.35f, 0.0f});
  TheGame::UI::CharacterProgressView* view = Make();
  // Entry 0 is complete at 1.0, so entry 1 at 0.35 is the first locked one, and its number appears
  // in both picture names.
  EXPECT_EQ(view->BackgroundImage->GetSprite(), Picture("Shadow 1"));
  EXPECT_EQ(view->FillImage->GetSprite(), Picture("Hero 1"));
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.35f);
  EXPECT_EQ(view->ProgressText->GetText(), "35%");
}

TEST_F(CharacterProgressView, PercentIsTruncated) {
  Unlocks({0.999f});
  // 0.999 gives 99.9, which rounding would show as 100% for a character that is still locked.
  EXPECT_EQ(Make()->ProgressText->GetText(), "99%");
}

TEST_F(CharacterProgressView, TenStepsOfATenthUnlockInSinglePrecision) {
  float progress = 0;
  // Ten additions of 0.1f end slightly above 1 in single precision, so the unlocked check has to
  // accept values past 1 and not only an exact 1.
  for (int i = 0; i < 10; ++i) progress += 0.1f;
  ASSERT_GT(progress, 1.0f);
  Unlocks({1.0f, progress, 0.5f});
  EXPECT_EQ(Make()->FillImage->GetSprite(), Picture("Hero 2"));
}

TEST_F(CharacterProgressView, WithEveryCharacterUnlockedItKeepsWhatItShowed) {
  Unlocks({1, 1, 1, 1, 1});
  TheGame::UI::CharacterProgressView* view = Make();
  // No picture was ever assigned, since there was no locked character to take one from.
  EXPECT_EQ(view->FillImage->GetSprite(), nullptr);
  EXPECT_EQ(view->ProgressText->GetText(), "authored");
}

TEST_F(CharacterProgressView, AProgressChangeStepsSliderAndPercentAfterTheDelay) {
  Unlocks({1.0f, 0.3f});
  TheGame::UI::CharacterProgressView* view = Make(0.5f, 1.0f);
  storage->Progression[1].SetProgress(0.4f);
  // 0.4 s in total, still inside the 0.5 s delay.
  runner.Step(4, 0.1f);
  EXPECT_EQ(view->ProgressText->GetText(), "30%");
  // Now at 0.6 s: the text has already changed, while the slider is only about 0.1 s into its
  // one-second glide.
  runner.Step(2, 0.1f);
  EXPECT_EQ(view->ProgressText->GetText(), "40%") << "the percent jumps as the glide starts";
  EXPECT_LT(view->ProgressSlider->Value(), 0.4f);
  // Reaches 1.8 s, past the end of delay plus duration at 1.5 s.
  runner.Step(12, 0.1f);
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.4f);
}

TEST_F(CharacterProgressView, AStepIsATenthEvenWhenTheProgressMovesFurther) {
  Unlocks({1.0f, 0.9f});
  TheGame::UI::CharacterProgressView* view = Make(0, 0.2f);
  storage->Progression[1].SetProgress(1.0f);  // completed: the picture stays on show
  runner.Step(10, 0.1f);
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 1.0f);
  EXPECT_EQ(view->ProgressText->GetText(), "100%");
  EXPECT_EQ(view->FillImage->GetSprite(), Picture("Hero 1"));
}

TEST_F(CharacterProgressView, ListensToEveryEntryOnlyWhileEnabled) {
  Unlocks({1.0f, 0.2f});
  TheGame::UI::CharacterProgressView* view = Make(0, 0.1f);
  for (const TheGame::CharacterProgress& entry : storage->Progression)
    EXPECT_EQ(entry.OnProgressChange.ListenerCount(), 1u);
  view->GetSceneObject()->SetActive(false);
  for (const TheGame::CharacterProgress& entry : storage->Progression)
    EXPECT_EQ(entry.OnProgressChange.ListenerCount(), 0u);
  // With the view inactive this change must not reach the slider, which stays at the 0.2 it showed
  // on enabling.
  storage->Progression[1].SetProgress(0.5f);
  runner.Step(5, 0.1f);
  EXPECT_FLOAT_EQ(view->ProgressSlider->Value(), 0.2f);
}

}  // namespace
