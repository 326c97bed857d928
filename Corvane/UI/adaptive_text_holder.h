#pragma once
/// Text holders: components that own one text component, a rich text label or a plain UI text,
/// and expose its content as the string `Text`. Which kind a holder uses is told by the
/// interface it implements.

#include <string>

#include "engine/core/component.h"

namespace Engine {
class RichTextLabel;
class Text;
}  // namespace Engine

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

}  // namespace Corvane::UI
