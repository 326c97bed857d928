/*
 * Follows one finger from landing to lifting and decides at the lift whether it made a tap, a
 * swipe or neither. The tracking fields carry the gesture from frame to frame, and other fingers
 * are ignored until the followed one ends or is canceled. Distance is taken as a fraction of the
 * screen's shorter side and time is unscaled.
 */
#include "Corvane/Inputs/input_mobile_handler.h"

#include <cmath>

#include "Corvane/Inputs/screen_space.h"
#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace Corvane::Inputs {

void InputMobileHandler::UpdateInput() {
  using Engine::Input;
  using Engine::TouchPhase;
  // At least 1, so the division below is always defined.
  const float side = ShorterScreenSide();
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Engine::Touch touch = Input::GetTouch(i);
    if (!_tracking) {
      // One finger at a time: the first that lands while none is followed.
      if (touch.phase != TouchPhase::Began) continue;
      _tracking = true;
      _fingerId = touch.fingerId;
      _start = _last = touch.position;
      _startTime = Engine::Time::Unscaled();
      continue;
    }
    if (touch.fingerId != _fingerId) continue;
    _last = touch.position;
    if (touch.phase == TouchPhase::Canceled) {
      // A canceled touch raises nothing and frees the handler for the next finger.
      _tracking = false;
      continue;
    }
    if (touch.phase != TouchPhase::Ended) continue;
    _tracking = false;
    const Engine::Vector2 travel = touch.position - _start;
    const float distance = travel.Magnitude() / side;
    const float seconds = Engine::Time::Unscaled() - _startTime;
    // With the default limits and a shorter side of 1000 pixels, 150 pixels (0.15) is a swipe, 30
    // (0.03) a tap if quick enough, and 80 (0.08) neither.
    if (distance >= SwipeMinDistance) {
      OnSwipe.Invoke(_start, touch.position);
      SwipeDirection direction;
      // A tie counts as horizontal: a travel of (-60, 60) is Left.
      if (std::fabs(travel.x) >= std::fabs(travel.y))
        direction = travel.x < 0 ? SwipeDirection::Left : SwipeDirection::Right;
      else
        direction = travel.y < 0 ? SwipeDirection::Down : SwipeDirection::Up;
      OnSwipeDirection.Invoke(direction);
    } else if (distance <= TapMaxMove && seconds <= TapMaxSeconds) {
      OnTap.Invoke(touch.position);
    }
  }
}

void InputMobileHandler::Serialize(Engine::FieldVisitor& v) {
  InputHandlerBase::Serialize(v);
  Engine::Field(v, "TapMaxSeconds", TapMaxSeconds);
  Engine::Field(v, "TapMaxMove", TapMaxMove);
  Engine::Field(v, "SwipeMinDistance", SwipeMinDistance);
  Engine::Field(v, "OnTap", OnTap);
  Engine::Field(v, "OnSwipe", OnSwipe);
  Engine::Field(v, "OnSwipeDirection", OnSwipeDirection);
}

}  // namespace Corvane::Inputs
