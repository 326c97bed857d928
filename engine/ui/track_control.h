#pragma once
/// What a slider and a scrollbar share: a value laid along a track in one of four directions,
/// the pointer's place on that track, and keyboard steps along it.

#include <cstdint>
#include <optional>

#include "engine/core/math.h"
#include "engine/ui/selectable.h"

namespace Engine {

class RectTransform;

class TrackControl : public Selectable,
                     public IDragHandler,
                     public IInitializePotentialDragHandler {
 public:
  enum class Direction : int32_t {
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3
  };

  [[nodiscard]] Direction GetDirection() const { return direction_; }
  void SetDirection(Direction direction);

  /// The value follows the pointer from the press on, without a drag threshold.
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  /// Along the track, steps the value (`Step`); across it, or when not interactable, moves the
  /// selection as any selectable does.
  void OnMove(AxisEventData& eventData) override;

 protected:
  [[nodiscard]] bool Horizontal() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
  }
  [[nodiscard]] bool Reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }
  /// The screen point's place along the track, 0 at its left or bottom edge and 1 at the other
  /// (not clamped). The track is the parent of `part` (the fill or the handle), else this
  /// control's own rectangle; nullopt when the point misses its plane or the track is empty.
  [[nodiscard]] std::optional<float> TrackPosition(Vector2 screen, const RectTransform* part) const;

  /// One keyboard step towards the larger value (`up`) or the smaller.
  virtual void Step(bool up) = 0;
  virtual void UpdateVisuals() = 0;

  Direction direction_ = Direction::LeftToRight;
};

}  // namespace Engine
