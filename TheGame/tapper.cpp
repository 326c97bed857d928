/*
 * Sets taps against a steady drain. Each frame `Update` shifts `TargetValue`, moves `_value`
 * towards it at a limited speed and passes the result to the animator. `SetValue` ends the game
 * through `Success` or `Fail`, which clear `_started`, so later frames do nothing until
 * `StartTapper` runs again.
 */
#include "TheGame/tapper.h"

#include <cmath>

#include "TheGame/player_tap.h"
#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/time.h"

namespace TheGame {
namespace {

/// `current` moved towards `target` by at most `maxDelta`, landing on the target when closer.
float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself keeps the value from overshooting and swinging around it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void Tapper::StartTapper() {
  _started = true;
  // Fixed as a moment in time, so changing `DecreaseStartDelay` during a game takes effect at the
  // next start.
  _decreaseStartTime = Engine::Time::Scaled() + DecreaseStartDelay;
  TargetValue = _value;
  OnStarted.Invoke();
}

void Tapper::Success() {
  _started = false;
  OnSuccess.Invoke();
}

void Tapper::Fail() {
  _started = false;
  OnFail.Invoke();
}

void Tapper::Update() {
  if (!_started) return;
  // The frame's input state holds one press however many arrived since the last frame.
  if (PlayerTapDown()) TargetValue += _increaseAmount;
  const float delta = Engine::Time::Delta();
  // With the defaults a tap adds 0.05 and a second of draining takes 0.11, so about 2.2 taps a
  // second hold the target level.
  if (Engine::Time::Scaled() >= _decreaseStartTime) TargetValue -= _decreaseAmount * delta;
  SetValue(MoveTowards(_value, TargetValue, _speed * delta));

  Engine::Animator* animator = CharacterAnimator.Get();
  if (animator == nullptr) {
    throw Engine::NullReferenceException("Tapper on \"" + Name() +
                                         "\": CharacterAnimator is not set.");
  }
  animator->SetFloat(AnimParamName, _value);
}

void Tapper::SetValue(float value) {
  // Stored before the event is raised, so its listeners read the final value.
  _value = value;
  if (value >= 1.0f)
    Success();
  else if (value <= 0.0f)
    Fail();
}

void Tapper::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "OnStarted", OnStarted);
  Engine::Field(v, "OnSuccess", OnSuccess);
  Engine::Field(v, "OnFail", OnFail);
  Engine::Field(v, "CharacterAnimator", CharacterAnimator);
  Engine::Field(v, "AnimParamName", AnimParamName);
  Engine::Field(v, "_speed", _speed);
  Engine::Field(v, "_increaseAmount", _increaseAmount, {.tooltip = "Add percentage per tap"});
  Engine::Field(v, "_decreaseAmount", _decreaseAmount, {.tooltip = "Remove percentage per second"});
  Engine::Field(v, "DecreaseStartDelay", DecreaseStartDelay);
  Engine::Field(v, "TargetValue", TargetValue);
  Engine::Field(v, "_value", _value);
}

}  // namespace TheGame
