#pragma once
/// A scroll-snap list: pages side by side (the children of `Content`), one page in view. A
/// swipe past `SwipeThreshold` of a page moves to the next or previous page; the list then
/// glides until the page sits exactly in view. `OnPageChange` tells the new page.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_data.h"

namespace Engine {

class RectTransform;

class ScrollSnap : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  /// Raised with the new current page.
  Event<int32_t> OnPageChange;

  /// The page shown when the list starts (on its first frame).
  int32_t StartingPage = 0;
  /// Pages run left to right; otherwise top to bottom.
  bool Horizontal = true;
  /// Share of a page a swipe must cover to turn it.
  float SwipeThreshold = 0.2f;
  /// How fast the list glides into place (the share of the way covered per 1/60 s is about
  /// SnapSpeed / 60).
  float SnapSpeed = 10;

  /// The holder of the pages; the first child when not set.
  [[nodiscard]] RectTransform* Content() const;
  void SetContent(RectTransform* content) { content_ = content; }
  [[nodiscard]] int32_t PageCount() const;
  /// The page in view (or being glided to).
  [[nodiscard]] int32_t CurrentPage() const { return currentPage_; }
  /// Glides to `page` (clamped to the pages there are).
  void GoToPage(int32_t page);
  void NextPage() { GoToPage(currentPage_ + 1); }
  void PreviousPage() { GoToPage(currentPage_ - 1); }
  /// Whether the list is still gliding or being dragged.
  [[nodiscard]] bool IsMoving() const { return dragging_ || gliding_; }

  void Start() override;
  void Update() override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void Serialize(FieldVisitor& v) override;

 private:
  /// The page's length along the list (the list's own rectangle), in canvas units.
  [[nodiscard]] float PageLength() const;
  /// Lays the pages out side by side, one page length apart.
  void PlacePages() const;
  [[nodiscard]] float OffsetOf(int32_t page) const;
  void SetOffset(float offset) const;
  [[nodiscard]] float Offset() const;
  /// Canvas units per screen pixel along the list.
  [[nodiscard]] float UnitsPerPixel() const;
  void ChangePage(int32_t page);

  Ref<RectTransform> content_;
  int32_t currentPage_ = 0;
  bool dragging_ = false;
  bool gliding_ = false;
  float dragStartOffset_ = 0;
  Vector2 dragStart_;
};

}  // namespace Engine
