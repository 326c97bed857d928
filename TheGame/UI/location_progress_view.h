#pragma once
/// `LocationProgressView`: the current and the next location's pictures, the share of the
/// location's levels already won on a slider, and "level/levels" as text.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"

namespace TheGame::UI {

/// Fills itself from the saved progress whenever it is enabled. While enabled, each change of
/// the current level steps the slider 0.1 further after `ProgressAnimDelay` (the text and the
/// pictures stay as they are until the next enable).
class LocationProgressView : public Engine::Component {
 public:
  float ProgressAnimDuration = 1;
  float ProgressAnimDelay = 0;
  Engine::Ref<Engine::Image> CurrentLocationImage;
  Engine::Ref<Engine::Image> NextLocationImage;
  Engine::Ref<Engine::Slider> ProgressSlider;
  Engine::Ref<Engine::RichTextLabel> ProgressText;

  void Refresh();
  void OnEnable() override;
  void OnDisable() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void OnCurrentLevelChange(int32_t value);
  Engine::Routine AnimProgress(int32_t value);

  Engine::TweenHandle _applyTween;
  Engine::Subscription _subscription;
};

}  // namespace TheGame::UI
