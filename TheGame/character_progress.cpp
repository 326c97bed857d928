/*
 * Holds one character's unlock progress and announces each differing value after storing it, so
 * listeners can read it back.
 */
#include "TheGame/character_progress.h"

#include "engine/core/field_visitor.h"

namespace TheGame {

void CharacterProgress::SetProgress(float value) {
  if (value == _progress) return;
  _progress = value;
  OnProgressChange.Invoke(Key, value);
}

void CharacterProgress::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Key", Key);
  Engine::Field(v, "_progress", _progress);
}

}  // namespace TheGame
