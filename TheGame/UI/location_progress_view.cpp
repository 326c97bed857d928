/*
 * Shows the current and next area with the share of levels done, then nudges the slider when the
 * level changes. OnEnable fills the view through Refresh before it subscribes; until OnDisable, a
 * level event starts a coroutine that waits, replaces a running tween and animates the slider. The
 * event's value does not set the slider's goal, so it takes another Refresh to bring slider and
 * text in line with the stored level.
 */
#include "TheGame/UI/location_progress_view.h"

#include <string>

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/core/field_visitor.h"

namespace TheGame::UI {

void LocationProgressView::Refresh() {
  const PersistentDataStorage* progress = PersistentDataStorage::Instance();
  const GameDataLibrary* library = GameDataLibrary::Instance();
  const AreaKeys area = progress->CurrentArea();
  const AreaDefinition current = (*library)[area];
  const auto next = static_cast<int32_t>(area) + 1;
  // The last location has no next one: both pictures show it.
  Engine::Sprite* nextIcon = next <= static_cast<int32_t>(AreaKeys::Location5)
                                 ? (*library)[static_cast<AreaKeys>(next)].Icon.Get()
                                 : current.Icon.Get();
  CurrentLocationImage.Required("LocationProgressView.CurrentLocationImage")
      .SetSprite(current.Icon.Get());
  NextLocationImage.Required("LocationProgressView.NextLocationImage").SetSprite(nextIcon);
  const int32_t level = progress->CurrentLevel();
  const auto levels = static_cast<int32_t>(current.Levels.size());
  // The casts keep the fraction: level 2 of 5 puts the slider at 0.4, while the text reads "3/5".
  ProgressSlider.Required("LocationProgressView.ProgressSlider")
      .SetValue(static_cast<float>(level) / static_cast<float>(levels));
  ProgressText.Required("LocationProgressView.ProgressText")
      .SetText(std::to_string(level + 1) + "/" + std::to_string(levels));
}

void LocationProgressView::OnEnable() {
  Refresh();
  // The listener holds a Ref to the view, not a bare pointer, and does nothing when that Ref no
  // longer resolves.
  _subscription = PersistentDataStorage::Instance()->OnCurrentLevelChange.AddListener(
      [self = Engine::Ref<LocationProgressView>(this)](int32_t value) {
        if (LocationProgressView* view = self.Get()) view->OnCurrentLevelChange(value);
      });
}

void LocationProgressView::OnDisable() {
  PersistentDataStorage::Instance()->OnCurrentLevelChange.RemoveListener(_subscription);
  _subscription = {};
}

void LocationProgressView::OnCurrentLevelChange(int32_t value) {
  StartCoroutine(AnimProgress(value));
}

Engine::Routine LocationProgressView::AnimProgress(int32_t /*value*/) {
  co_await Engine::WaitForSeconds(ProgressAnimDelay);
  // One tween at a time may drive the slider, so a second change stops the running one first.
  if (_applyTween.IsActive()) _applyTween.Kill();
  Engine::Slider& slider = ProgressSlider.Required("LocationProgressView.ProgressSlider");
  // Read after the delay, so the step starts from where the slider stands by then, for example
  // from 0.4 to 0.5.
  const float from = slider.Value();
  // A fixed step: the view shows that the location moved on, not by how much.
  _applyTween = Engine::Tween::To(
                    [s = Engine::Ref<Engine::Slider>(&slider)] { return s ? s->Value() : 0.0f; },
                    [s = Engine::Ref<Engine::Slider>(&slider)](float value) {
                      if (s) s->SetValue(value);
                    },
                    from + 0.1f, ProgressAnimDuration)
                    .SetTarget(&slider)
                    .SetOwner(this);
}

void LocationProgressView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "ProgressAnimDuration", ProgressAnimDuration);
  Engine::Field(v, "ProgressAnimDelay", ProgressAnimDelay);
  Engine::Field(v, "CurrentLocationImage", CurrentLocationImage);
  Engine::Field(v, "NextLocationImage", NextLocationImage);
  Engine::Field(v, "ProgressSlider", ProgressSlider);
  Engine::Field(v, "ProgressText", ProgressText);
}

}  // namespace TheGame::UI
