/*
 * Drives an animator frame by frame in a headless runner and reads the result from the bones, the
 * state info, the log and a journal. The fixture builds a small object tree and a controller with
 * four parameters; tests then add states, transitions and layers to that controller, set
 * parameters and step. Helper components and state behaviours write what they are called with into
 * a journal, so the order of callbacks can be compared as a list of strings. Most clips move one
 * bone along x in simple proportion to time, which lets a position stand for a clip time or a
 * blend weight. A derived fixture adds an arm with an avatar for the inverse kinematics tests.
 */
#include "engine/animation/animator.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "support/recorder.h"

using Engine::AnimatedProperty;
using Engine::AnimatorConditionMode;
using Engine::AnimatorControllerParameterType;
using Engine::AvatarIKGoal;
using Engine::SceneObject;
using Engine::Vector3;
using Entries = std::vector<std::string>;

namespace {

/// Answers animation events through a table and journals them with their argument.
class EventReceiver : public Engine::Component {
 public:
  explicit EventReceiver(test::Journal* journal) : journal_(journal) {}

  // The table is a function-local static, built on the first call and shared by all receivers,
  // which is why Dispatch is given the instance. The returned value tells the animator whether the
  // event was handled. A handler's parameter type decides which argument of the event it gets:
  // text, float, integer or none.
  bool OnAnimationEvent(const std::string& method) override {
    static const auto table = Engine::AnimationEventTable<EventReceiver>()
                                  .On("Step", &EventReceiver::Step)
                                  .On("Say", &EventReceiver::Say)
                                  .On("Lift", &EventReceiver::Lift)
                                  .On("Count", &EventReceiver::Count);
    return table.Dispatch(*this, method);
  }

 private:
  void Step() { journal_->Add(Name() + " Step"); }
  void Say(const std::string& text) { journal_->Add(Name() + " Say " + text); }
  // std::to_string prints a float with six decimals, so 2.5 is journaled as "2.500000".
  void Lift(float kilograms) { journal_->Add(Name() + " Lift " + std::to_string(kilograms)); }
  void Count(int32_t n) { journal_->Add(Name() + " Count " + std::to_string(n)); }
  test::Journal* journal_;
};

/// Journals the state callbacks; every animator's copy shares the journal, counts on its own.
class StateJournal : public Engine::StateMachineBehaviour {
 public:
  explicit StateJournal(test::Journal* journal) : journal_(journal) {}
  using Engine::StateMachineBehaviour::OnStateEnter;
  using Engine::StateMachineBehaviour::OnStateExit;
  using Engine::StateMachineBehaviour::OnStateUpdate;
  // Overriding one overload hides the base's other overloads of that name in C++. The
  // using-declarations above bring them back into view.
  void OnStateEnter(Engine::Animator*, const Engine::AnimatorStateInfo& s, int layer) override {
    Note("Enter", s, layer);
  }
  void OnStateUpdate(Engine::Animator*, const Engine::AnimatorStateInfo& s, int layer) override {
    Note("Update", s, layer);
    ++updates;
  }
  void OnStateExit(Engine::Animator*, const Engine::AnimatorStateInfo& s, int layer) override {
    Note("Exit", s, layer);
  }
  int updates = 0;

 private:
  // The layer is written only when it is not 0: Idle on the first layer gives "Enter Idle", on the
  // second "Enter Idle layer 1". A state with another name shows up as "?".
  void Note(const char* what, const Engine::AnimatorStateInfo& s, int layer) {
    const char* name = s.IsName("Idle") ? "Idle" : s.IsName("Lift") ? "Lift" : "?";
    journal_->Add(std::string(what) + " " + name +
                  (layer == 0 ? "" : " layer " + std::to_string(layer)));
  }
  test::Journal* journal_;
};

/// Journals both forms of each notification; the long form names the controller it was given.
class FormJournal : public Engine::StateMachineBehaviour {
 public:
  explicit FormJournal(test::Journal* journal) : journal_(journal) {}
  // Both overloads of each callback are overridden in this class, so none is hidden and no
  // using-declarations are needed.
  void OnStateEnter(Engine::Animator*, const Engine::AnimatorStateInfo&, int) override {
    journal_->Add("Enter");
  }
  void OnStateEnter(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                    Engine::AnimatorControllerHandle c) override {
    journal_->Add("Enter with " + Named(c));
  }
  void OnStateUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&, int) override {
    journal_->Add("Update");
  }
  void OnStateUpdate(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                     Engine::AnimatorControllerHandle c) override {
    journal_->Add("Update with " + Named(c));
  }
  void OnStateExit(Engine::Animator*, const Engine::AnimatorStateInfo&, int) override {
    journal_->Add("Exit");
  }
  void OnStateExit(Engine::Animator*, const Engine::AnimatorStateInfo&, int,
                   Engine::AnimatorControllerHandle c) override {
    journal_->Add("Exit with " + Named(c));
  }

 private:
  // A handle without a controller is journaled as "nothing" instead of being dereferenced.
  static std::string Named(Engine::AnimatorControllerHandle c) {
    return c.controller != nullptr ? c.controller->Name() : "nothing";
  }
  test::Journal* journal_;
};

// Tests that name this fixture see it as Animator, so the component type has to be spelled
// Engine::Animator throughout. The fixture's controller starts without layers, and tests fill it
// after SetUp has already given it to the animator.
class Animator : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  Engine::AnimatorController* controller =
      Engine::AssetDatabase::Create<Engine::AnimatorController>("Lifter");
  Engine::Animator* animator = nullptr;
  Engine::Transform* body = nullptr;
  Engine::Transform* arm = nullptr;  // "Body/Arm" below the animator's object

  void SetUp() override {
    // Each row holds the name and type, then the float, integer and bool defaults, of which the
    // one matching the type counts. The parameters are set before SetController because the
    // animator takes its starting values from the controller there.
    controller->Parameters = {
        {"Lift", AnimatorControllerParameterType::Float, 0.25f, 0, false},
        {"Variant", AnimatorControllerParameterType::Int, 0, 2, false},
        {"Upset", AnimatorControllerParameterType::Bool, 0, 0, true},
        {"Open", AnimatorControllerParameterType::Trigger, 0, 0, false},
    };
    runner.CreateScene();
    animator = Engine::SceneObject::Create("Lifter")->AddComponent<Engine::Animator>();
    animator->SetController(controller);
    // The object names matter: clips address the bones by the path of names below the animator's
    // object, so renaming one breaks the curves for "Body" and "Body/Arm".
    body = SceneObject::Create("Body", animator->GetTransform())->GetTransform();
    arm = SceneObject::Create("Arm", body)->GetTransform();
  }

  /// A clip taking Body/Arm's x from `from` to `to` over `length` seconds.
  Engine::AnimationClip* Slide(const std::string& name, float from, float to, float length = 1,
                               bool loop = false) {
    auto* clip = Engine::AssetDatabase::Create<Engine::AnimationClip>(name);
    clip->Length = length;
    clip->Loop = loop;
    // The last key sits at the clip's length, so x moves during the whole clip. Slide("Sway", 0,
    // 4, 4) makes x equal to the seconds played, a choice many tests use to read the time off the
    // bone.
    clip->SetCurve("Body/Arm", AnimatedProperty::LocalPositionX,
                   Engine::AnimationCurve::Linear(0, from, length, to));
    return clip;
  }
  /// A one-second clip holding Body/Arm's x at `x`.
  Engine::AnimationClip* Hold(const std::string& name, float x) { return Slide(name, x, x); }

  /// The first layer's state machine, created on first use.
  Engine::AnimatorStateMachine& Base() {
    // The layer is created only if there is none yet. Tests with a second layer call this before
    // adding it, so that the base layer gets index 0.
    if (controller->Layers.empty()) controller->AddLayer("Base Layer");
    return controller->Layers[0].stateMachine;
  }

  /// Steps of a power of two, so that times add up exactly.
  void Step(int frames = 1, float delta = 0.25f) { runner.Step(frames, delta); }
  [[nodiscard]] float ArmX() const { return arm->LocalPosition().x; }
  [[nodiscard]] Engine::AnimatorStateInfo Current(int layer = 0) const {
    return animator->GetCurrentAnimatorStateInfo(layer);
  }
};

// ---------------------------------------------------------------- plain use

TEST_F(Animator, PlaysTheDefaultStatesClipOnTheBonesFoundByPath) {
  // After one frame of 0.25 s an eighth of the 2 s clip has played: x is 0.25, the angle 90 / 8 =
  // 11.25 and the normalized time 0.125.
  Engine::AnimationClip* lift = Slide("Lift Bar", 0, 2, /*length=*/2);
  lift->SetCurve("Body", AnimatedProperty::LocalRotationZ,
                 Engine::AnimationCurve::Linear(0, 0, 2, 90));
  // No object has this path. The curve is passed over without an error in the log, and the clip's
  // other curves still play.
  lift->SetCurve("Body/Missing/Bone", AnimatedProperty::LocalPositionY,
                 Engine::AnimationCurve::Constant(5));
  Base().AddState("Idle", lift);

  Step();
  EXPECT_FLOAT_EQ(ArmX(), 0.25f);
  EXPECT_NEAR(body->LocalEulerAngles().z, 11.25f, 1e-3f);
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_TRUE(Current().IsName("Base Layer.Idle"));
  EXPECT_FALSE(Current().IsName("Lift"));
  EXPECT_EQ(Current().normalizedTime, 0.125f);
  EXPECT_EQ(Current().length, 2);

  // Frame 8 ends at 2 s, exactly the clip's end. The four frames after it bring the time to 3 s,
  // which is 1.5 lengths.
  Step(7);
  EXPECT_FLOAT_EQ(ArmX(), 2);
  Step(4);
  EXPECT_FLOAT_EQ(ArmX(), 2) << "a clip that does not loop holds its last pose";
  EXPECT_EQ(Current().normalizedTime, 1.5f) << "its time goes on past the end";
  EXPECT_TRUE(runner.Log().Errors().empty());
}

// ---------------------------------------------------------------- parameters

TEST_F(Animator, ParametersStartAtTheControllersDefaultsAndTakeNewValues) {
  EXPECT_EQ(animator->GetFloat("Lift"), 0.25f);
  EXPECT_EQ(animator->GetInteger("Variant"), 2);
  EXPECT_TRUE(animator->GetBool("Upset"));
  animator->SetFloat("Lift", 0.75f);
  animator->SetInteger("Variant", 4);
  animator->SetBool("Upset", false);
  animator->SetTrigger("Open");
  EXPECT_EQ(animator->GetFloat("Lift"), 0.75f);
  EXPECT_EQ(animator->GetInteger("Variant"), 4);
  EXPECT_FALSE(animator->GetBool("Upset"));
  EXPECT_TRUE(animator->IsTriggerSet("Open"));
  animator->ResetTrigger("Open");
  EXPECT_FALSE(animator->IsTriggerSet("Open"));
}

TEST_F(Animator, UnknownOrMistypedParametersAreWarnedAboutAndIgnored) {
  animator->SetFloat("Missing", 1);
  // Lift is a float, so the integer write must leave its 0.25 as it is.
  animator->SetInteger("Lift", 3);
  EXPECT_EQ(animator->GetFloat("Lift"), 0.25f);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Warning, "\"Missing\" does not exist"));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Warning, "\"Lift\" is of another type"));
  EXPECT_FALSE(animator->HasParameter("Missing"));
}

TEST_F(Animator, SwappingTheControllerStartsItsParametersAfresh) {
  animator->SetFloat("Lift", 0.9f);
  auto* other = Engine::AssetDatabase::Create<Engine::AnimatorController>("Spectator");
  other->Parameters = {{"IdleVariant", AnimatorControllerParameterType::Int, 0, 0, false}};
  animator->SetController(other);
  EXPECT_FALSE(animator->HasParameter("Lift"));
  EXPECT_TRUE(animator->HasParameter("IdleVariant"));
  // The earlier 0.9 is not remembered with the controller: coming back to it gives the default
  // 0.25 again.
  animator->SetController(controller);
  EXPECT_EQ(animator->GetFloat("Lift"), 0.25f);
}

// ---------------------------------------------------------------- transitions

TEST_F(Animator, TriggerStartsACrossFadeWhosePoseIsTheBlendAndIsConsumedByIt) {
  Engine::AnimationClip* rest = Hold("Rest", 0);
  // Only the source clip animates Body's y. This shows what happens to a property that the target
  // state leaves out.
  rest->SetCurve("Body", AnimatedProperty::LocalPositionY, Engine::AnimationCurve::Constant(4));
  Base().AddState("Idle", rest);
  Base().AddState("Lift", Hold("Press", 2));
  Base()
      .AddTransition("Idle", "Lift")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(1);
  Step();
  EXPECT_EQ(ArmX(), 0);
  EXPECT_FALSE(animator->IsInTransition(0));

  // The frame that sees the trigger starts the fade at weight 0. The 1 s fade then advances a
  // quarter each frame: two frames give 0 * 0.5 + 2 * 0.5 = 1, and two more end it.
  animator->SetTrigger("Open");
  Step();
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_FALSE(animator->IsTriggerSet("Open")) << "taking the transition consumes the trigger";
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Lift"));
  EXPECT_EQ(ArmX(), 0) << "the fade starts from the source pose";

  Step(2);
  EXPECT_FLOAT_EQ(ArmX(), 1) << "half-way through the transition, half of each pose";
  EXPECT_EQ(body->LocalPosition().y, 4) << "what only the source animates follows the source";
  Step(2);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(Current().IsName("Lift"));
  // Outside a transition there is no next state, which the info reports as a hash of 0.
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);
  EXPECT_EQ(ArmX(), 2);
  EXPECT_EQ(body->LocalPosition().y, 4) << "and stays where it was left";

  animator->SetTrigger("Open");  // nothing leaves Lift on it: the trigger waits
  Step(2);
  EXPECT_TRUE(animator->IsTriggerSet("Open"));
  EXPECT_TRUE(Current().IsName("Lift"));
}

TEST_F(Animator, CrossFadeBlendsEachStateAtItsOwnTime) {
  Base().AddState("Idle", Slide("Sway", 0, 4, 4));
  Base().AddState("Lift", Slide("Press", 10, 14, 4));
  Base()
      .AddTransition("Idle", "Lift")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(1);
  Step(4);  // Idle at 1 s
  animator->SetTrigger("Open");
  Step();   // Idle at 1.25 s, Lift enters at 0
  Step(2);  // Idle at 1.75 s, Lift at 0.5 s, half-way
  // In both clips x rises by 1 per second, the second starting from 10. The result is 6.125; a
  // source frozen when the fade began would give (1.25 + 10.5) / 2 = 5.875 instead.
  EXPECT_FLOAT_EQ(ArmX(), (1.75f + 10.5f) / 2);
}

// One row of the exit time table. The expected frame counts from 1, so frame n ends at n * 0.25 s.
struct ExitCase {
  const char* name;
  bool loop;
  float exitTime;
  int framesUntilUpset;  // -1: the condition holds from the start
  int expectedFrame;     // the frame (of 0.25 s, one-second clip) the cut happens in
};

class AnimatorExitTime : public Animator, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(AnimatorExitTime, TransitionWaitsForTheExitTime) {
  const ExitCase& c = GetParam();
  Base().AddState("Idle", Slide("Sway", 0, 1, 1, c.loop));
  Base().AddState("Lift", Hold("Press", 5));
  Base()
      .AddTransition("Idle", "Lift")
      .WithExitTime(c.exitTime)
      .WithDuration(0)
      .AddCondition(AnimatorConditionMode::If, "Upset");
  // Upset is true by default. Rows with -1 keep that value, while the others clear it first and
  // set it again in the loop.
  if (c.framesUntilUpset >= 0) animator->SetBool("Upset", false);
  int cutFrame = -1;
  // Twelve frames cover three passes of the one-second clip. If the transition never happens,
  // cutFrame stays -1 and the comparison below fails.
  for (int frame = 1; frame <= 12 && cutFrame < 0; ++frame) {
    // Set ahead of the step, so a row with 4 has the condition hold from frame 5 on. For -1 the
    // sum is 0, which no frame matches.
    if (frame == c.framesUntilUpset + 1) animator->SetBool("Upset", true);
    Step();
    if (Current().IsName("Lift")) cutFrame = frame;
  }
  EXPECT_EQ(cutFrame, c.expectedFrame) << c.name;
  // With a duration of 0 the target's pose shows in the very frame of the cut.
  EXPECT_EQ(ArmX(), 5) << c.name;
}

// A clip that holds only needs to be past its exit time: with 0.5 passed in frame 2 and the
// condition true from frame 5, the cut comes in frame 5. A looping clip must pass the point again:
// with the condition true from frame 4, at 1 s, the next pass is at 1.5 s, frame 6.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorExitTime,
    ::testing::Values(ExitCase{"reached", false, 0.75f, -1, 3},
                      ExitCase{"past the end of a clip that holds", false, 1.5f, -1, 6},
                      ExitCase{"condition late, clip holding: taken at once", false, 0.5f, 4, 5},
                      ExitCase{"condition late, looping: the next loop's pass", true, 0.5f, 3, 6},
                      ExitCase{"looping, condition in time", true, 0.5f, 1, 2}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Animator, AnyStateTransitionLeavesWhateverStateAndMayRestartItsTarget) {
  Base().AddState("Idle", Hold("Rest", 0));
  Base().AddState("Lift", Slide("Press", 0, 4, 4));
  Base()
      .AddAnyStateTransition("Lift")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(0);
  Step();
  animator->SetTrigger("Open");
  // The first frame enters Lift at time 0 and the next two play 0.5 s, which x shows directly
  // because the clip rises by 1 per second.
  Step(3);
  EXPECT_TRUE(Current().IsName("Lift"));
  EXPECT_EQ(ArmX(), 0.5f) << "entered at 0, then two frames";
  animator->SetTrigger("Open");
  Step();
  EXPECT_EQ(ArmX(), 0) << "restarted";

  Base().anyStateTransitions[0].canTransitionToSelf = false;
  animator->SetController(controller);  // plays the edited controller afresh
  // Lift is entered directly at time 0, which leaves the trigger free to test only the move from
  // Lift to itself. Two frames and a third without a restart give 0.75.
  animator->Play("Lift");
  Step(2);
  animator->SetTrigger("Open");
  Step();
  EXPECT_EQ(ArmX(), 0.75f);
  EXPECT_TRUE(animator->IsTriggerSet("Open")) << "a transition not taken keeps its trigger";
}

// ---------------------------------------------------------------- events

struct EventRow {
  float time;
  const char* method;
  const char* text = "";
  float number = 0;
  int32_t count = 0;
};

// One row of the event table. The two lists run in parallel: each delta is one frame, and the
// expected entry at the same index is what that frame fires, with an empty string for nothing.
struct EventCase {
  const char* name;
  bool loop;
  float length;
  std::vector<EventRow> events;
  std::vector<float> deltas;
  Entries expected;  // per frame, the events joined by ", "
};

class AnimatorEvents : public Animator, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEvents, FireOnceEachTimeThePlayingTimePassesThem) {
  const EventCase& c = GetParam();
  test::Journal journal;
  animator->GetSceneObject()->AddComponent<EventReceiver>(&journal);
  Engine::AnimationClip* clip = Slide("Moves", 0, 1, c.length, c.loop);
  // Events are added in the row's order, which need not be by time. The row with one long frame
  // lists 0.75 first and still expects it last.
  for (const EventRow& e : c.events) clip->AddEvent({e.time, e.method, e.text, e.number, e.count});
  Base().AddState("Idle", clip);

  Entries frames;
  for (float delta : c.deltas) {
    // Cleared before each frame so that the entries read afterwards belong to that frame alone.
    journal.Clear();
    runner.Step(1, delta);
    std::string joined;
    for (const std::string& entry : journal.Entries())
      joined += (joined.empty() ? "" : ", ") + entry;
    frames.push_back(joined);
  }
  EXPECT_EQ(frames, c.expected) << c.name;
  // An event nobody handles is warned about, so an empty list also shows that the receiver
  // answered each one.
  EXPECT_TRUE(runner.Log().Warnings().empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorEvents,
    ::testing::Values(
        EventCase{"a frame passing the time fires it once",
                  false,
                  1,
                  {{0.5f, "Step"}},
                  {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                  {"", "Lifter Step", "", "", ""}},
        EventCase{"one long frame fires all it passes, in time order, with arguments",
                  false,
                  1,
                  {{0.75f, "Say", "hup"}, {0.25f, "Lift", "", 2.5f}, {0.5f, "Count", "", 0, 3}},
                  {1},
                  {"Lifter Lift 2.500000, Lifter Count 3, Lifter Say hup"}},
        EventCase{"a looping clip fires on every loop, its start included",
                  true,
                  1,
                  {{0, "Step"}, {0.5f, "Say", "b"}},
                  {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                  {"Lifter Step", "Lifter Say b", "", "Lifter Step", "", "Lifter Say b", "",
                   "Lifter Step", ""}},
        EventCase{"a frame spanning loops fires each loop's",
                  true,
                  0.5f,
                  {{0.25f, "Step"}},
                  {1},
                  {"Lifter Step, Lifter Step"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Animator, EventsGoToEveryEnabledComponentAndAnUnhandledOneIsWarnedAboutOnce) {
  test::Journal journal;
  animator->GetSceneObject()->AddComponent<EventReceiver>(&journal);
  // The second receiver on the object is disabled and must stay silent; otherwise each Step would
  // be journaled twice.
  animator->GetSceneObject()->AddComponent<EventReceiver>(&journal)->SetEnabled(false);
  body->GetSceneObject()->AddComponent<EventReceiver>(&journal);  // not the animator's object
  Engine::AnimationClip* clip = Slide("Moves", 0, 1, 1, /*loop=*/true);
  clip->AddEvent({0.5f, "Step"});
  clip->AddEvent({0.75f, "Wave"});
  Base().AddState("Idle", clip);
  // Eight frames make 2 s, two loops of the clip. Step fires in both, and so does Wave, but its
  // warning may appear only once.
  Step(8);
  EXPECT_EQ(journal.Entries(), (Entries{"Lifter Step", "Lifter Step"}));
  int warnings = 0;
  // The comparison yields a bool, which adds 1 for each warning that mentions Wave.
  for (const std::string& w : runner.Log().Warnings())
    warnings += w.find("\"Wave\"") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(Animator, AnimatorsRunInSceneOrder) {
  test::Journal journal;
  SceneObject* parent = SceneObject::Create("Parent");
  SceneObject* child = SceneObject::Create("Child", parent->GetTransform());
  Engine::AnimationClip* clip = Slide("Moves", 0, 1);
  // An event at time 0 fires in the first frame, so a single step is enough to see the order.
  clip->AddEvent({0, "Step"});
  Base().AddState("Idle", clip);
  // Components are added to the child before the parent, yet the parent is expected first: the
  // order comes from the hierarchy, not from when an animator was added.
  for (SceneObject* o : {child, parent}) {  // enabled child first
    o->AddComponent<EventReceiver>(&journal);
    o->AddComponent<Engine::Animator>()->SetController(controller);
  }
  // The fixture's own animator plays the same controller but has no receiver on its object, so it
  // is switched off to leave just the two under test.
  animator->SetEnabled(false);
  Step();
  EXPECT_EQ(journal.Entries(), (Entries{"Parent Step", "Child Step"}));
}

// ---------------------------------------------------------------- motions and layers

TEST_F(Animator, BlendTreeMixesTheClipsAroundTheParameterValue) {
  // The state is added without a clip, and its blend tree supplies the motion instead.
  Engine::AnimatorState& walk = Base().AddState("Idle");
  walk.blendTree.blendParameter = "Lift";
  // The children are added with the higher threshold first, so the blend must not depend on their
  // order. The clips hold x at 2 and 0, which makes x twice the parameter between the thresholds.
  walk.blendTree.AddChild(Slide("High", 2, 2, /*length=*/2), 1).AddChild(Hold("Low", 0), 0);
  const struct {
    float lift, x;
  } table[] = {{0.5f, 1}, {0, 0}, {1, 2}, {0.25f, 0.5f}, {3, 2}, {-1, 0}};
  // A value of 0.25 weighs the clips 0.25 and 0.75 and gives 0.5. Values of 3 and -1 lie beyond
  // the thresholds and take the nearest clip in full.
  for (const auto& row : table) {
    animator->SetFloat("Lift", row.lift);
    Step();
    EXPECT_FLOAT_EQ(ArmX(), row.x) << "Lift " << row.lift;
  }
  animator->SetFloat("Lift", 0.5f);
  // Half of 2 s and half of 1 s make 1.5 s. The new parameter value counts at once, without a
  // frame in between.
  EXPECT_FLOAT_EQ(Current().length, 1.5f) << "the lengths blend as the clips do";
}

TEST_F(Animator, BlendTreeRaisesTheEventsOfItsHeaviestClipOnly) {
  test::Journal journal;
  animator->GetSceneObject()->AddComponent<EventReceiver>(&journal);
  Engine::AnimationClip* low = Slide("Low", 0, 0, 1, /*loop=*/true);
  Engine::AnimationClip* high = Slide("High", 2, 2, 1, /*loop=*/true);
  low->AddEvent({0.5f, "Say", "low"});
  high->AddEvent({0.5f, "Say", "high"});
  Engine::AnimatorState& walk = Base().AddState("Idle");
  walk.blendTree.blendParameter = "Lift";
  walk.blendTree.AddChild(low, 0).AddChild(high, 1);
  // The upper clip weighs 0.75 and the lower 0.25. Four frames are one loop, in which both events
  // at 0.5 s are passed but only the heavier clip's is raised. With the parameter at 0.25 the
  // roles swap for the next loop.
  animator->SetFloat("Lift", 0.75f);
  Step(4);
  animator->SetFloat("Lift", 0.25f);
  Step(4);
  EXPECT_EQ(journal.Entries(), (Entries{"Lifter Say high", "Lifter Say low"}));
}

TEST_F(Animator, SpeedItsParameterAndTheAnimatorsSpeedScaleTheStatesTime) {
  Engine::AnimatorState& idle = Base().AddState("Idle", Slide("Sway", 0, 8, 8));
  idle.speed = 2;
  idle.speedParameter = "Lift";  // 0.25 by default
  animator->SetSpeed(4);
  Step();
  // The factors multiply: 0.25 s * 2 * 0.25 * 4 is 0.5 s of clip time, or 0.0625 of its 8 s. The
  // multiplier in the info is the parameter's value alone.
  EXPECT_EQ(Current().normalizedTime, 0.25f * 2 * 0.25f * 4 / 8);
  EXPECT_EQ(Current().speedMultiplier, 0.25f);
}

TEST_F(Animator, OverrideLayerReplacesTheLayersBelowByItsWeightOnWhatItAnimates) {
  Engine::AnimationClip* base = Hold("Rest", 0);
  base->SetCurve("Body", AnimatedProperty::LocalPositionY, Engine::AnimationCurve::Constant(3));
  Base().AddState("Idle", base);
  Engine::AnimationClip* press = Hold("Press", 2);
  press->SetCurve("Body", AnimatedProperty::LocalScaleX, Engine::AnimationCurve::Constant(3));
  controller->AddLayer("Arms").stateMachine.AddState("Lift", press);
  // The layer was added after SetController, and its weight can still be set by index.
  animator->SetLayerWeight(1, 0.5f);
  // Scale x blends the bone's own 1 with the clip's 3 to 2 in each frame. If the blend started
  // from the last frame's result, it would creep through 2, 2.5 and 2.75.
  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    EXPECT_FLOAT_EQ(ArmX(), 1) << frame;
    EXPECT_EQ(body->LocalPosition().y, 3) << "what the layer does not animate stays the base's";
    EXPECT_FLOAT_EQ(body->LocalScale().x, 2) << frame
                                             << ": what only it animates blends with "
                                                "the bone's own value, not creeping";
  }
  EXPECT_EQ(animator->GetLayerCount(), 2);
  EXPECT_EQ(animator->GetLayerIndex("Arms"), 1);
  animator->SetLayerWeight(1, 1);
  Step();
  EXPECT_EQ(ArmX(), 2);
  // The call has no effect on layer 0, whose weight still reads 1.
  animator->SetLayerWeight(0, 0);
  EXPECT_EQ(animator->GetLayerWeight(0), 1) << "the first layer always plays in full";
  EXPECT_TRUE(Current(1).IsName("Arms.Lift"));
  // Two layers make 1 the last valid index, and asking for 2 throws.
  EXPECT_THROW((void)animator->GetCurrentAnimatorStateInfo(2), std::out_of_range);
}

TEST_F(Animator, ActiveCurveSwitchesABoneObjectOnAndOff) {
  SceneObject* glow = SceneObject::Create("Glow", arm);
  auto* clip = Engine::AssetDatabase::Create<Engine::AnimationClip>("Flash");
  // Constant interpolation holds 1 until the key at 0.5 s and switches on the key itself, so the
  // object is on after the first frame and off after the second.
  clip->SetCurve("Body/Arm/Glow", AnimatedProperty::Active,
                 Engine::AnimationCurve({{0, 1}, {0.5f, 0}}, Engine::CurveInterpolation::Constant));
  Base().AddState("Idle", clip);
  Step();
  EXPECT_TRUE(glow->ActiveSelf());
  Step();
  EXPECT_FALSE(glow->ActiveSelf());
}

// ---------------------------------------------------------------- control

TEST_F(Animator, PlayPutsTheLayerStraightIntoANamedStateAtANormalizedTime) {
  Base().AddState("Idle", Hold("Rest", 0));
  Base().AddState("Lift", Slide("Press", 0, 4, 2));
  // No duration is given here. The default one must outlast the frame, which the ASSERT_TRUE after
  // the step checks, since Play needs a running transition to end.
  Base().AddTransition("Idle", "Lift").AddCondition(AnimatorConditionMode::If, "Open");
  animator->SetTrigger("Open");
  Step();
  ASSERT_TRUE(animator->IsInTransition(0));

  // Half of the 2 s clip is 1 s in. The next frame moves it to 1.25 s, where x is 4 * 1.25 / 2 =
  // 2.5.
  animator->Play("Lift", -1, 0.5f);
  EXPECT_FALSE(animator->IsInTransition(0)) << "Play ends the transition";
  EXPECT_TRUE(Current().IsName("Lift"));
  EXPECT_EQ(Current().normalizedTime, 0.5f);
  Step();
  EXPECT_FLOAT_EQ(ArmX(), 2.5f) << "from half-way on (1.25 s of 2 s)";

  // A name that is not found leaves the playing state alone and logs a warning.
  animator->Play("Flex");
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Warning, "no state \"Flex\""));
  EXPECT_TRUE(Current().IsName("Lift"));
}

TEST_F(Animator, CrossFadeStartsATransitionWithoutAControllerTransition) {
  Base().AddState("Idle", Hold("Rest", 0));
  Base().AddState("Lift", Hold("Press", 2));
  Step();
  // The fade begins with the call, so the next frame already advances it: 0.25 of 0.5 s gives half
  // of each pose. One started by a trigger spends its first frame at weight 0.
  animator->CrossFadeInFixedTime("Lift", 0.5f);
  EXPECT_TRUE(animator->IsInTransition(0));
  Step();
  EXPECT_FLOAT_EQ(ArmX(), 1);
  Step();
  EXPECT_TRUE(Current().IsName("Lift"));
}

struct ClockCase {
  Engine::AnimatorUpdateMode mode;
  float expectedX;
};

class AnimatorClock : public Animator, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(AnimatorClock, AtTimeScaleZeroOnlyUnscaledAnimatorsMove) {
  Base().AddState("Idle", Slide("Sway", 0, 1));
  animator->SetUpdateMode(GetParam().mode);
  // Two frames of 0.25 s still pass in unscaled time. The clip runs from 0 to 1 in one second, so
  // x reads 0.5 there and stays 0 for an animator on scaled time.
  Engine::Time::SetTimeScale(0);
  Step(2);
  EXPECT_EQ(ArmX(), GetParam().expectedX);
}

INSTANTIATE_TEST_SUITE_P(Table, AnimatorClock,
                         ::testing::Values(ClockCase{Engine::AnimatorUpdateMode::Normal, 0},
                                           ClockCase{Engine::AnimatorUpdateMode::UnscaledTime,
                                                     0.5f}));

class AnimatorKeepState : public Animator, public ::testing::WithParamInterface<bool> {};

TEST_P(AnimatorKeepState, ReactivationRestartsFromTheDefaultStateUnlessKept) {
  const bool keep = GetParam();
  Base().AddState("Idle", Hold("Rest", 0));
  Base().AddState("Lift", Slide("Press", 0, 4, 4));
  Base()
      .AddTransition("Idle", "Lift")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(0);
  animator->SetKeepStateOnDisable(keep);
  // The transition uses up this trigger. After a restart nothing sends the animator back into
  // Lift, so the state seen at the end is the one reactivation chose.
  animator->SetTrigger("Open");
  Step(3);  // Lift entered at 0, then 0.5 s
  animator->GetSceneObject()->SetActive(false);
  Step(4);  // nothing plays while inactive
  animator->GetSceneObject()->SetActive(true);
  Step();
  // When kept, Lift goes on from 0.5 s to 0.75 s, with none of the four inactive frames counted.
  // When not kept, Idle has played one frame of its one-second clip.
  if (keep) {
    EXPECT_TRUE(Current().IsName("Lift"));
    EXPECT_EQ(ArmX(), 0.75f);
  } else {
    EXPECT_TRUE(Current().IsName("Idle"));
    EXPECT_EQ(Current().normalizedTime, 0.25f);
    EXPECT_EQ(ArmX(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AnimatorKeepState, ::testing::Bool());

TEST_F(Animator, SwappingTheControllerAtRunTimeRestartsFromTheNewDefaultState) {
  Base().AddState("Idle", Hold("Rest", 0));
  Base().AddState("Lift", Hold("Press", 2));
  Base()
      .AddTransition("Idle", "Lift")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(0);
  animator->SetTrigger("Open");
  Step(2);
  ASSERT_TRUE(Current().IsName("Lift"));

  auto* skin = Engine::AssetDatabase::Create<Engine::AnimatorController>("Skin");
  auto& machine = skin->AddLayer("Base Layer").stateMachine;
  machine.AddState("Lift", Hold("Skin Press", 7));
  machine.AddState("Flex", Hold("Skin Flex", 5));
  // The default is set to the second state by name. The new controller also has a Lift state, as
  // the old one did, so carrying the state over by name would show x at 7 instead of 5.
  machine.defaultState = "Flex";
  animator->SetController(skin);
  Step();
  EXPECT_TRUE(Current().IsName("Flex"));
  EXPECT_EQ(ArmX(), 5);
}

// ---------------------------------------------------------------- state behaviours

TEST_F(Animator, StateBehavioursAreEnteredUpdatedAndExitedInOrderOnTheirOwnCopies) {
  test::Journal journal;
  Base().AddState("Idle", Hold("Rest", 0)).AddBehaviour<StateJournal>(&journal);
  Base().AddState("Lift", Hold("Press", 2)).AddBehaviour<StateJournal>(&journal);
  Base()
      .AddTransition("Idle", "Lift")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(0.25f);
  // This return transition has only an exit time and no condition, so it is taken as soon as Lift
  // has played through.
  Base().AddTransition("Lift", "Idle").WithExitTime(1).WithDuration(0);

  Step();
  animator->SetTrigger("Open");
  Step();
  Step();
  // During a fade both states are updated, the source before the target. The source is left when
  // the fade ends and gets no update in that frame.
  EXPECT_EQ(journal.Entries(), (Entries{"Enter Idle", "Update Idle",                 // first frame
                                        "Enter Lift", "Update Idle", "Update Lift",  // fade starts
                                        "Exit Idle", "Update Lift"}));               // fade ends
  journal.Clear();
  Step(3);  // Lift reaches its exit time (entered at 0, 0.25 s a frame): a cut back to Idle
  // Lift stood at 0.25 s, so the third frame reaches its end at 1 s. In a cut the old state is
  // exited before the new one is entered, whereas a fade enters the target first.
  EXPECT_EQ(journal.Entries(),
            (Entries{"Update Lift", "Update Lift", "Exit Lift", "Enter Idle", "Update Idle"}));

  auto* mine = animator->GetBehaviour<StateJournal>();
  Engine::Animator* other = SceneObject::Create("Other")->AddComponent<Engine::Animator>();
  other->SetController(controller);
  auto* theirs = other->GetBehaviour<StateJournal>();
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, theirs);
  // The animator works on a copy, so the behaviour stored in the controller is a different object
  // from the one that receives the callbacks.
  EXPECT_NE(mine, controller->Layers[0].stateMachine.states[0].behaviours[0].get());
  EXPECT_EQ(animator->GetBehaviours<StateJournal>().size(), 2u);
  // The first behaviour found belongs to Idle, which was updated in the first two frames and once
  // after the cut back. The other animator never played a frame, so its copy counts 0.
  EXPECT_EQ(mine->updates, 3);
  EXPECT_EQ(theirs->updates, 0);
}

TEST_F(Animator, EachNotificationCallsTheShortFormThenTheLongFormWithTheController) {
  test::Journal journal;
  Base().AddState("Idle", Hold("Rest", 0)).AddBehaviour<FormJournal>(&journal);
  Base().AddState("Lift", Hold("Press", 2));
  Base()
      .AddTransition("Idle", "Lift")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(0);
  Step();
  animator->SetTrigger("Open");
  Step();
  // The second frame adds only the two exit forms: Idle gets no update in the frame of the cut,
  // and Lift carries no behaviour to journal its entry.
  EXPECT_EQ(journal.Entries(), (Entries{"Enter", "Enter with Lifter", "Update",
                                        "Update with Lifter", "Exit", "Exit with Lifter"}));
}

// ---------------------------------------------------------------- IK

/// Sets the right hand's goal during the IK pass and journals the layers it is called for.
class HandReacher : public Engine::Component {
 public:
  Vector3 goal;
  std::vector<int> layers;
  // Called once per layer in each frame. The goal and its weight are set again on every call,
  // through the animator on the same object.
  void OnAnimatorIK(int layerIndex) override {
    layers.push_back(layerIndex);
    auto* a = GetComponent<Engine::Animator>();
    a->SetIKPosition(AvatarIKGoal::RightHand, goal);
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  }
};

/// A shoulder at the animator's origin, a straight arm along x: upper arm and forearm of 1.
class AnimatorIK : public Animator {
 protected:
  Engine::Transform* upper = nullptr;
  Engine::Transform* lower = nullptr;
  Engine::Transform* hand = nullptr;

  void SetUp() override {
    // The base set-up has to run first, because it creates the animator and the Body object that
    // the arm hangs from.
    Animator::SetUp();
    upper = SceneObject::Create("Upper", body)->GetTransform();
    lower = SceneObject::Create("Lower", upper)->GetTransform();
    hand = SceneObject::Create("Hand", lower)->GetTransform();
    // Each local offset of 1 along x puts the elbow at x = 1 and the hand at x = 2 while the
    // shoulder stays at the origin.
    lower->SetLocalPosition({1, 0, 0});
    hand->SetLocalPosition({1, 0, 0});
    auto* avatar = Engine::AssetDatabase::Create<Engine::Avatar>("Rig");
    // The three paths run from shoulder to elbow to hand, relative to the animator's object, and
    // must match the names given above.
    avatar->RightHand = {"Body/Upper", "Body/Upper/Lower", "Body/Upper/Lower/Hand"};
    animator->SetAvatar(avatar);
  }

  // Compares x and y, the plane in which the arm, its goals and its rotations lie in these tests.
  static void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  }
};

TEST_F(AnimatorIK, HandReachesItsGoalDuringTheIKPass) {
  // The state has no motion, so the arm stays in its resting pose until the IK pass moves it.
  Base().AddState("Idle");
  controller->AddLayer("Arms");
  auto* reacher = animator->GetSceneObject()->AddComponent<HandReacher>();
  // This goal is about 1.41 from the shoulder and within the arm's reach of 2, so the elbow has to
  // bend.
  reacher->goal = {1, 1, 0};
  Step();
  ExpectNear(hand->Position(), {1, 1, 0}, "hand");
  // The arm may only turn at its joints: both bones must keep their length of 1.
  EXPECT_NEAR(Vector3::Distance(upper->Position(), lower->Position()), 1, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(lower->Position(), hand->Position()), 1, 1e-4f);
  EXPECT_EQ(reacher->layers, (std::vector<int>{0, 1}));
}

// One row of the reach table. The goal and expected hand are world positions, so a mirrored root
// needs them on the mirrored side.
struct ReachCase {
  const char* name;
  Vector3 rootScale;
  Vector3 goal;
  float weight;
  Vector3 expectedHand;
};

class AnimatorIKReach : public AnimatorIK, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(AnimatorIKReach, HandEndsAtTheGoalBlendedByItsWeightFrameAfterFrame) {
  const ReachCase& c = GetParam();
  animator->GetTransform()->SetLocalScale(c.rootScale);
  // Scale and bend are applied before the resting positions are read, because those serve as the
  // reference for the checks after solving.
  lower->SetLocalRotation(Engine::Quaternion::Euler(0, 0, 20));  // a slightly bent elbow
  const Vector3 restingHand = hand->Position();
  const Vector3 elbow = lower->Position();
  // The sign of the cross product's z tells to which side the elbow bends. It is taken from the
  // scaled rig, so a mirrored arm is compared with its own mirrored bend.
  const Vector3 bend = Vector3::Cross(elbow - upper->Position(), hand->Position() - elbow);
  animator->SetIKPosition(AvatarIKGoal::RightHand, c.goal);
  animator->SetIKPositionWeight(AvatarIKGoal::RightHand, c.weight);
  for (int frame = 1; frame <= 3; ++frame) {  // a blend that crept would drift frame by frame
    Step();
    ExpectNear(hand->Position(), c.expectedHand,
               std::string(c.name) + " frame " + std::to_string(frame));
  }
  const Vector3 solvedElbow = lower->Position();
  const Vector3 solvedBend =
      Vector3::Cross(solvedElbow - upper->Position(), hand->Position() - solvedElbow);
  // The product of the two z values is positive only if both have the same sign, which means the
  // elbow still bends to the side it started from.
  EXPECT_GT(bend.z * solvedBend.z, 0) << c.name << ": the elbow flipped";

  // The goal stays set and only the weight drops. The hand must return to its resting place, so
  // solving may not leave its result in the bones.
  animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
  Step();
  ExpectNear(hand->Position(), restingHand, "IK is undone at weight 0");
}

// The full weight goals are 1.3 from the shoulder, within the reach of 2. For half weight, the
// hand at about (1.94, 0.34) and the goal at (0, 1) average to about (0.97, 0.67).
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorIKReach,
    ::testing::Values(ReachCase{"full weight", {1, 1, 1}, {0.5f, 1.2f, 0}, 1, {0.5f, 1.2f, 0}},
                      // The animated hand is at 1 + (cos 20°, sin 20°); half-way to the goal.
                      ReachCase{"half weight",
                                {1, 1, 1},
                                {0, 1, 0},
                                0.5f,
                                {(1 + std::cos(20 * Engine::Mathf::kDeg2Rad)) / 2,
                                 (1 + std::sin(20 * Engine::Mathf::kDeg2Rad)) / 2, 0}},
                      ReachCase{"mirrored rig", {-1, 1, 1}, {-0.5f, 1.2f, 0}, 1, {-0.5f, 1.2f, 0}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(AnimatorIK, UnreachableGoalStretchesTheArmStraightTowardsIt) {
  // The goal is 5 away and the arm is 2 long, so the elbow ends at 1 and the hand at 2 along y.
  // The controller has no layers in this test, and the IK goal still applies.
  animator->SetIKPosition(AvatarIKGoal::RightHand, {0, 5, 0});
  animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  Step();
  ExpectNear(lower->Position(), {0, 1, 0}, "elbow");
  ExpectNear(hand->Position(), {0, 2, 0}, "hand");
}

TEST_F(AnimatorIK, HandTakesTheGoalRotationByItsWeight) {
  animator->SetIKRotation(AvatarIKGoal::RightHand, Engine::Quaternion::Euler(0, 0, 90));
  // Half of the way from the resting 0 to 90 degrees is 45. The position goal has a weight of its
  // own, left untouched here, so the hand turns without moving from x = 2.
  animator->SetIKRotationWeight(AvatarIKGoal::RightHand, 0.5f);
  Step();
  EXPECT_NEAR(hand->EulerAngles().z, 45, 1e-3f);
  ExpectNear(hand->Position(), {2, 0, 0}, "the position weight is 0");
}

}  // namespace
