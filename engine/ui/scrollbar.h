#pragma once
/// A scrollbar: a value from 0 to 1 shown by a handle whose length is `Size`; dragged,
/// stepped by the keyboard or set by code.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace Engine {

class RectTransform;

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
 public:
  enum class Direction : int32_t {
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3
  };

  /// Raised with the new value when it changes.
  Event<float> OnValueChanged;

  [[nodiscard]] float Value() const { return value_; }
  /// Kept within 0 to 1 (and on a step when `NumberOfSteps` is above 1).
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  /// The handle's share of the track, 0 to 1.
  [[nodiscard]] float Size() const { return size_; }
  void SetSize(float size);
  /// 0 or 1: any value; more: that many evenly spaced values.
  [[nodiscard]] int32_t NumberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int32_t steps);
  [[nodiscard]] Direction GetDirection() const { return direction_; }
  void SetDirection(Direction direction);
  [[nodiscard]] RectTransform* HandleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* rect);

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnEnable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  void Store(float value, bool notify);
  void UpdateVisuals();
  [[nodiscard]] bool Horizontal() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
  }
  [[nodiscard]] bool Reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }
  /// The pointer's position along the track, 0 to 1, or a negative number when off-plane.
  [[nodiscard]] float TrackPosition(Vector2 screen) const;

  float value_ = 0;
  float size_ = 0.2f;
  int32_t steps_ = 0;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> handleRect_;
  float grabOffset_ = 0;
};

}  // namespace Engine
