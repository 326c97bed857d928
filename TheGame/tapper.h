#pragma once
/// `Tapper`: the tapping bar of the lift. Taps raise a target that drains after a grace period;
/// the value follows it at a limited speed until it reaches 1 (won) or 0 (lost).

#include <string>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame {

class Tapper : public Engine::Component {
 public:
  Engine::Event<> OnStarted;  ///< raised by `StartTapper`
  Engine::Event<> OnSuccess;  ///< raised when the value reaches 1
  Engine::Event<> OnFail;     ///< raised when the value falls to 0
  /// The character's animator; its float parameter `AnimParamName` follows the value.
  Engine::Ref<Engine::Animator> CharacterAnimator;
  std::string AnimParamName;

  /// Greatest change of the value per second.
  [[nodiscard]] float Speed() const { return _speed; }
  void SetSpeed(float value) { _speed = value; }
  /// Added to the target per tap.
  [[nodiscard]] float IncreaseAmount() const { return _increaseAmount; }
  void SetIncreaseAmount(float value) { _increaseAmount = value; }
  /// Removed from the target per second once draining has begun.
  [[nodiscard]] float DecreaseAmount() const { return _decreaseAmount; }
  void SetDecreaseAmount(float value) { _decreaseAmount = value; }

  /// Seconds of scaled time after the start before the target drains.
  float DecreaseStartDelay = 1.0f;
  /// What the value moves towards; never clamped, so fast tapping may push it above 1.
  float TargetValue = 0.0f;

  /// How far the barbell is pushed up.
  [[nodiscard]] float Value() const { return _value; }

  /// Starts the game with the target at the value; draining begins `DecreaseStartDelay` seconds
  /// of scaled time from now. Raises `OnStarted`.
  void StartTapper();
  /// Ends the game as won and raises `OnSuccess`.
  void Success();
  /// Ends the game as lost and raises `OnFail`.
  void Fail();

  /// While running: at most one tap per frame (`PlayerTapDown`) raises the target, draining lowers
  /// it, the value moves towards it by at most `Speed` times the delta, and the animator receives
  /// the value (also in the frame that ends the game). Throws `Engine::NullReferenceException`
  /// after the value step when `CharacterAnimator` is not set.
  void Update() override;

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  /// Stores without a clamp; reaching 1 wins, reaching 0 loses.
  void SetValue(float value);

  float _speed = 0.2f;
  float _increaseAmount = 0.05f;
  float _decreaseAmount = 0.11f;
  float _value = 0.0f;
  bool _started = false;
  float _decreaseStartTime = 0.0f;  // scaled game time
};

}  // namespace TheGame
