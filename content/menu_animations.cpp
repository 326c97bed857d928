/*
 * Turns a list of properties, each with a closed and an open value, into a four-state animator
 * controller. The public functions only choose the properties and values; Build makes the states
 * and transitions, and Clip makes the animation each state plays. All four clips come from the
 * same list, so each state starts at the pose where the one before it ended.
 */
#include "content/menu_animations.h"

#include <utility>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_database.h"

namespace Content {
namespace {

using Engine::AnimatedProperty;
using Engine::AnimationClip;
using Engine::AnimationCurve;

constexpr float kShortestSeconds = 1.0f / 60.0f;

/// One animated property of a menu, from where it rests closed to where it rests open.
struct Channel {
  AnimatedProperty property;
  float closed;
  float opened;
};

// The two member pointers choose which end of each channel the curve starts from and which it
// reaches. A fade's "Opening" runs alpha from 0 to 1, while "Opened" passes the same member twice
// and gets a flat curve at 1.
AnimationClip* Clip(const std::string& name, const std::string& path,
                    const std::vector<Channel>& channels, float seconds, float Channel::*from,
                    float Channel::*to) {
  auto* clip = Engine::AssetDatabase::Create<AnimationClip>(name);
  clip->Length = seconds;
  for (const Channel& c : channels)
    clip->SetCurve(path, c.property, AnimationCurve::Linear(0, c.*from, seconds, c.*to));
  return clip;
}

Engine::AnimatorController* Build(const std::string& name, const std::string& path,
                                  const std::vector<Channel>& channels, float seconds) {
  // Written as a negation so that NaN is caught too; `seconds <= 0` would let it through. Without
  // a positive length both keys of a curve would fall at the same time.
  if (!(seconds > 0)) seconds = kShortestSeconds;
  auto* controller = Engine::AssetDatabase::Create<Engine::AnimatorController>(name);
  controller->AddParameter("Open", Engine::AnimatorControllerParameterType::Trigger);
  controller->AddParameter("Close", Engine::AnimatorControllerParameterType::Trigger);

  auto& machine = controller->AddLayer("Base Layer").stateMachine;
  // The resting states hold their pose for good; only the moving ones take time.
  machine.AddState("Closed", Clip(name + " Closed", path, channels, seconds, &Channel::closed,
                                  &Channel::closed));
  machine.AddState("Opening", Clip(name + " Opening", path, channels, seconds, &Channel::closed,
                                   &Channel::opened));
  machine.AddState("Opened", Clip(name + " Opened", path, channels, seconds, &Channel::opened,
                                  &Channel::opened));
  machine.AddState("Closing", Clip(name + " Closing", path, channels, seconds, &Channel::opened,
                                   &Channel::closed));
  machine.defaultState = "Closed";

  using Engine::AnimatorConditionMode;
  // No blend time is needed, since the next clip begins at the pose this state holds. Only
  // "Closed" answers to "Open", so a menu that is closing finishes that first.
  machine.AddTransition("Closed", "Opening")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(0);
  // The exit time is a fraction of the clip, so 1 means its end: with no condition to meet, the
  // state lasts `seconds` and moves on by itself.
  machine.AddTransition("Opening", "Opened").WithExitTime(1).WithDuration(0);
  machine.AddTransition("Opened", "Closing")
      .AddCondition(AnimatorConditionMode::If, "Close")
      .WithDuration(0);
  machine.AddTransition("Closing", "Closed").WithExitTime(1).WithDuration(0);
  return controller;
}

}  // namespace

Engine::AnimatorController* MenuAnimations::CreateFade(const std::string& name,
                                                       const FadeOptions& options) {
  return Build(name, options.path, {{AnimatedProperty::CanvasGroupAlpha, 0, 1}}, options.seconds);
}

Engine::AnimatorController* MenuAnimations::CreateSlide(const std::string& name,
                                                        const SlideOptions& options) {
  // Both axes are driven even when only one changes: by default x stays at 0 while y goes from
  // -1200 to 0. A panel that rests elsewhere needs its own place in `openedPosition`, or the clips
  // move it to the origin.
  const Engine::Vector2 closed = options.closedPosition;
  const Engine::Vector2 opened = options.openedPosition;
  return Build(name, options.path,
               {{AnimatedProperty::LocalPositionX, closed.x, opened.x},
                {AnimatedProperty::LocalPositionY, closed.y, opened.y}},
               options.seconds);
}

Engine::AnimatorController* MenuAnimations::CreateScale(const std::string& name,
                                                        const ScaleOptions& options) {
  // The open end is fixed at 1, so a panel laid out at another scale is brought to 1 by these
  // clips.
  const float closed = options.closedScale;
  return Build(
      name, options.path,
      {{AnimatedProperty::LocalScaleX, closed, 1}, {AnimatedProperty::LocalScaleY, closed, 1}},
      options.seconds);
}

}  // namespace Content
