/*
 * Edits one line of UTF-8 text from the keyboard while a field has focus. The caret and the
 * character limit count code points, and byte offsets are looked up only where the string is cut.
 * Text changes go through Store, which applies the limit, keeps the caret in range, refreshes the
 * visuals and raises the change event. Shared UI state holds the focused field, so activating one
 * ends the edit of another, and Update reads keys only from the frame after focusing.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/internal/ui_state.h"

namespace Engine {
namespace {

/// Byte offsets of each code point, plus the end.
std::vector<std::size_t> Boundaries(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a code point and are skipped. "aé", stored as 61 C3 A9,
  // gives 0, 1, 3, and an empty string gives just 0. The end entry lets a caret behind the last
  // character be looked up too.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
  }
  at.push_back(s.size());
  return at;
}

int32_t Length(const std::string& s) { return static_cast<int32_t>(Boundaries(s).size()) - 1; }

/// The code points of `s` with their bytes.
std::vector<std::pair<uint32_t, std::string>> CodePoints(const std::string& s) {
  std::vector<std::pair<uint32_t, std::string>> out;
  const std::vector<std::size_t> at = Boundaries(s);
  for (std::size_t k = 0; k + 1 < at.size(); ++k) {
    std::string bytes = s.substr(at[k], at[k + 1] - at[k]);
    const auto lead = static_cast<unsigned char>(bytes[0]);
    uint32_t cp = lead;
    if (bytes.size() > 1) {
      // The mask strips the length bits from the lead byte. For C3 A9 it is 0xFF >> 3 = 0x1F,
      // leaving 3, and (3 << 6) | 0x29 makes 0xE9, the code point of é.
      cp = lead & (0xFF >> (bytes.size() + 1));
      for (std::size_t b = 1; b < bytes.size(); ++b)
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[b]) & 0x3F);
    }
    out.emplace_back(cp, std::move(bytes));
  }
  return out;
}

constexpr float kCaretBlink = 1.0f;  // seconds per on-off cycle

}  // namespace

// The shared reference alone is not enough: a field that is disabled or no longer focused is
// reported as none.
InputField* InputField::FocusedField() {
  InputField* field = internal::Ui().focusedField.Get();
  return field != nullptr && field->focused_ && field->IsActiveAndEnabled() ? field : nullptr;
}

void InputField::SetText(std::string text) { Store(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Store(std::move(text), false); }

// The cut falls on a code point boundary and comes before the comparison, so text that differs
// only beyond the limit counts as unchanged and raises nothing. The caret is clamped before Show,
// which places the caret image by it, and the event goes last, when the field is consistent.
void InputField::Store(std::string text, bool notify) {
  if (characterLimit_ > 0 && Length(text) > characterLimit_)
    text.resize(Boundaries(text)[static_cast<std::size_t>(characterLimit_)]);
  if (text == text_) return;
  text_ = std::move(text);
  caret_ = std::min(caret_, Length(text_));
  Show();
  if (notify) OnValueChanged.Invoke(text_);
}

void InputField::SetTextComponent(Engine::Text* text) {
  textComponent_ = text;
  Show();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  placeholder_ = placeholder;
  Show();
}

void InputField::SetCharacterLimit(int32_t limit) {
  // A negative limit becomes 0, meaning none. Storing the present text again cuts it to the new
  // limit and raises the event only if something was lost.
  characterLimit_ = std::max(0, limit);
  Store(text_, true);
}

void InputField::SetCaretPosition(int32_t position) {
  caret_ = std::clamp(position, 0, Length(text_));
  Show();
}

bool InputField::CaretVisible() const {
  if (!focused_) return false;
  // The time since focusing is taken within the cycle: 0.3 s is visible, 0.7 s hidden, 1.2 s
  // visible again. Counting from focusTime_ makes the caret start out visible.
  return std::fmod(Time::Unscaled() - focusTime_, kCaretBlink) < kCaretBlink / 2;
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  // The other field ends its edit, and raises its event, before this one takes over the shared
  // reference.
  if (InputField* other = FocusedField(); other != nullptr && other != this)
    other->DeactivateInputField();
  focused_ = true;
  internal::Ui().focusedField = this;
  // Kept so that Escape can put it back.
  textBeforeEdit_ = text_;
  caret_ = Length(text_);
  focusFrame_ = Time::FrameCount();
  focusTime_ = Time::Unscaled();
  // Selecting the field's object is what lets a later change of selection end the edit through
  // OnDeselect. The focus is already set by now, so a nested activation would return at once.
  if (EventSystem* system = EventSystem::Current();
      system != nullptr && system->CurrentSelectedGameObject() != GetSceneObject())
    Select();
  Show();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  EndEdit();
}

void InputField::EndEdit() {
  // Cleared before the event, so a handler that deselects or deactivates the field does not end
  // the same edit twice.
  focused_ = false;
  // The shared reference is dropped only if it still names this field, or another field's focus
  // would be lost.
  if (internal::Ui().focusedField.Get() == this) internal::Ui().focusedField = nullptr;
  Show();
  OnEndEdit.Invoke(text_);
}

// Judges one typed code point against the text built so far, with `at` as the caret index. Only
// Insert calls it, so text passed to SetText is not filtered by content type.
bool InputField::Accepts(uint32_t cp, int32_t at, const std::string& current) const {
  if (cp < 0x20 || cp == 0x7F) return false;  // control characters never go into a line
  const bool digit = cp >= '0' && cp <= '9';
  switch (contentType_) {
    case ContentType::IntegerNumber:
      return digit || (cp == '-' && at == 0 && current.find('-') == std::string::npos);
    case ContentType::DecimalNumber:
      return digit || (cp == '-' && at == 0 && current.find('-') == std::string::npos) ||
             (cp == '.' && current.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
      return digit || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    case ContentType::Standard:
    case ContentType::Password:
      return true;
  }
  return true;
}

// Works on a copy, so each character is tested against those accepted before it: "1.2.3" typed
// into an empty decimal field leaves "1.23". Refused characters are skipped, a full field stops
// the loop, and the whole batch raises at most one change event.
void InputField::Insert(const std::string& typed) {
  std::string text = text_;
  int32_t caret = caret_;
  for (const auto& [cp, bytes] : CodePoints(typed)) {
    if (characterLimit_ > 0 && Length(text) >= characterLimit_) break;
    if (!Accepts(cp, caret, text)) continue;
    text.insert(Boundaries(text)[static_cast<std::size_t>(caret)], bytes);
    ++caret;
  }
  caret_ = caret;
  Store(std::move(text), true);
  Show();
}

void InputField::Update() {
  if (!focused_) return;
  Show();  // the caret blinks
  // The press that focused the field (Return, a click) is not also an edit.
  if (Time::FrameCount() == focusFrame_) return;
  if (Input::GetKeyDown(KeyCode::Escape)) {
    // The restored text is stored first, so OnEndEdit reports it and not the abandoned edit.
    Store(textBeforeEdit_, true);
    EndEdit();
    return;
  }
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
    EndEdit();
    return;
  }
  const std::string typed = Input::InputString();
  if (!typed.empty()) Insert(typed);
  const int32_t length = Length(text_);
  if (Input::GetKeyDown(KeyCode::Backspace) && caret_ > 0) {
    const std::vector<std::size_t> at = Boundaries(text_);
    std::string text = text_;
    const auto c = static_cast<std::size_t>(caret_);
    // Removes all the bytes of the character before the caret: in "aé" with the caret at 2, two
    // bytes from offset 1.
    text.erase(at[c - 1], at[c] - at[c - 1]);
    // Moved before Store, which draws the caret at its new place.
    --caret_;
    Store(std::move(text), true);
  }
  if (Input::GetKeyDown(KeyCode::Delete) && caret_ < length) {
    const std::vector<std::size_t> at = Boundaries(text_);
    std::string text = text_;
    const auto c = static_cast<std::size_t>(caret_);
    text.erase(at[c], at[c + 1] - at[c]);
    Store(std::move(text), true);
  }
  // SetCaretPosition clamps, so the arrows need no test at either end of the text.
  if (Input::GetKeyDown(KeyCode::LeftArrow)) SetCaretPosition(caret_ - 1);
  if (Input::GetKeyDown(KeyCode::RightArrow)) SetCaretPosition(caret_ + 1);
  if (Input::GetKeyDown(KeyCode::Home)) SetCaretPosition(0);
  if (Input::GetKeyDown(KeyCode::End)) SetCaretPosition(Length(text_));
}

void InputField::Show() {
  Engine::Text* text = textComponent_.Get();
  if (text != nullptr) {
    // One asterisk stands for each code point, not each byte, so the caret index fits the masked
    // text as well.
    text->SetText(contentType_ == ContentType::Password
                      ? std::string(static_cast<std::size_t>(Length(text_)), '*')
                      : text_);
  }
  // The placeholder also hides while an empty field is being edited.
  if (Graphic* placeholder = placeholder_.Get())
    placeholder->SetEnabled(text_.empty() && !focused_);
  // The caret is a thin image on the text, made when first needed.
  Image* caret = caretImage_.Get();
  if (caret == nullptr && focused_ && text != nullptr) {
    // As a child of the text's transform the caret moves along with it.
    SceneObject* object = SceneObject::Create("Caret", text->GetTransform());
    object->AddComponent<RectTransform>();
    caret = object->AddComponent<Image>();
    // Keeps the caret image from taking pointer hits meant for what lies beneath it.
    caret->SetRaycastTarget(false);
    caret->SetColor(text->GetColor());
    caretImage_ = caret;
  }
  if (caret == nullptr) return;
  // CaretVisible is false without focus, so the Show call in EndEdit also hides the caret.
  caret->SetEnabled(CaretVisible());
  auto* rect = RectTransform::Of(caret->GetTransform());
  if (rect == nullptr || text == nullptr) return;
  const RectTransform* textRect = text->GetRectTransform();
  const float centerX = textRect != nullptr ? textRect->Rect().Center().x : 0;
  // A font size of 20 gives a caret 2 wide and 24 high; below size 10 the width stays at 1.
  rect->SetSizeDelta({std::max(1.0f, text->FontSize() / 10), text->FontSize() * 1.2f});
  // The caret's x is turned into an offset from the centre of the text's rectangle: 30 with a
  // centre at 100 gives -70.
  rect->SetAnchoredPosition({text->CaretX(caret_) - centerX, 0});
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSubmit(BaseEventData&) { ActivateInputField(); }

void InputField::OnDeselect(BaseEventData& eventData) {
  // Disabling the field ends its edit in the same way; both do nothing when it is not focused.
  DeactivateInputField();
  Selectable::OnDeselect(eventData);
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Serialize(FieldVisitor& v) {
  // Focus, caret and the text before the edit are not visited, as they belong to a running edit.
  Selectable::Serialize(v);
  Field(v, "text", text_);
  Field(v, "textComponent", textComponent_);
  Field(v, "placeholder", placeholder_);
  Field(v, "contentType", contentType_);
  Field(v, "characterLimit", characterLimit_);
  Field(v, "OnValueChanged", OnValueChanged);
  Field(v, "OnEndEdit", OnEndEdit);
}

}  // namespace Engine
