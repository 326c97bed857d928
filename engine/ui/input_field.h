#pragma once
/// An input field: a one-line text the player types into once it is focused (clicked or
/// submitted). Typing, Backspace, Delete, the arrows, Home and End edit it; Return ends the
/// edit, Escape ends it and restores the text it had when the edit began; selecting something
/// else ends it too.

#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace Engine {

class Image;

class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  enum class ContentType : int32_t {
    Standard = 0,
    /// Digits with an optional leading minus.
    IntegerNumber = 1,
    /// Digits, one decimal point and an optional leading minus.
    DecimalNumber = 2,
    /// ASCII letters and digits.
    Alphanumeric = 3,
    /// Shown as asterisks.
    Password = 4,
  };

  /// Raised with the text after every change by typing or `SetText`.
  Event<std::string> OnValueChanged;
  /// Raised with the text when an edit ends.
  Event<std::string> OnEndEdit;

  [[nodiscard]] const std::string& Text() const { return text_; }
  /// Replaces the text (cut to the character limit) and raises `OnValueChanged` if it changed.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  /// The text component that shows the text.
  [[nodiscard]] Engine::Text* TextComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Engine::Text* text);
  /// Shown while the text is empty.
  [[nodiscard]] Graphic* Placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* placeholder);
  [[nodiscard]] ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType type) { contentType_ = type; }
  /// The most characters (code points) the text may hold; 0 for no limit.
  [[nodiscard]] int32_t CharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int32_t limit);

  [[nodiscard]] bool IsFocused() const { return focused_; }
  /// Focuses the field: typing goes into it, the caret shows at the end.
  void ActivateInputField();
  /// Ends the edit (raising `OnEndEdit`) if the field is focused.
  void DeactivateInputField();
  /// The caret as a character index, from 0 to the number of characters.
  [[nodiscard]] int32_t CaretPosition() const { return caret_; }
  void SetCaretPosition(int32_t position);
  /// Whether the caret is drawn this frame (it blinks while focused).
  [[nodiscard]] bool CaretVisible() const;

  /// The focused field, or nullptr; it takes the keyboard from navigation.
  [[nodiscard]] static InputField* FocusedField();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnDisable() override;
  void Update() override;
  void Serialize(FieldVisitor& v) override;

 private:
  void Store(std::string text, bool notify);
  void Insert(const std::string& typed);
  void EndEdit();
  void Show();
  [[nodiscard]] bool Accepts(uint32_t codePoint, int32_t at, const std::string& current) const;

  std::string text_;
  Ref<Engine::Text> textComponent_;
  Ref<Graphic> placeholder_;
  ContentType contentType_ = ContentType::Standard;
  int32_t characterLimit_ = 0;
  bool focused_ = false;
  int32_t caret_ = 0;
  std::string textBeforeEdit_;
  int64_t focusFrame_ = -1;
  float focusTime_ = 0;
  Ref<Image> caretImage_;
};

}  // namespace Engine
