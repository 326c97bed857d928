/*
 * Implements self-contained UI components that share no state with one another and are driven by
 * the engine's lifecycle calls. Several look up the component they act on in Awake() and keep a
 * reference, which later calls test before use, so a missing target turns the call into a no-op.
 * Timed widgets start their clocks in OnEnable() and act in Update(); the others write to their
 * target as soon as they are called. Numbers travel as text: they are formatted on every write and
 * parsed back strictly when a shown number is stepped.
 */
#include "Corvane/UI/widgets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/html_color.h"

namespace Corvane::UI {

// ---------------------------------------------------------------- AnimatedIntCountDrawer

void AnimatedIntCountDrawer::Play() {
  // The value is cleared before enabling, so that the Show() inside OnEnable() writes 0 and not
  // the end of the previous count.
  _currentValue = 0;
  SetEnabled(true);
}

void AnimatedIntCountDrawer::Play(int32_t targetValue) {
  TargetValue = targetValue;
  Play();
}

void AnimatedIntCountDrawer::Play(int32_t targetValue, float delay) {
  TargetValue = targetValue;
  AnimationDelay = delay;
  Play();
}

void AnimatedIntCountDrawer::Play(int32_t targetValue, float delay, float speed) {
  TargetValue = targetValue;
  AnimationDelay = delay;
  AnimationSpeed = speed;
  Play();
}

void AnimatedIntCountDrawer::Awake() { _text = GetComponent<Engine::Text>(); }

void AnimatedIntCountDrawer::OnEnable() {
  Show();
  _totalTime = 0;
  _currentStepTime = 0;
}

// A frame either adds its time to _currentStepTime or, once that holds at least one unit, spends
// it on steps. With AnimationSpeed 0.5 and 1.25 seconds stored, the next frame adds 2 to the value
// and keeps 0.25 for later.
void AnimatedIntCountDrawer::Update() {
  const float dt = Engine::Time::Delta();
  _totalTime += dt;
  if (_totalTime < AnimationDelay) return;
  int64_t steps = 0;
  // Written as a negation so that NaN takes this branch along with zero and negative speeds; none
  // of them can serve as the divisor below.
  if (!(AnimationSpeed > 0)) {
    // No time per unit: the whole count is one step.
    steps = std::numeric_limits<int64_t>::max() / 2;
  } else {
    if (_currentStepTime < AnimationSpeed) {
      _currentStepTime += dt;
      return;
    }
    // Clamped before the conversion: a huge ratio is no integer a 64-bit number holds.
    const double ratio = std::floor(static_cast<double>(_currentStepTime) / AnimationSpeed);
    // The cap of 4.0e18 lies well under the 64-bit maximum of about 9.2e18, so adding the current
    // 32-bit value to it cannot overflow.
    steps = static_cast<int64_t>(std::min(ratio, 4.0e18));
    _currentStepTime = std::fmod(_currentStepTime, AnimationSpeed);
  }
  // The sum is made in 64 bits and cut to the target before narrowing, so the result fits an
  // int32_t however many steps are due.
  _currentValue = static_cast<int32_t>(
      std::min(static_cast<int64_t>(_currentValue) + steps, static_cast<int64_t>(TargetValue)));
  Show();
  // Disabling ends the updates; the timers are reset by OnEnable() at the next start.
  if (_currentValue >= TargetValue) SetEnabled(false);
}

void AnimatedIntCountDrawer::Show() {
  if (Engine::Text* text = _text.Get()) text->SetText(std::to_string(_currentValue));
}

void AnimatedIntCountDrawer::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "TargetValue", TargetValue);
  Engine::Field(v, "AnimationDelay", AnimationDelay);
  Engine::Field(v, "AnimationSpeed", AnimationSpeed,
                {.tooltip = "How many seconds will it take to switch to the next value"});
}

// ---------------------------------------------------------------- AutoScroll

void AutoScroll::OnEnable() { _allowedTime = Engine::Time::Scaled() + Delay; }

void AutoScroll::Update() {
  if (Engine::Time::Scaled() < _allowedTime) return;
  // Scaling by the frame's time keeps the speed independent of the frame rate: with Amount 1, a
  // frame of 0.02 seconds moves the bar by 0.02.
  if (Engine::Scrollbar* scrollbar = TargetScrollbar.Get())
    scrollbar->SetValue(scrollbar->Value() + Amount * Engine::Time::Delta());
}

void AutoScroll::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Delay", Delay);
  Engine::Field(v, "Amount", Amount);
  Engine::Field(v, "TargetScrollbar", TargetScrollbar);
}

// ---------------------------------------------------------------- ChangeIntValueInText

namespace {

/// A 32-bit signed decimal number with white space around it and an optional sign.
bool ParseInt32(std::string_view text, int32_t& value) {
  // std::from_chars skips no white space, so both ends are trimmed by hand; the fixed set of
  // characters does not depend on the locale as std::isspace does.
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a leading minus but no plus, so the plus is removed here and
  // remembered for the check on a second sign.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  // A sign alone, or a second one ("+-1"), is no number.
  if (text.empty() || text.front() == '+' || (text.front() == '-' && (plus || text.size() == 1)))
    return false;
  int32_t parsed = 0;
  // The whole text has to be consumed: "12a" stops early and "2147483648" is out of range, and
  // both return false with `value` untouched.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

// Adds in unsigned arithmetic, where overflow is defined, since a signed overflow would be
// undefined behaviour. 2147483647 stepped by 1 becomes -2147483648, and a `by` of -1 wraps the
// other way.
int32_t Wrapped(int32_t value, int32_t by) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(by));
}

}  // namespace

// The input field wins when both targets are set; Step() uses the same order, so both act on the
// same number.
void ChangeIntValueInText::SetValue(int32_t value) {
  if (Engine::InputField* input = TargetInput.Get())
    input->SetText(std::to_string(value));
  else if (Engine::Text* text = TargetText.Get())
    text->SetText(std::to_string(value));
}

void ChangeIntValueInText::PlusOne() { Step(1); }
void ChangeIntValueInText::MinusOne() { Step(-1); }

// The number is read back from the target on each step and no copy is kept, so edits made by the
// user count. The text is rewritten in plain form: " +007 " stepped by 1 becomes "8".
void ChangeIntValueInText::Step(int32_t by) {
  int32_t value = 0;
  if (Engine::InputField* input = TargetInput.Get()) {
    if (ParseInt32(input->Text(), value)) input->SetText(std::to_string(Wrapped(value, by)));
  } else if (Engine::Text* text = TargetText.Get()) {
    if (ParseInt32(text->GetText(), value)) text->SetText(std::to_string(Wrapped(value, by)));
  }
}

void ChangeIntValueInText::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "TargetInput", TargetInput,
                {.tooltip = "Set only ONE property - Input or Text!"});
  Engine::Field(v, "TargetText", TargetText, {.tooltip = "Set only ONE property - Input or Text!"});
}

// ---------------------------------------------------------------- GraphicColorSwitcher

void GraphicColorSwitcher::SetSwitchedOn(bool on) {
  _switchedOn = on;
  Apply();
}

// Goes straight to SetSwitchedOn(), not through Switch(bool), so a subclass that overrides only
// the other overload does not see this call.
void GraphicColorSwitcher::Switch() { SetSwitchedOn(!_switchedOn); }

void GraphicColorSwitcher::Switch(bool isOn) { SetSwitchedOn(isOn); }

void GraphicColorSwitcher::Awake() { _graphic = GetComponent<Engine::Graphic>(); }

// Colours the graphic from the stored state, which also covers a state set before Awake() had
// found the graphic.
void GraphicColorSwitcher::Start() { Apply(); }

void GraphicColorSwitcher::Apply() {
  if (Engine::Graphic* graphic = _graphic.Get())
    graphic->SetColor(_switchedOn ? SwitchedOnColor : SwitchedOffColor);
}

void GraphicColorSwitcher::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "SwitchedOnColor", SwitchedOnColor);
  Engine::Field(v, "SwitchedOffColor", SwitchedOffColor);
  Engine::Field(v, "_switchedOn", _switchedOn);
}

// ---------------------------------------------------------------- SelectThisOnEnable

void SelectThisOnEnable::Awake() { _selectable = GetComponent<Engine::Selectable>(); }

void SelectThisOnEnable::OnEnable() {
  Engine::EventSystem* events = Engine::EventSystem::Current();
  Engine::Selectable* selectable = _selectable.Get();
  if (events != nullptr && selectable != nullptr)
    events->SetSelectedGameObject(selectable->GetSceneObject());
}

// ---------------------------------------------------------------- SetImageColor

void SetImageColor::Awake() { _image = GetComponent<Engine::Image>(); }

// The colour is not remembered: a call made before Awake() has found the image is lost.
void SetImageColor::SetColor(std::string_view color) {
  Engine::Image* image = _image.Get();
  if (image == nullptr || color.empty()) return;
  Engine::Color parsed = image->GetColor();
  if (Engine::TryParseHtmlColor(color, parsed)) image->SetColor(parsed);
}

// ---------------------------------------------------------------- SliderValueToText

std::string SliderValueToText::Format(float value) {
  char buffer[64];
  // Plain digits over the range people read (0.0001, not 1e-04), exponents beyond it.
  const float magnitude = std::fabs(value);
  // Magnitude is used for the choice only, so the sign survives. NaN fails each comparison and
  // infinity the upper bound, so both take the general form. 0.0001 gives "0.0001", while 1e20
  // gives "1e+20".
  const bool plain = magnitude == 0 || (magnitude >= 1e-5f && magnitude < 1e15f);
  const auto [end, error] =
      plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
            : std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return {};
  return std::string(buffer, end);
}

void SliderValueToText::Awake() {
  AdaptiveTextHolder::Awake();
  if (Engine::Slider* slider = Source.Get()) {
    // The slider listened to is kept apart from Source, which is public and may be reassigned;
    // OnDestroy() must remove the listener from the slider that received it. A slider assigned to
    // Source later is read by OnEnable() but not listened to.
    _subscribed = slider;
    _subscription = slider->OnValueChanged.AddListener(this, &SliderValueToText::SetValue);
  }
}

void SliderValueToText::OnEnable() {
  // The listener hears only later changes, so the value the slider already has is fetched here.
  if (const Engine::Slider* slider = Source.Get()) SetValue(slider->Value());
}

void SliderValueToText::OnDestroy() {
  if (Engine::Slider* slider = _subscribed.Get())
    slider->OnValueChanged.RemoveListener(_subscription);
  _subscription = {};
}

void SliderValueToText::SetValue(float value) { SetText(Format(value)); }

void SliderValueToText::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Source", Source);
}

// ---------------------------------------------------------------- VersionLabel

void VersionLabel::Awake() {
  AdaptiveTextHolder::Awake();
  SetText("ver. " + Engine::Application::Version());
}

// ---------------------------------------------------------------- Collider2DRaycastFilter

void Collider2DRaycastFilter::Awake() {
  myCollider = GetComponent<Engine::Collider2D>();
  rectTransform = Engine::RectTransform::Of(GetTransform());
}

// Takes the point from screen to the element's local plane and on to world space, because the
// collider is tested in world coordinates. Only x and y of the world point count.
bool Collider2DRaycastFilter::IsRaycastLocationValid(Engine::Vector2 screenPosition,
                                                     Engine::Camera* /*eventCamera*/) {
  const Engine::RectTransform* rect = rectTransform.Get();
  const Engine::Collider2D* collider = myCollider.Get();
  if (rect == nullptr || collider == nullptr) return false;
  // The element's own canvas sees the point through the same camera the event system used.
  Engine::Vector2 local;
  if (!rect->ScreenPointToLocal(screenPosition, local)) return false;
  const Engine::Vector3 world = rect->TransformPoint({local.x, local.y, 0});
  return collider->OverlapPoint({world.x, world.y});
}

}  // namespace Corvane::UI
