#pragma once
/// `AnimationEventsReceiver`: relays the lift clip's animation events, by method name, to
/// events wired in the scene (the skill bars, the barbell, the victory pose, the confetti).

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/graphics/particle_system.h"

namespace TheGame {

class AnimationEventsReceiver : public Engine::Component {
 public:
  Engine::Event<> OnShowRoller;
  Engine::Event<> OnAlignBarbell;
  Engine::Event<> OnProcessRoller;
  Engine::Event<> OnShowTapper;
  Engine::Event<> OnReleaseBarbell;
  Engine::Event<> OnNewVictoryVariant;
  Engine::Event<> OnLaunchConfetti;
  /// Played, in order, by `LaunchConfetti`.
  std::vector<Engine::Ref<Engine::ParticleSystem>> Confetti;

  void ShowRoller() { OnShowRoller.Invoke(); }
  void AlignBarbell() { OnAlignBarbell.Invoke(); }
  void ProcessRoller() { OnProcessRoller.Invoke(); }
  void ShowTapper() { OnShowTapper.Invoke(); }
  void ReleaseBarbell() { OnReleaseBarbell.Invoke(); }
  void NewVictoryVariant() { OnNewVictoryVariant.Invoke(); }
  /// Plays every live confetti system, then raises `OnLaunchConfetti`.
  void LaunchConfetti();

  bool OnAnimationEvent(const std::string& method) override;
  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace TheGame
