#pragma once
/// `CharacterProgressView`: the character being unlocked (its silhouette behind its coloured
/// picture), its unlock progress on a slider and in percent.

#include <cstdint>
#include <vector>

#include "TheGame/keys.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"

namespace TheGame::UI {

/// Shows the first character whose progress is below 1, filled from the saved progress
/// whenever the view is enabled; with every character unlocked it keeps what it showed. While
/// enabled, each progress change steps the slider and the percent 0.1 further after
/// `ProgressAnimDelay`.
class CharacterProgressView : public Engine::Component {
 public:
  float ProgressAnimDuration = 1;
  float ProgressAnimDelay = 0;
  Engine::Ref<Engine::Image> BackgroundImage;
  Engine::Ref<Engine::Image> FillImage;
  Engine::Ref<Engine::Slider> ProgressSlider;
  Engine::Ref<Engine::RichTextLabel> ProgressText;

  void Refresh();
  void OnEnable() override;
  void OnDisable() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void OnProgressChange(CharacterKeys value1, float value2);
  Engine::Routine AnimProgress(float value);

  Engine::TweenHandle _applyTween;
  std::vector<Engine::Subscription> _subscriptions;
};

}  // namespace TheGame::UI
