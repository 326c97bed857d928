// The order in which the frame loop calls components: the contract the framework relies on.

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "support/recorder.h"

using Engine::SceneObject;
using test::Journal;
using test::Recorder;
using Entries = std::vector<std::string>;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  Journal journal;  // outlives the runner, whose shutdown still reports OnDestroy
  Engine::HeadlessRunner runner;

  SceneObject* Make(const std::string& name, Engine::Transform* parent = nullptr) {
    return SceneObject::Create(name, parent);
  }
};

TEST_F(Lifecycle, ObjectAddedAtRunTimeIsCreatedEnabledThenStartedBeforeItsFirstUpdate) {
  runner.CreateScene();
  SceneObject* hero = Make("Hero");
  hero->AddComponent<Recorder>(&journal);
  // Adding a component to an active object runs these two inside the call; Start waits for the
  // next frame.
  EXPECT_EQ(journal.Entries(), (Entries{"Hero.Awake", "Hero.OnEnable"}));
  runner.Step(2);
  EXPECT_EQ(journal.Entries(), (Entries{"Hero.Awake", "Hero.OnEnable", "Hero.Start", "Hero.Update",
                                        "Hero.LateUpdate", "Hero.Update", "Hero.LateUpdate"}));
}

TEST_F(Lifecycle, SceneLoadRecordsInactiveObjectDisabledComponentDeactivationAndDestruction) {
  Engine::SceneManager::RegisterScene("Journaled", [this](Engine::Scene& scene) {
    SceneObject* root = scene.CreateObject("Root");
    root->AddComponent<Recorder>(&journal);
    SceneObject* sleeper = Make("Sleeper", root->GetTransform());
    // Switched off before the component is added, so not even Awake is due until the first
    // activation.
    sleeper->SetActive(false);
    sleeper->AddComponent<Recorder>(&journal);
    SceneObject* off = Make("Off", root->GetTransform());
    // A disabled component on an active object still gets Awake, but neither OnEnable nor Start.
    // That is why the list below holds "Off.Awake" and nothing more of it.
    off->AddComponent<Recorder>(&journal)->SetEnabled(false);
    journal.Add("built");  // nothing runs while the scene is being built
  });
  Engine::SceneManager::SceneLoaded().AddListener(
      [this](Engine::Scene*, Engine::LoadSceneMode) { journal.Add("loaded"); });

  Engine::SceneManager::LoadScene("Journaled");
  runner.Step(1);
  // "loaded" falls between the two halves of creation: listeners of the load see objects that are
  // awake and enabled but not yet started.
  EXPECT_EQ(journal.Entries(), (Entries{"built", "Root.Awake", "Root.OnEnable", "Off.Awake",
                                        "loaded", "Root.Start", "Root.Update", "Root.LateUpdate"}));

  Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  // Children keep the order in which they were created, which makes Sleeper 0 and Off 1.
  SceneObject* root = scene->GetRootObjects()[0];
  SceneObject* sleeper = root->Child(0);
  SceneObject* off = root->Child(1);

  journal.Clear();
  sleeper->SetActive(true);  // first activation creates it
  off->GetComponent<Recorder>()->SetEnabled(true);
  EXPECT_EQ(journal.Entries(), (Entries{"Sleeper.Awake", "Sleeper.OnEnable", "Off.OnEnable"}));

  journal.Clear();
  runner.Step(1);
  // Both new components start before anything updates, and each Update comes before the first
  // LateUpdate. Within a phase the parent precedes its children.
  EXPECT_EQ(journal.Entries(),
            (Entries{"Sleeper.Start", "Off.Start", "Root.Update", "Sleeper.Update", "Off.Update",
                     "Root.LateUpdate", "Sleeper.LateUpdate", "Off.LateUpdate"}));

  journal.Clear();
  root->SetActive(false);  // the whole subtree goes; nothing is created or destroyed
  EXPECT_EQ(journal.Entries(), (Entries{"Root.OnDisable", "Sleeper.OnDisable", "Off.OnDisable"}));
  runner.Step(1);
  // Still the three entries from the deactivation: the frame called nothing in the inactive
  // subtree.
  EXPECT_EQ(journal.Entries().size(), 3u);

  journal.Clear();
  root->SetActive(true);  // re-enabled, but never created or started twice
  runner.Step(1);
  EXPECT_EQ(
      journal.Entries(),
      (Entries{"Root.OnEnable", "Sleeper.OnEnable", "Off.OnEnable", "Root.Update", "Sleeper.Update",
               "Off.Update", "Root.LateUpdate", "Sleeper.LateUpdate", "Off.LateUpdate"}));
}

// Destroys its target during its own update.
class Killer : public Engine::Component {
 public:
  // The reference becomes empty once the target is gone, so later updates return early.
  Engine::Ref<SceneObject> target;
  bool sawTargetAliveAfterDestroy = false;
  void Update() override {
    if (!target) return;
    Engine::Destroy(target.Get());
    // Destroy only marks the object. Until the frame ends the reference still holds and the object
    // reports that it is on its way out.
    sawTargetAliveAfterDestroy = static_cast<bool>(target) && target->IsBeingDestroyed();
  }
};

TEST_F(Lifecycle, DestructionDuringAFrameHappensAtItsEnd) {
  runner.CreateScene();
  SceneObject* killer = Make("Killer");
  SceneObject* victim = Make("Victim");
  SceneObject* child = Make("Child", victim->GetTransform());
  auto* k = killer->AddComponent<Killer>();
  victim->AddComponent<Recorder>(&journal);
  child->AddComponent<Recorder>(&journal);
  // One frame passes first, so that the Start calls are out of the way before the journal is
  // cleared and the target is set.
  runner.Step(1);
  journal.Clear();
  k->target = victim;
  // The child is never destroyed directly; this reference shows that it goes along with its
  // parent.
  Engine::Ref<SceneObject> childRef = child;

  runner.Step(1);
  EXPECT_TRUE(k->sawTargetAliveAfterDestroy);
  // The victim updates after the killer within the frame, then goes at the end of it.
  EXPECT_EQ(journal.Entries(), (Entries{"Victim.Update", "Child.Update", "Victim.LateUpdate",
                                        "Child.LateUpdate", "Victim.OnDisable", "Child.OnDisable",
                                        "Victim.OnDestroy", "Child.OnDestroy"}));
  EXPECT_FALSE(k->target);
  EXPECT_FALSE(childRef);
  // Of the two root objects only the killer is left; the child was never a root.
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->RootCount(), 1u);
}

TEST_F(Lifecycle, ObjectThatWasNeverActiveIsDestroyedWithoutCallbacks) {
  runner.CreateScene();
  SceneObject* sleeper = Make("Sleeper");
  // Awake has not run when the object goes, so OnDestroy has nothing to answer and is not called
  // either.
  sleeper->SetActive(false);
  sleeper->AddComponent<Recorder>(&journal);
  Engine::DestroyImmediate(sleeper);
  EXPECT_TRUE(journal.Entries().empty());
}

TEST_F(Lifecycle, ImmediateDestructionOfAComponentRunsItsHooksAndEmptiesReferences) {
  runner.CreateScene();
  SceneObject* object = Make("Object");
  auto* recorder = object->AddComponent<Recorder>(&journal);
  Engine::Ref<Recorder> ref = recorder;
  journal.Clear();
  // Only the component is destroyed. The object stays usable, and the frame below must not call
  // the hooks a second time.
  Engine::DestroyImmediate(recorder);
  EXPECT_EQ(journal.Entries(), (Entries{"Object.OnDisable", "Object.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
  runner.Step(1);
  EXPECT_EQ(journal.Entries().size(), 2u);
}

class Thrower : public Engine::Component {
 public:
  int updates = 0;
  void Update() override {
    // Counted before the throw, so the number shows how often the component was called, not how
    // often it succeeded.
    ++updates;
    throw std::runtime_error("bad frame");
  }
};

TEST_F(Lifecycle, ExceptionInsideTheFrameIsLoggedWithTheObjectNameAndTheFrameGoesOn) {
  runner.CreateScene();
  auto* thrower = Make("Grumpy")->AddComponent<Thrower>();
  // Created after the thrower, so its entries show that the components behind the failing one
  // still get their turn.
  Make("Next")->AddComponent<Recorder>(&journal);
  runner.Step(2);
  // Throwing does not switch the component off: two frames give two calls.
  EXPECT_EQ(thrower->updates, 2);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "Grumpy"));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "bad frame"));
  EXPECT_NE(std::find(journal.Entries().begin(), journal.Entries().end(), "Next.LateUpdate"),
            journal.Entries().end());
}

class ThrowingAwake : public Engine::Component {
 public:
  void Awake() override { throw Engine::Exception("no"); }
};

TEST_F(Lifecycle, ExceptionOutsideTheFramePropagatesToTheCaller) {
  runner.CreateScene();
  SceneObject* object = Make("Object");
  // Awake runs inside AddComponent, with no frame around it to catch and log the error, so the
  // caller receives it.
  EXPECT_THROW(object->AddComponent<ThrowingAwake>(), Engine::Exception);
}

// Moves a child during the parent's activation, which the engine must refuse.
class Mover : public Engine::Component {
 public:
  std::string error;
  void OnEnable() override {
    SceneObject* parent = GetSceneObject()->Parent();
    try {
      // Taking the child out here would change the parent's list of children while the activation
      // is walking it.
      GetTransform()->SetParent(nullptr);
    } catch (const Engine::Exception& e) {
      error = e.what();
    }
    (void)parent;
  }
};

TEST_F(Lifecycle, ReparentingWhileTheParentActivatesIsRefusedWithAnExplanation) {
  runner.CreateScene();
  SceneObject* parent = Make("Parent");
  // With the parent off, the child's OnEnable is held back until the activation below, which is
  // the moment the move has to be refused.
  parent->SetActive(false);
  auto* mover = Make("Child", parent->GetTransform())->AddComponent<Mover>();
  parent->SetActive(true);
  EXPECT_EQ(mover->error,
            "Parent is busy activating its children; move the child \"Child\" after this "
            "callback returns.");
  // A refused move leaves the child where it was.
  EXPECT_EQ(mover->GetSceneObject()->Parent(), parent);
}

// Switches its object's children over while the object activates, as a character picking
// its skin at creation does.
class ChildSwitcher : public Engine::Component {
 public:
  void Awake() override {
    // Child 0 is active but has not had its turn yet, because the parent's own components wake
    // before its children do.
    GetSceneObject()->Child(0)->SetActive(false);
    GetSceneObject()->Child(1)->SetActive(true);
  }
};

TEST_F(Lifecycle, SwitchingChildrenWhileTheParentActivatesTakesEffectInThatActivation) {
  runner.CreateScene();
  SceneObject* parent = Make("Parent");
  parent->SetActive(false);
  // The parent is inactive, so Awake waits until it is activated below. By then both children that
  // it addresses by index exist.
  parent->AddComponent<ChildSwitcher>();
  Make("Worn", parent->GetTransform())->AddComponent<Recorder>(&journal);
  SceneObject* spare = Make("Spare", parent->GetTransform());
  spare->SetActive(false);
  spare->AddComponent<Recorder>(&journal);
  parent->SetActive(true);
  // "Worn" appears nowhere: it was switched off before the activation reached it, so it was not
  // even created.
  EXPECT_EQ(journal.Entries(), (Entries{"Spare.Awake", "Spare.OnEnable"}));
  EXPECT_FALSE(parent->Child(0)->ActiveInHierarchy());
  EXPECT_TRUE(spare->ActiveInHierarchy());
}

class SelfDisabling : public Engine::Component {
 public:
  int updates = 0;
  // Start comes before the first Update of the same frame, so disabling here already prevents that
  // update.
  void Start() override { SetEnabled(false); }
  void Update() override { ++updates; }
};

TEST_F(Lifecycle, ComponentDisabledInStartNeverUpdatesUntilEnabled) {
  runner.CreateScene();
  auto* c = Make("Object")->AddComponent<SelfDisabling>();
  runner.Step(3);
  EXPECT_EQ(c->updates, 0);
  // Start does not run again on enabling. If it did, the component would disable itself once more
  // and the count would stay at 0.
  c->SetEnabled(true);
  runner.Step(2);
  EXPECT_EQ(c->updates, 2);
}

TEST_F(Lifecycle, ComponentAddedToAnInactiveObjectWaitsForActivation) {
  runner.CreateScene();
  SceneObject* object = Make("Later");
  object->SetActive(false);
  object->AddComponent<Recorder>(&journal);
  // A frame going by does not wake the component; only the activation below does.
  runner.Step(1);
  EXPECT_TRUE(journal.Entries().empty());
  object->SetActive(true);
  runner.Step(1);
  EXPECT_EQ(journal.Entries(), (Entries{"Later.Awake", "Later.OnEnable", "Later.Start",
                                        "Later.Update", "Later.LateUpdate"}));
}

}  // namespace

namespace {

// Constructors add one and destructors take one away, so any subsystem left over after a shutdown
// shows as a number above zero.
int gLiveSystems = 0;
struct LateSystem : Engine::Subsystem {
  LateSystem() { ++gLiveSystems; }
  ~LateSystem() override { --gLiveSystems; }
  void Run(Engine::FramePhase) override {}
};
struct EarlySystem : Engine::Subsystem {
  EarlySystem() { ++gLiveSystems; }
  ~EarlySystem() override {
    --gLiveSystems;
    (void)Engine::Runtime::Get<LateSystem>();  // already gone: this brings it back
  }
  void Run(Engine::FramePhase) override {}
};

TEST_F(Lifecycle, ASubsystemReachedWhileTheEngineShutsDownIsShutDownToo) {
  (void)Engine::Runtime::Get<EarlySystem>();
  (void)Engine::Runtime::Get<LateSystem>();
  // The order of the two requests matters: the system asked for last is destroyed first, which is
  // what lets the other one's destructor bring it back.
  EXPECT_EQ(gLiveSystems, 2);
  Engine::Runtime::Shutdown();
  // The count goes from 2 to 1 to 0, back to 1 when the late system is created again, and must end
  // at 0. A shutdown that made only one pass would leave 1.
  EXPECT_EQ(gLiveSystems, 0);
}

}  // namespace

namespace {

struct FailingSystem : Engine::Subsystem {
  // Subscribing in the constructor means that merely asking for the system puts it into every
  // frame.
  FailingSystem() { Engine::Runtime::Subscribe(Engine::FramePhase::Tweens, this); }
  void Run(Engine::FramePhase) override { throw std::runtime_error("tween table broke"); }
};

TEST_F(Lifecycle, AFailingEngineStepIsLoggedAndTheFrameGoesOn) {
  runner.CreateScene();
  SceneObject::Create("Late")->AddComponent<Recorder>(&journal);
  (void)Engine::Runtime::Get<FailingSystem>();
  // The exception stops at the step that threw it and does not reach the code driving the frames.
  EXPECT_NO_THROW(runner.Step(1));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "tween table broke"));
  EXPECT_EQ(journal.Entries().back(), "Late.LateUpdate") << "after-update still ran";
}

}  // namespace
