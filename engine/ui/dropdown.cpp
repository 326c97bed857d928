/*
 * Keeps a list of options with one chosen index, and opens a pop-up list to change it. Show builds
 * a click-catching blocker and a column of items under the root canvas; an item hands its index
 * back through SetValue and then closes the list with Hide. Changes through Store are clamped,
 * shown in the caption and only then announced to listeners. The pop-up exists only while open,
 * and the reference to it is the sole record of that state.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/lifetime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace Engine {
namespace {

/// An item of an open list: choosing it sets the dropdown's value and closes the list.
class DropdownItem final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  DropdownItem(Dropdown* owner, int32_t index) : owner_(owner), index_(index) {}
  void OnPointerClick(PointerEventData&) override { Choose(); }
  void OnSubmit(BaseEventData&) override { Choose(); }

 private:
  // Hide tears down the object this item belongs to, so the owner is held in a local and index_ is
  // read beforehand. Listeners of the value run while the list is still open. Selecting the
  // dropdown last returns the selection from the vanishing item to it.
  void Choose() {
    Dropdown* owner = owner_.Get();
    if (owner == nullptr) return;
    owner->SetValue(index_);
    owner->Hide();
    owner->Select();
  }
  Ref<Dropdown> owner_;
  int32_t index_;
};

/// Covers the screen behind an open list; a click on it closes the list.
class DropdownBlocker final : public Component, public IPointerClickHandler {
 public:
  explicit DropdownBlocker(Dropdown* owner) : owner_(owner) {}
  void OnPointerClick(PointerEventData&) override {
    if (Dropdown* owner = owner_.Get()) owner->Hide();
  }

 private:
  Ref<Dropdown> owner_;
};

// Clearing the reference makes IsExpanded report closed right away, and a null reference passes
// through unharmed, so Hide may be called repeatedly.
void DestroyNow(Ref<SceneObject>& ref) {
  if (SceneObject* object = ref.Get()) {
    object->SetActive(false);  // gone from drawing and raycasts at once
    Destroy(object);
  }
  ref = nullptr;
}

}  // namespace

void Dropdown::OptionData::Serialize(FieldVisitor& v) {
  Field(v, "text", text);
  Field(v, "image", image);
}

// A shorter list can push the value down: 4 with three options becomes 2, and listeners are told.
// The refresh is still needed, since Store returns early when the index stays the same though its
// text may differ.
void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  Store(value_, true);
  RefreshShownValue();
}

// The value stays put, but the first option added to an empty list becomes the shown one, hence
// the refresh.
void Dropdown::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& captions) {
  for (const std::string& caption : captions) options_.push_back({caption, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  // Set directly, not through Store, so listeners are not told.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::SetValue(int32_t value) { Store(value, true); }
void Dropdown::SetValueWithoutNotify(int32_t value) { Store(value, false); }

void Dropdown::Store(int32_t value, bool notify) {
  // With no options `last` is 0, not -1; std::clamp requires its upper bound not to be below the
  // lower one.
  const int32_t last = std::max<int32_t>(0, static_cast<int32_t>(options_.size()) - 1);
  value = std::clamp(value, 0, last);
  if (value == value_) return;
  value_ = value;
  // The caption is updated before the event, so a listener already sees the new state.
  RefreshShownValue();
  if (notify) OnValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  // Null when there are no options, which blanks the caption and hides the image.
  const OptionData* shown = value_ < static_cast<int32_t>(options_.size())
                                ? &options_[static_cast<std::size_t>(value_)]
                                : nullptr;
  if (RichTextLabel* caption = captionText_.Get()) caption->SetText(shown ? shown->text : "");
  if (Image* image = captionImage_.Get()) {
    image->SetSprite(shown ? shown->image.Get() : nullptr);
    image->SetEnabled(image->GetSprite() != nullptr);
  }
}

void Dropdown::SetCaptionText(RichTextLabel* label) {
  captionText_ = label;
  RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* image) {
  captionImage_ = image;
  RefreshShownValue();
}

bool Dropdown::IsExpanded() const { return list_.Get() != nullptr; }

// Leaves out items that were destroyed or switched off since the list opened.
std::vector<Selectable*> Dropdown::ListItems() const {
  std::vector<Selectable*> items;
  for (const Ref<Selectable>& ref : items_) {
    if (Selectable* s = ref.Get(); s != nullptr && s->IsActiveAndEnabled()) items.push_back(s);
  }
  return items;
}

// Items are built from the options as they are now; later changes appear the next time the list
// opens.
void Dropdown::Show() {
  if (IsExpanded() || !IsInteractable()) return;
  const auto* own = RectTransform::Of(GetTransform());
  Canvas* canvas = GetComponentInParent<Canvas>();
  // The pop-up goes under the outermost canvas, so the blocker can cover all of it and not just a
  // nested part.
  if (canvas != nullptr) canvas = canvas->RootCanvas();
  if (own == nullptr || canvas == nullptr) return;
  auto* root = RectTransform::Of(canvas->GetTransform());
  if (root == nullptr) return;
  // The corners read below must reflect the current screen and scale.
  canvas->UpdateCanvasLayout();

  // The blocker and the list are the canvas's last children, so they draw above the rest.
  SceneObject* blocker = SceneObject::Create(Name() + " Blocker", root);
  blocker->AddComponent<RectTransform>()->StretchToParent();
  // Invisible, but it gives the blocker an area for the pointer to hit.
  blocker->AddComponent<Image>()->SetColor(Color::Clear());
  blocker->AddComponent<DropdownBlocker>(this);
  blocker_ = blocker;

  const std::array<Vector3, 4> corners = own->WorldCorners();
  // Converting to the root's local space yields canvas units, so the scale factor needs no
  // handling here.
  const Vector3 bottomLeft = root->InverseTransformPoint(corners[0]);
  const Vector3 bottomRight = root->InverseTransformPoint(corners[3]);
  const float count = static_cast<float>(options_.size());
  SceneObject* list = SceneObject::Create(Name() + " List", root);
  auto* listRect = list->AddComponent<RectTransform>();
  // The top left pivot hangs the list from the dropdown's bottom left corner. It takes the
  // dropdown's width, and five options at an ItemHeight of 30 make it 150 high.
  listRect->SetPivot({0, 1});
  listRect->SetSizeDelta({bottomRight.x - bottomLeft.x, ItemHeight * count});
  listRect->SetAnchoredPosition(bottomLeft.XY() - root->Rect().Center());
  list->AddComponent<Image>()->SetColor(ListColor);
  list_ = list;

  items_.clear();
  for (std::size_t i = 0; i < options_.size(); ++i) {
    SceneObject* item = SceneObject::Create("Item " + std::to_string(i), listRect);
    auto* rect = item->AddComponent<RectTransform>();
    // Anchored along the list's top edge at full width; with an ItemHeight of 30, item 2 starts 60
    // units below the top.
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, ItemHeight});
    rect->SetAnchoredPosition({0, -ItemHeight * static_cast<float>(i)});
    item->AddComponent<Image>()->SetColor(ListColor);
    auto* choice = item->AddComponent<DropdownItem>(this, static_cast<int32_t>(i));
    Navigation vertical;
    vertical.mode = Navigation::Mode::Vertical;
    choice->SetNavigation(vertical);
    items_.emplace_back(choice);
    SceneObject* caption = SceneObject::Create("Caption", rect);
    auto* captionRect = caption->AddComponent<RectTransform>();
    captionRect->StretchToParent();
    // On a stretched rectangle a negative size is an inset: the caption is 15 units narrower than
    // its item at an ItemHeight of 30.
    captionRect->SetSizeDelta({-ItemHeight / 2, 0});
    auto* label = caption->AddComponent<RichTextLabel>();
    label->SetText(options_[i].text);
    label->SetFontSize(ItemHeight * 0.5f);
    label->SetAlignment(TextAnchor::MiddleLeft);
    label->SetWrapText(false);
    // Keeps the text from taking pointer hits, leaving them to the item behind it.
    label->SetRaycastTarget(false);
    label->SetTextColor(ItemTextColor);
  }
  // Up and down stay within the open list, whatever lies under it on the screen.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Runs as a second pass because an item's lower neighbour must exist before it can be linked.
    // The ends get empty references, so the selection does not wrap around.
    Navigation within;
    within.mode = Navigation::Mode::Explicit;
    within.selectOnUp = i > 0 ? items_[i - 1] : Ref<Selectable>();
    within.selectOnDown = i + 1 < items_.size() ? items_[i + 1] : Ref<Selectable>();
    items_[i]->SetNavigation(within);
  }
  // Starts on the current choice; an empty list has nothing to select.
  if (value_ < static_cast<int32_t>(items_.size()))
    items_[static_cast<std::size_t>(value_)]->Select();
}

void Dropdown::Hide() {
  DestroyNow(list_);
  DestroyNow(blocker_);
  items_.clear();
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (IsExpanded())
    Hide();
  else
    Show();
}

// Submitting while the list is open changes nothing, because Show returns early.
void Dropdown::OnSubmit(BaseEventData&) { Show(); }
void Dropdown::OnCancel(BaseEventData&) { Hide(); }

void Dropdown::OnDisable() {
  // The pop-up is a child of the root canvas, not of this object, so it would stay on screen if it
  // were not closed here.
  Hide();
  Selectable::OnDisable();
}

// An open list is not recorded; Show rebuilds its objects from the options.
void Dropdown::Serialize(FieldVisitor& v) {
  Selectable::Serialize(v);
  Field(v, "options", options_);
  Field(v, "value", value_);
  Field(v, "captionText", captionText_);
  Field(v, "captionImage", captionImage_);
  Field(v, "itemHeight", ItemHeight);
  Field(v, "OnValueChanged", OnValueChanged);
}

}  // namespace Engine
