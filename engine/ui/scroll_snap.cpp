/*
 * Turns a row or column of pages into a list that rests on one page at a time. The scroll state is
 * the content's anchored position, read and written as one offset that grows towards later pages,
 * so page i rests at i page lengths. Start lays the pages out and jumps to the first one shown.
 * Drags then write the offset directly, and their end picks a page through ChangePage, which sets
 * `gliding_` so that Update eases the offset to its target frame by frame.
 */
#include "engine/ui/scroll_snap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

RectTransform* ScrollSnap::Content() const {
  if (RectTransform* content = content_.Get()) return content;
  const Transform* own = GetTransform();
  if (own == nullptr || own->ChildCount() == 0) return nullptr;
  return RectTransform::Of(own->GetChild(0));
}

int32_t ScrollSnap::PageCount() const {
  const RectTransform* content = Content();
  return content != nullptr ? content->ChildCount() : 0;
}

float ScrollSnap::PageLength() const {
  const auto* own = RectTransform::Of(GetTransform());
  if (own == nullptr) return 0;
  const LayoutRect r = own->Rect();
  return Horizontal ? r.width : r.height;
}

void ScrollSnap::PlacePages() const {
  RectTransform* content = Content();
  if (content == nullptr) return;
  const float length = PageLength();
  for (int i = 0; i < content->ChildCount(); ++i) {
    auto* page = RectTransform::Of(content->GetChild(i));
    if (page == nullptr) continue;
    // Each page fills the view; page i sits i lengths along the list.
    page->SetAnchorMin({0.5f, 0.5f});
    page->SetAnchorMax({0.5f, 0.5f});
    const auto* own = RectTransform::Of(GetTransform());
    if (own != nullptr) page->SetSizeDelta(own->Rect().Size());
    const float along = static_cast<float>(i) * length;
    // Later pages go to the right, or downwards (negative y) in a vertical list.
    page->SetAnchoredPosition(Horizontal ? Vector2{along, 0} : Vector2{0, -along});
  }
}

float ScrollSnap::OffsetOf(int32_t page) const { return static_cast<float>(page) * PageLength(); }

float ScrollSnap::Offset() const {
  const RectTransform* content = Content();
  if (content == nullptr) return 0;
  const Vector2 p = content->AnchoredPosition();
  return Horizontal ? -p.x : p.y;
}

// The inverse of Offset: content moves left, or up in a vertical list, to bring later pages into
// view. The signs in both must agree with PlacePages.
void ScrollSnap::SetOffset(float offset) const {
  RectTransform* content = Content();
  if (content == nullptr) return;
  content->SetAnchoredPosition(Horizontal ? Vector2{-offset, 0} : Vector2{0, offset});
}

float ScrollSnap::UnitsPerPixel() const {
  const auto* own = RectTransform::Of(GetTransform());
  if (own == nullptr) return 1;
  const LayoutRect screen = own->ScreenRect();
  const LayoutRect local = own->Rect();
  const float pixels = Horizontal ? screen.width : screen.height;
  const float units = Horizontal ? local.width : local.height;
  // A view 400 units wide that covers 800 pixels gives 0.5. An empty screen rectangle falls back
  // to 1 instead of dividing by zero.
  return pixels > 0 ? units / pixels : 1;
}

void ScrollSnap::ChangePage(int32_t page) {
  const int32_t count = PageCount();
  page = count > 0 ? std::clamp(page, 0, count - 1) : 0;
  // Set before the early return, so a swipe too short to turn the page still glides back. The
  // event goes out when the glide begins, not when it ends.
  gliding_ = true;
  if (page == currentPage_) return;
  currentPage_ = page;
  OnPageChange.Invoke(currentPage_);
}

void ScrollSnap::GoToPage(int32_t page) { ChangePage(page); }

void ScrollSnap::Start() {
  PlacePages();
  const int32_t count = PageCount();
  currentPage_ = count > 0 ? std::clamp(StartingPage, 0, count - 1) : 0;
  SetOffset(OffsetOf(currentPage_));
}

void ScrollSnap::Update() {
  if (dragging_ || !gliding_) return;
  const float target = OffsetOf(currentPage_);
  const float now = Offset();
  // With SnapSpeed 10 and a 1/60 s frame, a sixth of the remaining way is covered. The cap at 1
  // stops a long frame from overshooting.
  const float share = std::min(1.0f, SnapSpeed * Time::UnscaledDelta());
  float next = now + (target - now) * share;
  // Easing by shares only creeps closer, so the last half unit is closed in one go.
  if (std::fabs(target - next) < 0.5f) {
    next = target;
    gliding_ = false;
  }
  SetOffset(next);
}

void ScrollSnap::OnBeginDrag(PointerEventData& eventData) {
  dragging_ = true;
  dragStart_ = eventData.pressPosition;
  // Only the movement after the press counts; the pages were where they were then.
  dragStartOffset_ = Offset();
  // Applies the movement made since the press at once; `dragging_` must already be set or OnDrag
  // returns.
  OnDrag(eventData);
}

void ScrollSnap::OnDrag(PointerEventData& eventData) {
  if (!dragging_) return;
  const Vector2 moved = eventData.position - dragStart_;
  // Content follows the finger: a swipe to the left shows the pages further right.
  const float along = Horizontal ? -moved.x : moved.y;
  SetOffset(dragStartOffset_ + along * UnitsPerPixel());
}

void ScrollSnap::OnEndDrag(PointerEventData& eventData) {
  OnDrag(eventData);
  dragging_ = false;
  const float length = PageLength();
  if (length <= 0) return;
  const float moved = Offset() - OffsetOf(currentPage_);
  int32_t page = static_cast<int32_t>(std::lround(Offset() / length));
  // With length 800 and page 1 current, releasing at 1000 rounds to page 1, but the 200 moved
  // passes 0.2 * 800 = 160, so page 2 is taken.
  if (page == currentPage_ && std::fabs(moved) >= SwipeThreshold * length)
    page += moved > 0 ? 1 : -1;
  ChangePage(page);
}

void ScrollSnap::Serialize(FieldVisitor& v) {
  Field(v, "content", content_);
  Field(v, "startingPage", StartingPage);
  Field(v, "horizontal", Horizontal);
  Field(v, "swipeThreshold", SwipeThreshold);
  Field(v, "snapSpeed", SnapSpeed);
  Field(v, "OnPageChange", OnPageChange);
}

}  // namespace Engine
