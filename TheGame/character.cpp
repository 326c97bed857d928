/*
 * Keeps the lifter's look in step with the stored character choice and drives its animator, walk
 * and ragdoll. On waking it subscribes to the storage's character change, then either wears the
 * current character or selects a newly unlocked one. On destruction it unsubscribes.
 */
#include "TheGame/character.h"

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/core/field_visitor.h"

namespace TheGame {

void Character::CharacterSkin::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Key", Key);
  Engine::Field(v, "SkinGO", SkinGO);
}

Engine::Animator& Character::Animator() const {
  return CachedAnimator.Required("Character.CachedAnimator");
}

void Character::SetBool(const std::string& name, bool value) { Animator().SetBool(name, value); }

void Character::SetInteger(const std::string& name, int32_t value) {
  Animator().SetInteger(name, value);
}

void Character::SetTrigger(const std::string& name) { Animator().SetTrigger(name); }

void Character::ApplyNewSkin(CharacterKeys key) {
  // Visits the whole list, so each skin of another key is hidden. The animator is touched only on
  // a match; a key without a skin hides everything and keeps the old controller.
  for (const CharacterSkin& skin : Skins) {
    Engine::SceneObject* go = skin.SkinGO.Get();
    if (skin.Key != key) {
      if (go) go->SetActive(false);
      continue;
    }
    const CharacterDefinition definition = (*GameDataLibrary::Instance())[key];
    Engine::Animator& animator = Animator();
    animator.SetController(definition.AnimatorAsset.Get());
    animator.SetAvatar(definition.AvatarAsset.Get());
    if (go) go->SetActive(true);
  }
}

void Character::MoveTo(Engine::Transform* target, float duration) {
  if (target == nullptr) throw Engine::NullReferenceException("Character.MoveTo needs a target.");
  _moveToTween.Kill();
  // The target's position is read once here, so a target that moves later is not followed.
  _moveToTween = Engine::Tween::Move(GetTransform(), target->Position(), duration).SetOwner(this);
}

void Character::TurnOnRagdoll() {
  // The animator goes off first, so it no longer poses the bones that physics takes over.
  Animator().SetEnabled(false);
  for (const auto& body : RagdollRigidbodies)
    if (Engine::Rigidbody2D* b = body.Get()) b->SetIsKinematic(false);
}

void Character::Awake() {
  PersistentDataStorage* storage = PersistentDataStorage::Instance();
  _skinSubscription = storage->OnCurrentCharacterChange.AddListener(this, &Character::ApplyNewSkin);
  _subscribedStorage = storage;
  // An assigned animator wins over the lookup. This precedes the skin change, which needs an
  // animator.
  if (!CachedAnimator) CachedAnimator = GetComponent<Engine::Animator>();
  if (!storage->ApplyLastSkin) {
    ApplyNewSkin(storage->CurrentCharacter());
    return;
  }
  // Searches backwards, so the last unlocked entry wins: progress 1, 1, 0.4 selects the second.
  for (auto it = storage->Progression.rbegin(); it != storage->Progression.rend(); ++it) {
    if (it->Progress() < 1) continue;
    storage->ApplyLastSkin = false;
    storage->SetCurrentCharacter(it->Key);
    storage->SaveToFile(true);
    return;
  }
}

void Character::OnDestroy() {
  // Uses the remembered storage, so the listener leaves the same object it was added to.
  if (PersistentDataStorage* storage = _subscribedStorage.Get())
    storage->OnCurrentCharacterChange.RemoveListener(_skinSubscription);
}

void Character::Reset() { CachedAnimator = GetComponent<Engine::Animator>(); }

void Character::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Skins", Skins);
  Engine::Field(v, "RagdollRigidbodies", RagdollRigidbodies);
  Engine::Field(v, "CachedAnimator", CachedAnimator);
}

}  // namespace TheGame
