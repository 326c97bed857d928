#pragma once
/// Small, independent UI widgets: a count-up number, an automatic scroll, a number stepped in a
/// text, a two-colour switch, the selection on enable, an image coloured from a string, a
/// slider's value and the version as text, and a hit filter shaped by a 2D collider.

#include <cstdint>
#include <string>
#include <string_view>

#include "Corvane/UI/adaptive_text_holder.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace Corvane::UI {

/// Counts the UI text on its object up from 0 to `TargetValue`, a unit per `AnimationSpeed`
/// seconds of scaled time after `AnimationDelay`, then disables itself. A frame longer than a
/// unit adds several units at once, never beyond the target; a frame that steps drops its own
/// time. It counts up only: a target at or below the shown value is written at the first step.
class AnimatedIntCountDrawer : public Engine::Component {
 public:
  int32_t TargetValue = 0;
  /// Seconds after enabling before the count starts.
  float AnimationDelay = 0;
  /// How many seconds will it take to switch to the next value. Not above 0: the count shows
  /// its target at its first step.
  float AnimationSpeed = 1;

  /// Restart with the current settings: the value goes back to 0 and the component is enabled
  /// (an enabled one keeps its timers).
  void Play();
  void Play(int32_t targetValue);
  void Play(int32_t targetValue, float delay);
  void Play(int32_t targetValue, float delay, float speed);
  /// The number shown.
  [[nodiscard]] int32_t CurrentValue() const { return _currentValue; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void Show();

  Engine::Ref<Engine::Text> _text;
  int32_t _currentValue = 0;
  float _totalTime = 0;
  float _currentStepTime = 0;
};

/// Moves a scrollbar by `Amount` per second of scaled time, from `Delay` seconds after each
/// enabling (the scrollbar keeps itself within 0 to 1).
class AutoScroll : public Engine::Component {
 public:
  float Delay = 0.5f;
  /// Scrollbar units per second; negative scrolls the other way.
  float Amount = 1;
  Engine::Ref<Engine::Scrollbar> TargetScrollbar;

  void OnEnable() override;
  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  float _allowedTime = 0;
};

/// Writes an integer into an input field, or into a text when no input field is set, and steps
/// the number shown by one (wrapping at the 32-bit limits); a target that holds no number is
/// left as it is.
class ChangeIntValueInText : public Engine::Component {
 public:
  /// Set only ONE property - Input or Text!
  Engine::Ref<Engine::InputField> TargetInput;
  /// Set only ONE property - Input or Text!
  Engine::Ref<Engine::Text> TargetText;

  void SetValue(int32_t value);
  void PlusOne();
  void MinusOne();
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void Step(int32_t by);
};

/// Gives the graphic on its object one of two colours by an on/off state, from its first frame.
class GraphicColorSwitcher : public Engine::Component {
 public:
  Engine::Color SwitchedOnColor{0, 1, 0, 1};
  Engine::Color SwitchedOffColor{1, 0, 0, 1};

  [[nodiscard]] bool SwitchedOn() const { return _switchedOn; }
  /// Stores the state and applies its colour.
  void SetSwitchedOn(bool on);
  /// Inverts the state and applies it.
  virtual void Switch();
  virtual void Switch(bool isOn);

  void Awake() override;
  void Start() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void Apply();

  bool _switchedOn = true;
  Engine::Ref<Engine::Graphic> _graphic;
};

/// Makes the selectable control on its object the current event system's selection whenever
/// it is enabled; without an event system it does nothing.
class SelectThisOnEnable : public Engine::Component {
 public:
  void Awake() override;
  void OnEnable() override;

 private:
  Engine::Ref<Engine::Selectable> _selectable;
};

/// Colours the image on its object from a colour string ("#RRGGBB", "#RRGGBBAA", "#RGB",
/// "#RGBA" or a colour name); anything else leaves the colour as it is.
class SetImageColor : public Engine::Component {
 public:
  void SetColor(std::string_view color);
  void Awake() override;

 private:
  Engine::Ref<Engine::Image> _image;
};

/// Shows a slider's value as text: when enabled, and on every change from creation to
/// destruction (also while disabled), in the shortest form that reads back as the same float
/// (0.5 gives "0.5").
class SliderValueToText : public AdaptiveTextHolder {
 public:
  Engine::Ref<Engine::Slider> Source;

  /// The text holder's creation, then the subscription to `Source`.
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;
  /// `value` as this widget writes it.
  [[nodiscard]] static std::string Format(float value);

 private:
  void SetValue(float value);

  Engine::Ref<Engine::Slider> _subscribed;
  Engine::Subscription _subscription;
};

class SliderValueToTextRich : public RichTextHolder<SliderValueToText> {};

class SliderValueToTextPlain : public PlainTextHolder<SliderValueToText> {};

/// Shows "ver. " and the application's version, from creation.
class VersionLabel : public AdaptiveTextHolder {
 public:
  void Awake() override;
};

class VersionLabelRich : public RichTextHolder<VersionLabel> {};

class VersionLabelPlain : public PlainTextHolder<VersionLabel> {};

/// Lets the UI element on its object take pointer hits only inside the 2D collider on the same
/// object (a round button takes no taps in its rectangle's corners).
class Collider2DRaycastFilter : public Engine::Component, public Engine::IRaycastFilter {
 public:
  /// The screen point through `eventCamera` (nullptr on an overlay) onto the element's plane,
  /// tested against the collider; false where the plane cannot be reached or either is missing.
  [[nodiscard]] bool IsRaycastLocationValid(Engine::Vector2 screenPosition,
                                            Engine::Camera* eventCamera) override;
  void Awake() override;

 private:
  Engine::Ref<Engine::Collider2D> myCollider;
  Engine::Ref<Engine::RectTransform> rectTransform;
};

}  // namespace Corvane::UI
