#pragma once
/// Text holders: components that own one text component, a rich text label or a plain UI text,
/// and expose its content as the string `Text`. Which kind a holder uses is told by the
/// interface it implements.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text.h"

namespace Corvane::UI {

/// A holder whose text component is a rich text label.
class IRichTextHolder {
 public:
  virtual ~IRichTextHolder() = default;
  [[nodiscard]] virtual Engine::RichTextLabel* CachedText() const = 0;
  virtual void SetCachedText(Engine::RichTextLabel* text) = 0;
};

/// A holder whose text component is a plain UI text.
class IPlainTextHolder {
 public:
  virtual ~IPlainTextHolder() = default;
  [[nodiscard]] virtual Engine::Text* CachedText() const = 0;
  virtual void SetCachedText(Engine::Text* text) = 0;
};

/// Base of the holders; a concrete one implements exactly one of the two interfaces.
class AdaptiveTextHolder : public Engine::Component {
 public:
  [[nodiscard]] virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;

  /// Takes the text component of the holder's kind from the same scene object (empty when there
  /// is none), replacing the one held. Throws `Engine::Exception` with
  /// `Exceptions::AdaptiveTextHolderExpected` when the holder implements neither interface.
  void Reset() override;
  /// As `Reset`, but only while no live text component is held: one set at authoring stays.
  /// Subclasses that override it call this first.
  void Awake() override;

 private:
  void FindText(bool keepExisting);
};

/// What every concrete holder repeats: the held label of type `Label`, and `Text` read and
/// written through it (empty, and nothing written, while there is none). `Holder` is the
/// holder's own class, `Kind` the interface of the label's kind:
///   class VersionLabelRich : public RichTextHolder<VersionLabel> {};
template <class Holder, class Label, class Kind>
class HeldText : public Holder, public Kind {
 public:
  [[nodiscard]] std::string Text() const override {
    const Label* label = _cachedText.Get();
    return label != nullptr ? label->GetText() : std::string();
  }
  void SetText(const std::string& text) override {
    if (Label* label = _cachedText.Get()) label->SetText(text);
  }
  [[nodiscard]] Label* CachedText() const override { return _cachedText.Get(); }
  void SetCachedText(Label* text) override { _cachedText = text; }

 private:
  Engine::Ref<Label> _cachedText;
};

template <class Holder>
using RichTextHolder = HeldText<Holder, Engine::RichTextLabel, IRichTextHolder>;
template <class Holder>
using PlainTextHolder = HeldText<Holder, Engine::Text, IPlainTextHolder>;

}  // namespace Corvane::UI
