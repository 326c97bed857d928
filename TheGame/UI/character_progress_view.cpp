/*
 * Fills the widgets from the first unfinished entry of the saved progress and animates them on
 * later changes. Enabling refreshes the view and then subscribes to every entry; a change starts a
 * coroutine that waits, replaces a running tween and moves the slider one step. Disabling drops
 * the subscriptions. The progress storage must be available at both enabling and disabling.
 */
#include "TheGame/UI/character_progress_view.h"

#include <string>

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/core/field_visitor.h"

namespace TheGame::UI {
namespace {

// The cast drops the fraction instead of rounding, so 0.559 gives "55%".
std::string Percent(float progress) {
  return std::to_string(static_cast<int32_t>(progress * 100.0f)) + "%";
}

}  // namespace

void CharacterProgressView::Refresh() {
  const PersistentDataStorage* progress = PersistentDataStorage::Instance();
  for (const CharacterProgress& entry : progress->Progression) {
    // List order decides: with progress 1, 0.4 and 0.2 the second entry is shown.
    if (entry.Progress() >= 1.0f) continue;
    const CharacterDefinition character = (*GameDataLibrary::Instance())[entry.Key];
    BackgroundImage.Required("CharacterProgressView.BackgroundImage")
        .SetSprite(character.IconBlack.Get());
    FillImage.Required("CharacterProgressView.FillImage").SetSprite(character.Icon.Get());
    ProgressSlider.Required("CharacterProgressView.ProgressSlider").SetValue(entry.Progress());
    ProgressText.Required("CharacterProgressView.ProgressText").SetText(Percent(entry.Progress()));
    return;
  }
}

void CharacterProgressView::OnEnable() {
  Refresh();
  for (CharacterProgress& entry : PersistentDataStorage::Instance()->Progression) {
    _subscriptions.push_back(entry.OnProgressChange.AddListener(
        [self = Engine::Ref<CharacterProgressView>(this)](CharacterKeys key, float value) {
          if (CharacterProgressView* view = self.Get()) view->OnProgressChange(key, value);
        }));
  }
}

void CharacterProgressView::OnDisable() {
  // The entries held now: a list replaced meanwhile keeps no subscription of this view.
  for (CharacterProgress& entry : PersistentDataStorage::Instance()->Progression) {
    // The stored subscriptions do not record their entry, so each one is tried on every entry.
    for (const Engine::Subscription subscription : _subscriptions)
      entry.OnProgressChange.RemoveListener(subscription);
  }
  _subscriptions.clear();
}

void CharacterProgressView::OnProgressChange(CharacterKeys /*value1*/, float value2) {
  StartCoroutine(AnimProgress(value2));
}

Engine::Routine CharacterProgressView::AnimProgress(float /*value*/) {
  co_await Engine::WaitForSeconds(ProgressAnimDelay);
  // Two tweens on one slider would write competing values, so the earlier one ends first.
  if (_applyTween.IsActive()) _applyTween.Kill();
  Engine::Slider& slider = ProgressSlider.Required("CharacterProgressView.ProgressSlider");
  // The target is relative to the slider's value after the delay: 0.4 leads to 0.5 and the text
  // "50%".
  const float to = slider.Value() + 0.1f;
  _applyTween = Engine::Tween::To(
                    [s = Engine::Ref<Engine::Slider>(&slider)] { return s ? s->Value() : 0.0f; },
                    [s = Engine::Ref<Engine::Slider>(&slider)](float value) {
                      if (s) s->SetValue(value);
                    },
                    to, ProgressAnimDuration)
                    .SetTarget(&slider)
                    .SetOwner(this);
  // The text shows the target at once, while the slider takes `ProgressAnimDuration` to reach it.
  ProgressText.Required("CharacterProgressView.ProgressText").SetText(Percent(to));
}

void CharacterProgressView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "ProgressAnimDuration", ProgressAnimDuration);
  Engine::Field(v, "ProgressAnimDelay", ProgressAnimDelay);
  Engine::Field(v, "BackgroundImage", BackgroundImage);
  Engine::Field(v, "FillImage", FillImage);
  Engine::Field(v, "ProgressSlider", ProgressSlider);
  Engine::Field(v, "ProgressText", ProgressText);
}

}  // namespace TheGame::UI
