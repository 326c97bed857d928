#pragma once
/// `InputMobileHandler`: touch-screen gestures of one finger: a tap (a short touch that hardly
/// moves) and a swipe (a touch that travels far enough before it lifts).

#include <cstdint>

#include "Corvane/Inputs/input_handler_base.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace Corvane::Inputs {

class InputMobileHandler : public InputHandlerBase {
 public:
  enum class SwipeDirection : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

  /// A tap lasts at most this many seconds of real time...
  float TapMaxSeconds = 0.35f;
  /// ...and moves at most this fraction of the screen's shorter side.
  float TapMaxMove = 0.04f;
  /// A swipe travels at least this fraction of the screen's shorter side.
  float SwipeMinDistance = 0.12f;

  /// Where the finger lifted (screen pixels, origin bottom left).
  Engine::Event<Engine::Vector2> OnTap;
  /// Where the swipe began and where it ended.
  Engine::Event<Engine::Vector2, Engine::Vector2> OnSwipe;
  /// The swipe's main direction, raised after `OnSwipe`.
  Engine::Event<SwipeDirection> OnSwipeDirection;

  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void UpdateInput() override;

 private:
  bool _tracking = false;
  int32_t _fingerId = 0;
  Engine::Vector2 _start;
  Engine::Vector2 _last;
  float _startTime = 0;
};

}  // namespace Corvane::Inputs
