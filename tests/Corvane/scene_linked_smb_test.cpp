#include "Corvane/scene_linked_smb.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "support/recorder.h"

namespace {

using Engine::AnimatorConditionMode;
using Engine::AnimatorControllerParameterType;
using Entries = std::vector<std::string>;

/// The scene component the behaviours serve: it keeps the journal they write to.
class Spotlight : public Engine::Component {
 public:
  test::Journal journal;
};

/// Writes every hook it gets into its linked component's journal: the short form by name, the
/// long form with a '+' and the controller's name, so the pairing and order show.
class SpotlightState : public Corvane::SceneLinkedSMB<Spotlight> {
 public:
  using Base = Corvane::SceneLinkedSMB<Spotlight>;
  explicit SpotlightState(std::string state) : state_(std::move(state)) {}

  void OnStart(Engine::Animator*) override { ++starts; }
#define SPOT_HOOK(Hook)                                                                          \
  void Hook(Engine::Animator*, const Engine::AnimatorStateInfo&, int) override { Note(#Hook); }  \
  void Hook(Engine::Animator* a, const Engine::AnimatorStateInfo&, int, Controller c) override { \
    NoteLong(#Hook, a, c);                                                                       \
  }
  SPOT_HOOK(OnSLStateEnter)
  SPOT_HOOK(OnSLTransitionToStateUpdate)
  SPOT_HOOK(OnSLStatePostEnter)
  SPOT_HOOK(OnSLStateNoTransitionUpdate)
  SPOT_HOOK(OnSLStatePreExit)
  SPOT_HOOK(OnSLTransitionFromStateUpdate)
  SPOT_HOOK(OnSLStateExit)
#undef SPOT_HOOK

  [[nodiscard]] Spotlight* Linked() const { return m_LinkedComponent.Get(); }
  int starts = 0;

 private:
  void Note(const char* hook) {
    if (Spotlight* s = m_LinkedComponent.Get()) s->journal.Add(state_ + " " + (hook + 4));
  }
  void NoteLong(const char* hook, Engine::Animator* animator, Controller c) {
    Spotlight* s = m_LinkedComponent.Get();
    if (s == nullptr) return;
    const bool played = c.controller != nullptr && c.controller == animator->Controller();
    const std::string name = c.controller != nullptr ? c.controller->Name() : "none";
    // The long form must follow its short form at once, with the played controller.
    const std::string expected = state_ + " " + (hook + 4);
    const bool paired = !s->journal.Entries().empty() && s->journal.Entries().back() == expected;
    s->journal.Add(paired && played ? "+" : "unpaired " + expected + " " + name);
  }
  std::string state_;
};

/// Only the hooks the short forms reach; the sealed engine notifications cannot be overridden,
/// so nothing but these runs in a derived class.
class SceneLinkedSMB : public ::testing::Test {
 protected:
  SceneLinkedSMB() {
    runner.CreateScene();
    controller->Parameters = {{"Go", AnimatorControllerParameterType::Trigger, 0, 0, false},
                              {"Back", AnimatorControllerParameterType::Trigger, 0, 0, false}};
    auto& machine = controller->AddLayer("Base Layer").stateMachine;
    machine.AddState("Idle", Hold("Rest")).AddBehaviour<SpotlightState>("Idle");
    machine.AddState("Lift", Hold("Press")).AddBehaviour<SpotlightState>("Lift");
    machine.AddTransition("Idle", "Lift")
        .AddCondition(AnimatorConditionMode::If, "Go")
        .WithDuration(0.5f);
    machine.AddTransition("Lift", "Idle")
        .AddCondition(AnimatorConditionMode::If, "Back")
        .WithDuration(0.5f);
    object = Engine::SceneObject::Create("Lifter");
    spotlight = object->AddComponent<Spotlight>();
    animator = object->AddComponent<Engine::Animator>();
    animator->SetController(controller);
  }

  Engine::AnimationClip* Hold(const std::string& name) {
    auto* clip = Engine::AssetDatabase::Create<Engine::AnimationClip>(name);
    clip->Length = 1;
    clip->Loop = true;
    return clip;
  }
  /// The journal without the '+' marks of correctly paired long forms.
  [[nodiscard]] Entries Hooks() const {
    Entries hooks;
    for (const std::string& e : spotlight->journal.Entries())
      if (e != "+") hooks.push_back(e);
    return hooks;
  }
  void Step(int frames = 1) { runner.Step(frames, 0.25f); }

  Engine::HeadlessRunner runner;
  Engine::AnimatorController* controller =
      Engine::AssetDatabase::Create<Engine::AnimatorController>("Stage");
  Engine::SceneObject* object = nullptr;
  Spotlight* spotlight = nullptr;
  Engine::Animator* animator = nullptr;
};

TEST_F(SceneLinkedSMB, InitialiseLinksEveryStateOfTheControllerToTheComponentOnce) {
  SpotlightState::Base::Initialise(animator, spotlight);
  const std::vector<SpotlightState*> states = animator->GetBehaviours<SpotlightState>();
  ASSERT_EQ(states.size(), 2u);
  for (const SpotlightState* s : states) {
    EXPECT_EQ(s->Linked(), spotlight);
    EXPECT_EQ(s->starts, 1);
  }
  // The controller's own prototypes are not the animator's copies: they stay unlinked.
  const auto& prototype = controller->Layers[0].stateMachine.states[0].behaviours[0];
  EXPECT_EQ(static_cast<SpotlightState*>(prototype.get())->Linked(), nullptr);
}

// An entry transition, steady frames and an exit transition, frame by frame.
TEST_F(SceneLinkedSMB, HooksTellTheEntryTheSteadyFramesAndTheExitApart) {
  SpotlightState::Base::Initialise(animator, spotlight);
  Step();  // the layer starts in Idle without a transition
  Step();
  EXPECT_EQ(Hooks(),
            (Entries{"Idle StateEnter", "Idle StatePostEnter", "Idle StateNoTransitionUpdate"}));
  spotlight->journal.Clear();

  animator->SetTrigger("Go");
  Step();  // the half-second transition starts
  EXPECT_EQ(Hooks(), (Entries{"Lift StateEnter", "Idle StatePreExit",
                              "Idle TransitionFromStateUpdate", "Lift TransitionToStateUpdate"}));
  spotlight->journal.Clear();
  Step();  // still fading: 0.25 of 0.5 s so far
  EXPECT_EQ(Hooks(), (Entries{"Idle TransitionFromStateUpdate", "Lift TransitionToStateUpdate"}));
  spotlight->journal.Clear();
  Step();  // the fade ends: Idle is left; Lift's first frame of its own
  EXPECT_EQ(Hooks(), (Entries{"Idle StateExit", "Lift StatePostEnter"}));
  spotlight->journal.Clear();
  Step(2);
  EXPECT_EQ(Hooks(), (Entries{"Lift StateNoTransitionUpdate", "Lift StateNoTransitionUpdate"}));
  spotlight->journal.Clear();

  animator->SetTrigger("Back");
  Step(3);  // back to Idle over two frames
  EXPECT_EQ(Hooks(),
            (Entries{"Idle StateEnter", "Lift StatePreExit", "Lift TransitionFromStateUpdate",
                     "Idle TransitionToStateUpdate", "Lift TransitionFromStateUpdate",
                     "Idle TransitionToStateUpdate", "Lift StateExit", "Idle StatePostEnter"}));
}

TEST_F(SceneLinkedSMB, EveryLongFormFollowsItsShortFormWithThePlayedController) {
  SpotlightState::Base::Initialise(animator, spotlight);
  Step(2);
  animator->SetTrigger("Go");
  Step(4);
  const Entries& all = spotlight->journal.Entries();
  ASSERT_FALSE(all.empty());
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i]);
    EXPECT_EQ(all[i].rfind("unpaired", 0), std::string::npos);
    if (all[i] == "+") ++pairs;
  }
  EXPECT_EQ(pairs * 2, all.size());
}

TEST_F(SceneLinkedSMB, NothingRunsWhileTheAnimatorsObjectIsInactiveInItself) {
  SpotlightState::Base::Initialise(animator, spotlight);
  Step(2);
  spotlight->journal.Clear();
  // The hooks read the animator's own flag: a behaviour copy on an animator whose object was
  // switched off inside the frame gets no update.
  Engine::AnimatorStateInfo idle = animator->GetCurrentAnimatorStateInfo(0);
  object->SetActive(false);
  for (Engine::StateMachineBehaviour* b : animator->GetAllBehaviours())
    b->OnStateUpdate(animator, idle, 0, Engine::AnimatorControllerHandle{controller});
  EXPECT_TRUE(Hooks().empty());
  object->SetActive(true);
  for (Engine::StateMachineBehaviour* b : animator->GetAllBehaviours())
    b->OnStateUpdate(animator, idle, 0, Engine::AnimatorControllerHandle{controller});
  EXPECT_FALSE(Hooks().empty());
}

TEST_F(SceneLinkedSMB, ATransitionOfAStateToItselfIsBothToAndFrom) {
  auto* solo = Engine::AssetDatabase::Create<Engine::AnimatorController>("Solo");
  solo->Parameters = {{"Go", AnimatorControllerParameterType::Trigger, 0, 0, false}};
  auto& machine = solo->AddLayer("Base Layer").stateMachine;
  machine.AddState("Idle", Hold("Solo Rest")).AddBehaviour<SpotlightState>("Idle");
  machine.AddAnyStateTransition("Idle")
      .AddCondition(AnimatorConditionMode::If, "Go")
      .WithDuration(0.5f)
      .canTransitionToSelf = true;
  animator->SetController(solo);
  SpotlightState::Base::Initialise(animator, spotlight);
  Step(2);
  spotlight->journal.Clear();
  animator->SetTrigger("Go");
  Step();
  const Entries hooks = Hooks();
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), "Idle TransitionToStateUpdate"), hooks.end());
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), "Idle TransitionFromStateUpdate"), hooks.end());
}

}  // namespace
