/*
 * Runs one spectator through its animator. Waking picks a random material, starting hooks up the
 * defeat reaction and plays a first idle, and animation events call back by name for further
 * variants.
 */
#include "TheGame/crowd_man.h"

#include "TheGame/gameplay_manager.h"
#include "engine/animation/animation_event.h"
#include "engine/core/exceptions.h"
#include "engine/core/field_visitor.h"
#include "engine/core/random.h"

namespace TheGame {

Engine::Animator& CrowdMan::Animator() const {
  return CachedAnimator.Required("CrowdMan.CachedAnimator");
}

void CrowdMan::NewIdle() {
  Engine::Animator& animator = Animator();
  // The variant is set before the trigger, so the transition it fires already sees the new number.
  // A range of 0 to 3 yields 0, 1 or 2.
  animator.SetInteger("IdleVariant", Engine::Random::Range(IdleVariants.Min, IdleVariants.Max));
  animator.SetTrigger("NewIdle");
}

void CrowdMan::NewUpset() {
  Engine::Animator& animator = Animator();
  animator.SetInteger("UpsetVariant", Engine::Random::Range(UpsetVariants.Min, UpsetVariants.Max));
  animator.SetTrigger("NewUpset");
}

void CrowdMan::Awake() {
  if (!CachedAnimator) CachedAnimator = GetComponent<Engine::Animator>();
  Engine::SkinnedMeshRenderer* paint = PaintMesh.Get();
  // An empty list must stop here, as the random pick below would have no valid index. With 4
  // materials it draws 0 to 3.
  if (paint == nullptr || PossibleMaterials.empty()) return;
  const auto count = static_cast<int32_t>(PossibleMaterials.size());
  paint->SetSharedMaterial(PossibleMaterials[Engine::Random::Range(0, count)].Get());
}

void CrowdMan::Start() {
  GameplayManager* manager = GameplayManager::Instance();
  if (manager == nullptr)
    throw Engine::NullReferenceException("CrowdMan needs a GameplayManager in the scene.");
  // The listener is not removed anywhere in this class, so it holds a reference instead of a bare
  // `this` and does nothing once the spectator is gone.
  manager->OnDefeat.AddListener([self = Engine::Ref<CrowdMan>(this)] {
    if (CrowdMan* crowdMan = self.Get()) {
      crowdMan->Animator().SetTrigger("Upset");
      crowdMan->NewUpset();
    }
  });
  NewIdle();
}

void CrowdMan::Reset() { CachedAnimator = GetComponent<Engine::Animator>(); }

bool CrowdMan::OnAnimationEvent(const std::string& method) {
  // Built on the first call and shared by all spectators. The strings must match the method names
  // sent by the animation events.
  static const auto table = Engine::AnimationEventTable<CrowdMan>()
                                .On("NewIdle", &CrowdMan::NewIdle)
                                .On("NewUpset", &CrowdMan::NewUpset);
  return table.Dispatch(*this, method);
}

void CrowdMan::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "IdleVariants", IdleVariants);
  Engine::Field(v, "UpsetVariants", UpsetVariants);
  Engine::Field(v, "PaintMesh", PaintMesh);
  Engine::Field(v, "PossibleMaterials", PossibleMaterials);
  Engine::Field(v, "CachedAnimator", CachedAnimator);
}

}  // namespace TheGame
