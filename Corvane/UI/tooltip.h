#pragma once
/// Tooltips: one pop-up (a background, an optional picture and a text) on a canvas, shown after
/// an optional delay while the pointer rests on a UI element and following the pointer; and the
/// triggers on UI elements that fill it and drive it from the pointer's enter and exit.

#include <string>

#include "Corvane/UI/text_localizator.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text_label.h"

namespace Corvane::UI {

/// Hidden (object inactive), waiting (active, a delayed show pending, not placed) or shown
/// (placed after every frame's updates). Its object must be active when its scene starts: the
/// first frame records the canvas and the position, then hides it (`OnHide` fires once).
class Tooltip : public Engine::Component {
 public:
  /// Fired when the tooltip becomes visible.
  Engine::Event<> OnShow;
  /// Fired whenever it is hidden, once on its first frame too.
  Engine::Event<> OnHide;
  /// Adds the pointer's position to the offset; off, the offset is an absolute position.
  bool MouseFollow = true;
  /// Switched on while the tooltip is visible.
  Engine::Ref<Engine::SceneObject> TooltipBackground;
  /// Receives a trigger's own picture.
  Engine::Ref<Engine::Image> TooltipImage;
  /// Receives a trigger's own text.
  Engine::Ref<Engine::RichTextLabel> TooltipText;
  /// Receives a trigger's localization key.
  Engine::Ref<TextLocalizatorRich> TooltipLocText;

  /// Activates the object and shows it at `offset` after `delay` seconds of scaled time (at once
  /// when the delay is 0 or less); a pending show is cancelled and restarted.
  void Show(Engine::Vector3 offset, float delay);
  /// At the position of its first frame, with no delay.
  void Show();
  /// Hides it now and deactivates its object, which also ends a pending show.
  void Hide();

  void Start() override;
  /// Places a shown tooltip at the offset (plus the pointer), moved back inside the screen
  /// where its rectangle would leave it on a screen-space canvas.
  void LateUpdate() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Routine ShowDelayed(float delay);
  void ShowNow();
  void HideNow();
  /// The world position for the screen point `screen` (pixels, z the depth) on the canvas.
  [[nodiscard]] Engine::Vector3 Place(Engine::Vector3 screen) const;

  Engine::Vector3 _defaultOffset;
  Engine::Vector3 _offset;
  float _activationDelay = 0;
  bool _isInShow = false;
  Engine::Ref<Engine::Canvas> _parentCanvas;
};

/// Fills its tooltip with its own picture, text or localization key and shows it while the
/// pointer is over its UI element.
class TooltipTrigger : public Engine::Component,
                       public Engine::IPointerEnterHandler,
                       public Engine::IPointerExitHandler {
 public:
  /// Fired first when the pointer enters.
  Engine::Event<> PointerEnter;
  /// Fired first when the pointer leaves.
  Engine::Event<> PointerExit;
  /// The tooltip driven; without one only the two events fire.
  Engine::Ref<Tooltip> TooltipRoot;
  Engine::Vector3 Offset;
  /// Seconds of scaled time before the tooltip shows.
  float Delay = 0;
  bool UseCustomImage = false;
  bool UseCustomText = false;
  bool UseCustomLocalization = false;

  [[nodiscard]] Engine::Sprite* CustomImage() const { return _customImage.Get(); }
  void SetCustomImage(Engine::Sprite* image) { _customImage = image; }
  [[nodiscard]] const std::string& CustomText() const { return _customText; }
  void SetCustomText(std::string text) { _customText = std::move(text); }
  [[nodiscard]] const std::string& LocalizationKey() const { return _localizationKey; }
  void SetLocalizationKey(std::string key) { _localizationKey = std::move(key); }

  /// A custom text wins over a localization key when both are set.
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnPointerExit(Engine::PointerEventData& eventData) override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Ref<Engine::Sprite> _customImage;
  std::string _customText;
  std::string _localizationKey;
};

}  // namespace Corvane::UI
