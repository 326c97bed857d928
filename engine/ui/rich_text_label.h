#pragma once
/// A text label that understands inline markup such as <b> and <color=#ff0000>.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/serialization/field_visitor.h"

namespace Engine {

class RichTextLabel : public Component {
 public:
  /// The text with its markup.
  [[nodiscard]] const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  [[nodiscard]] float FontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  [[nodiscard]] Color TextColor() const { return color_; }
  void SetTextColor(Color color) { color_ = color; }

  void Serialize(FieldVisitor& v) override {
    Field(v, "text", text_);
    Field(v, "fontSize", fontSize_);
    Field(v, "color", color_);
  }

 private:
  std::string text_;
  float fontSize_ = 32;
  Color color_ = Color::White();
};

}  // namespace Engine
