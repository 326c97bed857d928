#pragma once
/// A dropdown: shows the chosen option (a caption with markup, and a picture) and, when
/// clicked or submitted, opens a list of every option over the canvas. Choosing an item sets
/// `Value`; clicking outside the list or cancelling closes it unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/selectable.h"

namespace Engine {

class Dropdown : public Selectable,
                 public IPointerClickHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
 public:
  /// One entry: a caption (markup allowed) and an optional picture.
  struct OptionData {
    std::string text;
    Ref<Sprite> image;
    void Serialize(FieldVisitor& v);
  };

  /// Raised with the new index when the choice changes.
  Event<int32_t> OnValueChanged;

  [[nodiscard]] const std::vector<OptionData>& Options() const { return options_; }
  /// Replaces the options; the value is kept within the new list.
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<OptionData>& options);
  void AddOptions(const std::vector<std::string>& captions);
  void ClearOptions();

  /// The index of the chosen option (0 when there are none).
  [[nodiscard]] int32_t Value() const { return value_; }
  /// Clamped to the options; raises `OnValueChanged` when it changes.
  void SetValue(int32_t value);
  void SetValueWithoutNotify(int32_t value);
  /// Shows the chosen option in the caption and picture.
  void RefreshShownValue();

  [[nodiscard]] RichTextLabel* CaptionText() const { return captionText_.Get(); }
  void SetCaptionText(RichTextLabel* label);
  [[nodiscard]] Image* CaptionImage() const { return captionImage_.Get(); }
  void SetCaptionImage(Image* image);
  /// Height of one item of the open list, in canvas units.
  float ItemHeight = 40;
  /// Colours of the open list.
  Color ListColor{0.95f, 0.95f, 0.95f, 1};
  Color ItemTextColor = Color::Black();

  /// Opens the list (nothing happens without a canvas or while open).
  void Show();
  /// Closes the list.
  void Hide();
  [[nodiscard]] bool IsExpanded() const;
  /// The item selectables of the open list, in option order (empty when closed).
  [[nodiscard]] std::vector<Selectable*> ListItems() const;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnCancel(BaseEventData& eventData) override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  void Store(int32_t value, bool notify);

  std::vector<OptionData> options_;
  int32_t value_ = 0;
  Ref<RichTextLabel> captionText_;
  Ref<Image> captionImage_;
  Ref<SceneObject> list_;
  Ref<SceneObject> blocker_;
  std::vector<Ref<Selectable>> items_;
};

}  // namespace Engine
