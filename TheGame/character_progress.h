#pragma once
/// The unlock progress of one character.

#include "TheGame/keys.h"
#include "engine/core/event.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame {

class PersistentDataStorage;

// Members are declared in the order they are serialized.
class CharacterProgress {
 public:
  /// The character this entry belongs to.
  CharacterKeys Key = CharacterKeys::Thinman;

 private:
  float _progress = 0.0f;

 public:
  /// Raised by `SetProgress` after a change is stored, with `Key` and the new progress.
  Engine::Event<CharacterKeys, float> OnProgressChange;

  /// 1 or more means unlocked; nothing clamps it.
  [[nodiscard]] float Progress() const { return _progress; }
  /// Stores `value` and raises `OnProgressChange`; does nothing when it equals the stored one.
  void SetProgress(float value);

  /// `Key` and `_progress`; the event is not data.
  void Serialize(Engine::FieldVisitor& v);

 private:
  // The progress repair assigns `_progress` directly: a repair announces nothing.
  friend class PersistentDataStorage;
};

}  // namespace TheGame
