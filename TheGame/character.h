#pragma once
/// `Character`: the lifter. Wears the skin of the selected character, switches to a newly
/// unlocked one when the progress asks, walks to a target, forwards animator parameters from
/// scene events, and collapses as a ragdoll.

#include <string>
#include <vector>

#include "TheGame/keys.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/tween/tween.h"

namespace TheGame {

class Character : public Engine::Component {
 public:
  /// The meshes of one character, bound to the shared skeleton.
  struct CharacterSkin {
    CharacterKeys Key = CharacterKeys::Thinman;
    Engine::Ref<Engine::SceneObject> SkinGO;

    void Serialize(Engine::FieldVisitor& v);
  };

  std::vector<CharacterSkin> Skins;
  /// The ragdoll's bodies, kinematic while the animation moves them.
  std::vector<Engine::Ref<Engine::Rigidbody2D>> RagdollRigidbodies;
  Engine::Ref<Engine::Animator> CachedAnimator;

  void SetBool(const std::string& name, bool value);
  void SetInteger(const std::string& name, int32_t value);
  void SetTrigger(const std::string& name);
  /// Switches on exactly the skins of `key`, with that character's controller and avatar.
  void ApplyNewSkin(CharacterKeys key);
  /// Stops a running walk where it is and walks to where `target` is now.
  void MoveTo(Engine::Transform* target, float duration);
  /// Switches the animator off and hands every ragdoll body to physics.
  void TurnOnRagdoll();

  void Awake() override;
  void OnDestroy() override;
  void Reset() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  [[nodiscard]] Engine::Animator& Animator() const;

  Engine::TweenHandle _moveToTween;
  Engine::Subscription _skinSubscription;
  Engine::Ref<PersistentDataStorage> _subscribedStorage;
};

}  // namespace TheGame
