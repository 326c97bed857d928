#pragma once
/// Animator state behaviours linked to a scene component. `SealedSMB` closes the short-form
/// notifications; `SceneLinkedSMB<T>` links every behaviour of its kind in an animator's
/// controller to one component in one call and splits the raw notifications into finer hooks:
/// the entry transition, the first frame after it, the steady frames, the first frame of the
/// exit transition, the exit transition, and the exit.

#include "engine/animation/animator.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Corvane {

/// Derived classes cannot act in the short-form enter, update and exit notifications.
class SealedSMB : public Engine::StateMachineBehaviour {
 public:
  using Engine::StateMachineBehaviour::OnStateEnter;
  using Engine::StateMachineBehaviour::OnStateExit;
  using Engine::StateMachineBehaviour::OnStateUpdate;

  void OnStateEnter(Engine::Animator* /*animator*/, const Engine::AnimatorStateInfo& /*stateInfo*/,
                    int /*layerIndex*/) final {}
  void OnStateUpdate(Engine::Animator* /*animator*/, const Engine::AnimatorStateInfo& /*stateInfo*/,
                     int /*layerIndex*/) final {}
  void OnStateExit(Engine::Animator* /*animator*/, const Engine::AnimatorStateInfo& /*stateInfo*/,
                   int /*layerIndex*/) final {}

 protected:
  SealedSMB() = default;
};

/// Per update of a state S on layer L, in this order, each seeing the flags set before it:
/// entry transition running (next state is S) → `OnSLTransitionToStateUpdate`; no transition
/// after the first frame → `OnSLStateNoTransitionUpdate`; first transition frame after the
/// first frame → `OnSLStatePreExit`; first frame without transition → `OnSLStatePostEnter`;
/// transition away running (current state is S) → `OnSLTransitionFromStateUpdate`. Nothing runs
/// while the animator's object is inactive in itself. Each hook has a short form and a long
/// form with the controller; the short one is called first.
template <class T>
class SceneLinkedSMB : public SealedSMB {
 public:
  using SealedSMB::OnStateEnter;
  using SealedSMB::OnStateExit;
  using SealedSMB::OnStateUpdate;
  using Controller = Engine::AnimatorControllerHandle;

  /// Links every `SceneLinkedSMB<T>` of the animator's controller (in the animator's order) to
  /// `component` and calls `OnStart` on each.
  static void Initialise(Engine::Animator* animator, T* component) {
    for (SceneLinkedSMB* behaviour : animator->GetBehaviours<SceneLinkedSMB>())
      behaviour->InternalInitialise(animator, component);
  }

  void OnStateEnter(Engine::Animator* animator, const Engine::AnimatorStateInfo& stateInfo,
                    int layerIndex, Controller controller) final {
    m_FirstFrameHappened = false;
    OnSLStateEnter(animator, stateInfo, layerIndex);
    OnSLStateEnter(animator, stateInfo, layerIndex, controller);
  }

  void OnStateUpdate(Engine::Animator* animator, const Engine::AnimatorStateInfo& stateInfo,
                     int layerIndex, Controller controller) final {
    if (!animator->GetSceneObject()->ActiveSelf()) return;
    const bool inTransition = animator->IsInTransition(layerIndex);
    if (inTransition &&
        animator->GetNextAnimatorStateInfo(layerIndex).fullPathHash == stateInfo.fullPathHash) {
      OnSLTransitionToStateUpdate(animator, stateInfo, layerIndex);
      OnSLTransitionToStateUpdate(animator, stateInfo, layerIndex, controller);
    }
    if (!inTransition && m_FirstFrameHappened) {
      OnSLStateNoTransitionUpdate(animator, stateInfo, layerIndex);
      OnSLStateNoTransitionUpdate(animator, stateInfo, layerIndex, controller);
    }
    if (inTransition && !m_LastFrameHappened && m_FirstFrameHappened) {
      m_LastFrameHappened = true;
      OnSLStatePreExit(animator, stateInfo, layerIndex);
      OnSLStatePreExit(animator, stateInfo, layerIndex, controller);
    }
    if (!inTransition && !m_FirstFrameHappened) {
      m_FirstFrameHappened = true;
      OnSLStatePostEnter(animator, stateInfo, layerIndex);
      OnSLStatePostEnter(animator, stateInfo, layerIndex, controller);
    }
    if (inTransition &&
        animator->GetCurrentAnimatorStateInfo(layerIndex).fullPathHash == stateInfo.fullPathHash) {
      OnSLTransitionFromStateUpdate(animator, stateInfo, layerIndex);
      OnSLTransitionFromStateUpdate(animator, stateInfo, layerIndex, controller);
    }
  }

  void OnStateExit(Engine::Animator* animator, const Engine::AnimatorStateInfo& stateInfo,
                   int layerIndex, Controller controller) final {
    m_LastFrameHappened = false;
    OnSLStateExit(animator, stateInfo, layerIndex);
    OnSLStateExit(animator, stateInfo, layerIndex, controller);
  }

  /// Called once by `Initialise`.
  virtual void OnStart(Engine::Animator* /*animator*/) {}
  virtual void OnSLStateEnter(Engine::Animator*, const Engine::AnimatorStateInfo&, int) {}
  virtual void OnSLTransitionToStateUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&,
                                           int) {}
  virtual void OnSLStatePostEnter(Engine::Animator*, const Engine::AnimatorStateInfo&, int) {}
  virtual void OnSLStateNoTransitionUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&,
                                           int) {}
  virtual void OnSLStatePreExit(Engine::Animator*, const Engine::AnimatorStateInfo&, int) {}
  virtual void OnSLTransitionFromStateUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&,
                                             int) {}
  virtual void OnSLStateExit(Engine::Animator*, const Engine::AnimatorStateInfo&, int) {}
  virtual void OnSLStateEnter(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                              Controller) {}
  virtual void OnSLTransitionToStateUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                                           Controller) {}
  virtual void OnSLStatePostEnter(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                                  Controller) {}
  virtual void OnSLStateNoTransitionUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                                           Controller) {}
  virtual void OnSLStatePreExit(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                                Controller) {}
  virtual void OnSLTransitionFromStateUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&,
                                             int, Controller) {}
  virtual void OnSLStateExit(Engine::Animator*, const Engine::AnimatorStateInfo&, int, Controller) {
  }

 protected:
  SceneLinkedSMB() = default;

  void InternalInitialise(Engine::Animator* animator, T* component) {
    m_LinkedComponent = component;
    OnStart(animator);
  }

  /// The scene component this behaviour serves; empty until `Initialise`, and once it is gone.
  Engine::Ref<T> m_LinkedComponent;

 private:
  bool m_FirstFrameHappened = false;
  bool m_LastFrameHappened = false;
};

}  // namespace Corvane
