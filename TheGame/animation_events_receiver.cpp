/*
 * Turns the event names of an animation clip into calls on the receiver, which raise events that
 * other objects can listen to. OnAnimationEvent looks the name up in a table shared by all
 * instances and runs the matching method on this object.
 */
#include "TheGame/animation_events_receiver.h"

#include "engine/animation/animation_event.h"
#include "engine/core/field_visitor.h"

namespace TheGame {

void AnimationEventsReceiver::LaunchConfetti() {
  // A reference that no longer resolves is skipped; the other systems still play and the event is
  // still raised.
  for (const auto& confetti : Confetti)
    if (Engine::ParticleSystem* system = confetti.Get()) system->Play();
  OnLaunchConfetti.Invoke();
}

bool AnimationEventsReceiver::OnAnimationEvent(const std::string& method) {
  // Built once, on the first call. A new event needs a row here, under the exact name that the
  // clip sends.
  static const auto table =
      Engine::AnimationEventTable<AnimationEventsReceiver>()
          .On("ShowRoller", &AnimationEventsReceiver::ShowRoller)
          .On("AlignBarbell", &AnimationEventsReceiver::AlignBarbell)
          .On("ProcessRoller", &AnimationEventsReceiver::ProcessRoller)
          .On("ShowTapper", &AnimationEventsReceiver::ShowTapper)
          .On("ReleaseBarbell", &AnimationEventsReceiver::ReleaseBarbell)
          .On("NewVictoryVariant", &AnimationEventsReceiver::NewVictoryVariant)
          .On("LaunchConfetti", &AnimationEventsReceiver::LaunchConfetti);
  return table.Dispatch(*this, method);
}

void AnimationEventsReceiver::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "OnShowRoller", OnShowRoller);
  Engine::Field(v, "OnAlignBarbell", OnAlignBarbell);
  Engine::Field(v, "OnProcessRoller", OnProcessRoller);
  Engine::Field(v, "OnShowTapper", OnShowTapper);
  Engine::Field(v, "OnReleaseBarbell", OnReleaseBarbell);
  Engine::Field(v, "OnNewVictoryVariant", OnNewVictoryVariant);
  Engine::Field(v, "OnLaunchConfetti", OnLaunchConfetti);
  Engine::Field(v, "Confetti", Confetti);
}

}  // namespace TheGame
