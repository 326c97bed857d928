#pragma once
/// The typewriter effect: takes the text its label holds as the message, empties the label, and
/// writes the message back one character at a time after an optional start delay, one character
/// per `SymbolPause` and never more than one per frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/internal/text.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_visitor.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text.h"

namespace Corvane::UI {

/// `T` is the kind of label typed into. At most one typer per scene object. Characters are
/// UTF-16 code units, so timings match the texts' lengths as the label counts them; a character
/// beyond the basic plane appears whole on its second unit.
template <class T>
class TextTyper : public Engine::Component {
 public:
  /// Fired just before the first character is written.
  Engine::Event<> OnTypeStart;
  /// Fired after each character.
  Engine::Event<> OnSymbolTyped;
  /// Fired when the whole message stands in the label.
  Engine::Event<> OnTypeComplete;
  /// `ResetTyper()` every time the typer is enabled.
  bool AutoResetOnEnable = true;
  /// Seconds of scaled time before the first character.
  float TypeStartDelay = 0;
  /// Seconds per character.
  float SymbolPause = 0.0133f;

  [[nodiscard]] T* CachedText() const { return _cachedText.Get(); }
  /// While set, typing and the start delay stand still.
  [[nodiscard]] bool Pause() const { return _pause; }
  void SetPause(bool pause) { _pause = pause; }
  [[nodiscard]] const std::string& Message() const { return _message; }
  /// The start delay plus a pause per character: the real typing takes at least a frame per
  /// character, so this is an estimate.
  [[nodiscard]] float ApproximateTime() const { return _approximateTime; }

  /// Takes the label's text as the new message and types it from the beginning.
  void ResetTyper() {
    _message = GetText();
    _unitEnds = internal::Utf16UnitEnds(_message);
    // Room for the whole message, so that typing it allocates nothing.
    _typed.reserve(_message.size());
    SetText({});
    _symbolIndex = 0;
    _typeCompleted = false;
    _startDelayTimer = 0;
    _symbolTypeTimer = 0;
    _pause = false;
    _approximateTime =
        TypeStartDelay + SymbolPause * static_cast<float>(static_cast<int32_t>(_unitEnds.size()));
  }

  /// Writes the whole message now; only `OnTypeComplete` fires.
  void TypeAllImmediately() {
    SetText(_message);
    _symbolIndex = static_cast<int32_t>(_unitEnds.size());
    FinalizeTyping();
  }

  void Awake() override {
    if (_cachedText.Get() != nullptr) return;
    T* text = GetComponent<T>();
    // Our engine has no required-component rule: the typer brings its label along.
    _cachedText = text != nullptr ? text : GetSceneObject()->template AddComponent<T>();
  }
  void OnEnable() override {
    if (AutoResetOnEnable) ResetTyper();
  }
  void Update() override {
    if (_typeCompleted || _pause || _message.empty()) return;
    const float dt = Engine::Time::Delta();
    if (TypeStartDelay > 0 && _startDelayTimer < TypeStartDelay) {
      _startDelayTimer += dt;
      return;
    }
    _symbolTypeTimer += dt;
    if (_symbolTypeTimer < SymbolPause) return;
    if (_symbolIndex == 0) OnTypeStart.Invoke();
    const auto index = static_cast<std::size_t>(_symbolIndex);
    const uint32_t from = index == 0 ? 0 : _unitEnds[index - 1];
    _typed.assign(GetText());
    _typed.append(_message, from, _unitEnds[index] - from);
    SetText(_typed);
    ++_symbolIndex;
    _symbolTypeTimer -= SymbolPause;
    OnSymbolTyped.Invoke();
    if (_symbolIndex >= static_cast<int32_t>(_unitEnds.size())) FinalizeTyping();
  }

  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Field(v, "OnTypeStart", OnTypeStart);
    Engine::Field(v, "OnSymbolTyped", OnSymbolTyped);
    Engine::Field(v, "OnTypeComplete", OnTypeComplete);
    Engine::Field(v, "AutoResetOnEnable", AutoResetOnEnable);
    Engine::Field(v, "TypeStartDelay", TypeStartDelay);
    Engine::Field(v, "SymbolPause", SymbolPause);
    Engine::Field(v, "_cachedText", _cachedText);
  }

 protected:
  void SetCachedText(T* text) { _cachedText = text; }
  /// The label's current text, until the label changes.
  [[nodiscard]] virtual std::string_view GetText() = 0;
  /// Replaces the label's text.
  virtual void SetText(std::string_view text) = 0;

 private:
  void FinalizeTyping() {
    _typeCompleted = true;
    OnTypeComplete.Invoke();
  }

  Engine::Ref<T> _cachedText;
  bool _pause = false;
  std::string _message;
  float _approximateTime = 0;
  float _startDelayTimer = 0;
  float _symbolTypeTimer = 0;
  int32_t _symbolIndex = 0;
  bool _typeCompleted = false;
  /// Where each character of the message ends in its bytes.
  std::vector<uint32_t> _unitEnds;
  /// The label's next text, built in kept room.
  std::string _typed;
};

/// The label access both kinds share: each reads and writes its label's text alike.
template <class Label>
class LabelTextTyper : public TextTyper<Label> {
 protected:
  [[nodiscard]] std::string_view GetText() override {
    const Label* label = this->CachedText();
    return label != nullptr ? std::string_view(label->GetText()) : std::string_view();
  }
  void SetText(std::string_view text) override {
    if (Label* label = this->CachedText()) label->SetText(text);
  }
};

/// Types into a rich text label.
class TextTyperRich : public LabelTextTyper<Engine::RichTextLabel> {};

/// Types into a plain UI text.
class TextTyperPlain : public LabelTextTyper<Engine::Text> {};

}  // namespace Corvane::UI
