/*
 * Opens and closes menus in a headless runner and checks their events, animator and place in the
 * shared list of opened menus. Open and Close raise their first events inside the call, set a
 * trigger on the animator and complete some frames later, or at once when there is nothing to
 * animate. The fixture journals the events as text, so order is tested along with content. The
 * scene-load tests install the startup hooks first and check how the menus of a newly loaded scene
 * are put into their initial state.
 */
#include "Corvane/UI/menu_base2.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvane/application_settings_base.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"

namespace {

using Entries = std::vector<std::string>;
using MenuStates = Corvane::UI::MenuBase2::MenuStates;
using CloseAction = Corvane::UI::MenuBase2::CloseAction;

/// A menu controller as authored for the game: "Open" runs Closed → Opening (0.5 s) → Opened,
/// "Close" runs Opened → Closing (0.5 s) → Closed. The clips move the menu's x (0 closed, 1 open).
Engine::AnimatorController* MenuController() {
  auto* controller = Engine::AssetDatabase::Create<Engine::AnimatorController>("Menu");
  controller->AddParameter("Open", Engine::AnimatorControllerParameterType::Trigger);
  controller->AddParameter("Close", Engine::AnimatorControllerParameterType::Trigger);
  // Makes a half-second clip that moves x in a straight line, so the position tells which end of
  // an animation the menu stands at.
  auto clip = [](const char* name, float from, float to) {
    auto* c = Engine::AssetDatabase::Create<Engine::AnimationClip>(name);
    c->Length = 0.5f;
    c->SetCurve("", Engine::AnimatedProperty::LocalPositionX,
                Engine::AnimationCurve::Linear(0, from, 0.5f, to));
    return c;
  };
  auto& machine = controller->AddLayer("Base Layer").stateMachine;
  machine.AddState("Closed", clip("Closed", 0, 0));
  machine.AddState("Opening", clip("Opening", 0, 1));
  machine.AddState("Opened", clip("Opened", 1, 1));
  machine.AddState("Closing", clip("Closing", 1, 0));
  using Engine::AnimatorConditionMode;
  // Without a blend the state changes in a single frame, which keeps the frame counts in the tests
  // exact.
  machine.AddTransition("Closed", "Opening")
      .AddCondition(AnimatorConditionMode::If, "Open")
      .WithDuration(0);
  // An exit time of 1 lets the opening play to its end, and no trigger is needed to go on to
  // "Opened".
  machine.AddTransition("Opening", "Opened").WithExitTime(1).WithDuration(0);
  machine.AddTransition("Opened", "Closing")
      .AddCondition(AnimatorConditionMode::If, "Close")
      .WithDuration(0);
  machine.AddTransition("Closing", "Closed").WithExitTime(1).WithDuration(0);
  return controller;
}

class MenuBase2 : public ::testing::Test {
 protected:
  // Startup hooks are kept outside the fixture, so those that the scene-load tests register must
  // not reach the next test.
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  /// A menu with its animator on a new object, journalling its six events as "<name>.<event>".
  Corvane::UI::MenuBase2* MakeMenu(const std::string& name, Engine::Transform* parent = nullptr) {
    Engine::SceneObject* object = Engine::SceneObject::Create(name, parent);
    // The animator comes first because the menu looks for it when it is created and logs an error
    // if there is none.
    object->AddComponent<Engine::Animator>()->SetController(controller);
    auto* menu = object->AddComponent<Corvane::UI::MenuBase2>();
    Journal(menu, name);
    return menu;
  }

  void Journal(Corvane::UI::MenuBase2* menu, const std::string& name) {
    // The name is captured by value, since these listeners live longer than the call that adds
    // them.
    menu->OnBeforeOpen.AddListener([this, name] { events.push_back(name + ".OnBeforeOpen"); });
    menu->OnOpenStarted.AddListener([this, name] { events.push_back(name + ".OnOpenStarted"); });
    menu->OnOpenCompleted.AddListener(
        [this, name] { events.push_back(name + ".OnOpenCompleted"); });
    menu->OnBeforeClose.AddListener([this, name] { events.push_back(name + ".OnBeforeClose"); });
    menu->OnCloseStarted.AddListener([this, name] { events.push_back(name + ".OnCloseStarted"); });
    menu->OnCloseCompleted.AddListener(
        [this, name] { events.push_back(name + ".OnCloseCompleted"); });
  }

  static Engine::Animator* AnimatorOf(Corvane::UI::MenuBase2* menu) {
    return menu->GetComponent<Engine::Animator>();
  }
  static Engine::AnimatorStateInfo StateOf(Corvane::UI::MenuBase2* menu) {
    return AnimatorOf(menu)->GetCurrentAnimatorStateInfo(0);
  }
  /// Stands at the end of `state`.
  static bool AtEndOf(Corvane::UI::MenuBase2* menu, const char* state) {
    // Normalized time is 1 at the end of a clip and can run past it, so this is not a test for
    // equality.
    return StateOf(menu).IsName(state) && StateOf(menu).normalizedTime >= 1;
  }

  /// Steps of a power of two, so that times add up exactly.
  void Step(int frames = 1) { runner.Step(frames, 0.25f); }

  Entries events;  // outlives the runner, whose shutdown still closes menus
  Engine::HeadlessRunner runner;
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  Engine::AnimatorController* controller = MenuController();
  Engine::Scene* scene = runner.CreateScene();
};

// ---------------------------------------------------------------- plain use

TEST_F(MenuBase2, OpenPlaysTheOpeningAndCompletesInTheOpenedState) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  EXPECT_EQ(pause->CurrentState(), MenuStates::Closed);
  EXPECT_EQ(AnimatorOf(pause)->UpdateMode(), Engine::AnimatorUpdateMode::UnscaledTime);
  EXPECT_TRUE(AnimatorOf(pause)->KeepStateOnDisable());

  pause->Open();
  EXPECT_EQ(events, (Entries{"Pause.OnBeforeOpen", "Pause.OnOpenStarted"})) << "inside the call";
  // The state changes to Opened with the call, not when the animation ends, so code that needs the
  // finished menu must wait for OnOpenCompleted.
  EXPECT_EQ(pause->CurrentState(), MenuStates::Opened);
  EXPECT_EQ(Corvane::UI::MenuBase2::OpenedMenus(), std::vector<Corvane::UI::MenuBase2*>{pause});
  EXPECT_TRUE(AnimatorOf(pause)->IsTriggerSet("Open"));

  // Closed → Opening (frame 1) → Opened (frame 3); the routine sees it in the next frame.
  Step(3);
  ASSERT_TRUE(StateOf(pause).IsName("Opened"));
  EXPECT_EQ(events.size(), 2u);
  Step();
  EXPECT_EQ(events.back(), "Pause.OnOpenCompleted");
  EXPECT_EQ(pause->GetTransform()->LocalPosition().x, 1);

  pause->Close();
  EXPECT_EQ(events.back(), "Pause.OnCloseStarted");
  // A menu leaves the list as soon as closing starts, while its animation is still to come.
  EXPECT_TRUE(Corvane::UI::MenuBase2::OpenedMenus().empty());
  // The same count as for opening: "Closing" is entered in the first frame, "Closed" in the third,
  // and the routine notices in the fourth.
  Step(4);
  EXPECT_EQ(events.back(), "Pause.OnCloseCompleted");
  EXPECT_FALSE(pause->GetSceneObject()->ActiveSelf()) << "WhenClosed is Disable";
  EXPECT_EQ(pause->GetTransform()->LocalPosition().x, 0);
}

TEST_F(MenuBase2, OpeningAnOpenMenuOrClosingAClosedOneDoesNothing) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  // A new menu is closed, so neither form of the call raises an event.
  pause->Close();
  pause->Close(false);
  EXPECT_TRUE(events.empty());
  pause->Open(false);
  events.clear();
  pause->Open();
  pause->Open(false);
  EXPECT_TRUE(events.empty());
  pause->Switch(false);  // closes
  // The unanimated switch has completed already, so this call adds nothing to the three events
  // below.
  pause->Close();
  EXPECT_EQ(events,
            (Entries{"Pause.OnBeforeClose", "Pause.OnCloseStarted", "Pause.OnCloseCompleted"}));
}

TEST_F(MenuBase2, SwitchUsesTheMenusOwnAnimationFlags) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  pause->NeedOpenAnimation = false;
  // Without an argument Switch takes the flag for its direction: opening uses the one turned off
  // above, closing the one left on.
  pause->Switch();
  EXPECT_EQ(events.back(), "Pause.OnOpenCompleted") << "opened without animation, at once";
  EXPECT_TRUE(AtEndOf(pause, "Opened"));
  pause->Switch();
  EXPECT_EQ(events.back(), "Pause.OnCloseStarted") << "closing animated";
  EXPECT_TRUE(AnimatorOf(pause)->IsTriggerSet("Close"));
}

// ---------------------------------------------------------------- reversals

TEST_F(MenuBase2, OpenAndCloseInTheSameFrameAbandonTheOpening) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  pause->Open(true);
  EXPECT_EQ(events, (Entries{"Pause.OnBeforeOpen", "Pause.OnOpenStarted"}));
  pause->Close(true);
  // The animator still stands in "Closed", so the close is complete at once.
  EXPECT_EQ(events, (Entries{"Pause.OnBeforeOpen", "Pause.OnOpenStarted", "Pause.OnBeforeClose",
                             "Pause.OnCloseStarted", "Pause.OnCloseCompleted"}));
  EXPECT_FALSE(AnimatorOf(pause)->IsTriggerSet("Open")) << "both triggers were reset";
  EXPECT_TRUE(AnimatorOf(pause)->IsTriggerSet("Close"));
  // The close disabled the object. It is activated again so that a forgotten opening routine or
  // trigger would have a chance to show itself.
  pause->GetSceneObject()->SetActive(true);
  Step(8);
  EXPECT_EQ(events.size(), 5u) << "OnOpenCompleted never fires for the abandoned opening";
  // The "Close" trigger is still set, but "Closed" has no transition for it, so the animator stays
  // where it is.
  EXPECT_TRUE(StateOf(pause).IsName("Closed"));
}

TEST_F(MenuBase2, CloseDuringTheOpeningAnimationFinishesClosed) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  pause->Open();
  Step(2);
  ASSERT_TRUE(StateOf(pause).IsName("Opening"));
  pause->Close();
  // Just "Opened" has a transition on "Close", so the animator first finishes the opening and then
  // plays the closing. The menu waits for "Closed" through both, and ten frames are enough for
  // that.
  Step(10);
  EXPECT_EQ(events, (Entries{"Pause.OnBeforeOpen", "Pause.OnOpenStarted", "Pause.OnBeforeClose",
                             "Pause.OnCloseStarted", "Pause.OnCloseCompleted"}));
  EXPECT_TRUE(StateOf(pause).IsName("Closed"));
  EXPECT_FALSE(pause->GetSceneObject()->ActiveSelf());
}

TEST_F(MenuBase2, ListenerThatReversesTheMenuHasTheLastWord) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  // The close runs inside Open, between the event and the trigger. Open must look at the state
  // again after raising the event, or it would start an animation for a menu that is closed
  // already.
  pause->OnOpenStarted.AddListener([pause] { pause->Close(false); });
  pause->Open(true);
  EXPECT_EQ(pause->CurrentState(), MenuStates::Closed);
  EXPECT_FALSE(AnimatorOf(pause)->IsTriggerSet("Open")) << "the abandoned opening sets nothing";
  EXPECT_FALSE(pause->GetSceneObject()->ActiveSelf());

  Corvane::UI::MenuBase2* shop = MakeMenu("Shop");
  shop->WhenClosed = CloseAction::Destroy;
  // Reopens the menu after the close has completed but before WhenClosed is applied, so the
  // destroy must be dropped.
  shop->OnCloseCompleted.AddListener([shop] { shop->Open(false); });
  shop->Open(false);
  shop->Close(false);
  // Destruction is carried out in a frame, so a wrongly requested one would have happened by the
  // check that follows.
  Step();
  ASSERT_NE(Engine::Ref<Corvane::UI::MenuBase2>(shop), nullptr)
      << "reopened: not destroyed under it";
  EXPECT_EQ(shop->CurrentState(), MenuStates::Opened);
  EXPECT_TRUE(shop->GetSceneObject()->ActiveSelf());
}

TEST_F(MenuBase2, MenuBelowAnInactiveParentOpensAndClosesAtOnce) {
  Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
  canvas->SetActive(false);
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause", canvas->GetTransform());
  // No frames run for a menu below an inactive parent, so waiting for this delay or for an
  // animation would never end. Both are skipped, and the three events come inside the call.
  pause->OpenStartDelay = 1;
  pause->Open();
  EXPECT_EQ(events,
            (Entries{"Pause.OnBeforeOpen", "Pause.OnOpenStarted", "Pause.OnOpenCompleted"}));
  // The menu's own flag is on although the parent still hides it, so it appears as soon as the
  // canvas does.
  EXPECT_TRUE(pause->GetSceneObject()->ActiveSelf());
  pause->Close();
  EXPECT_EQ(events.back(), "Pause.OnCloseCompleted");
  EXPECT_FALSE(pause->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(runner.Log().Errors().empty());
  canvas->SetActive(true);
  Step();
  EXPECT_TRUE(StateOf(pause).IsName("Closed"));
}

// ---------------------------------------------------------------- settings and clocks

TEST_F(MenuBase2, WithAnimMenusOffADelayedAnimatedOpenCompletesAtOnce) {
  settings->SetAnimMenus(false);
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  pause->OpenStartDelay = 2;
  // The setting wins over the argument and also drops the two-second delay. The animator is put at
  // the end of "Opened" directly, so no trigger is left behind.
  pause->Open(true);
  EXPECT_EQ(events,
            (Entries{"Pause.OnBeforeOpen", "Pause.OnOpenStarted", "Pause.OnOpenCompleted"}));
  EXPECT_TRUE(AtEndOf(pause, "Opened"));
  EXPECT_FALSE(AnimatorOf(pause)->IsTriggerSet("Open"));
}

TEST_F(MenuBase2, StartDelayCountsScaledTimeWhileTheAnimatorRunsUnscaled) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  pause->OpenStartDelay = 0.5f;
  Engine::Time::SetTimeScale(0.5f);  // 0.125 s of game time a frame
  pause->Open();
  EXPECT_EQ(events, Entries{"Pause.OnBeforeOpen"});
  // Three frames give 0.375 s of the 0.5 s delay; the fourth reaches 0.5 exactly.
  Step(3);
  EXPECT_EQ(events.size(), 1u);
  Step();
  EXPECT_EQ(events.back(), "Pause.OnOpenStarted") << "after 0.5 s of scaled time";
  // The 0.5 s opening runs on real time: two frames of 0.25 s, then one to notice.
  Step(3);
  EXPECT_EQ(events.back(), "Pause.OnOpenCompleted");
}

TEST_F(MenuBase2, PausedGameStillAnimatesMenusButHoldsTheirDelays) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  Corvane::UI::MenuBase2* hint = MakeMenu("Hint");
  hint->OpenStartDelay = 0.25f;
  Engine::Time::SetTimeScale(0);
  pause->Open();
  hint->Open();
  // Two real seconds pass, which is enough for the pause menu to finish, but no game time does.
  // The hint stays in its delay with OnBeforeOpen as its one event.
  Step(8);
  EXPECT_EQ(pause->CurrentState(), MenuStates::Opened);
  EXPECT_EQ(events, (Entries{"Pause.OnBeforeOpen", "Pause.OnOpenStarted", "Hint.OnBeforeOpen",
                             "Pause.OnOpenCompleted"}));
}

// ---------------------------------------------------------------- the opened list

TEST_F(MenuBase2, CloseAllClosesEveryOpenMenuOldestFirstEachByItsOwnFlags) {
  Corvane::UI::MenuBase2::CloseAll();
  EXPECT_TRUE(events.empty());

  Corvane::UI::MenuBase2* a = MakeMenu("A");
  Corvane::UI::MenuBase2* b = MakeMenu("B");
  Corvane::UI::MenuBase2* c = MakeMenu("C");
  // Opened in another order than they were created, so the list can be seen to follow the opening
  // order.
  c->Open(false);
  a->Open(false);
  b->Open(false);
  EXPECT_EQ(Corvane::UI::MenuBase2::OpenedMenus(), (std::vector<Corvane::UI::MenuBase2*>{c, a, b}));
  // A completes inside the call, so its three events stand together between the started events of
  // C and B, which finish in later frames.
  a->NeedCloseAnimation = false;
  events.clear();
  // Each close takes a menu out of the list that is being gone through, and still none is skipped.
  Corvane::UI::MenuBase2::CloseAll();
  EXPECT_TRUE(Corvane::UI::MenuBase2::OpenedMenus().empty());
  EXPECT_EQ(events,
            (Entries{"C.OnBeforeClose", "C.OnCloseStarted", "A.OnBeforeClose", "A.OnCloseStarted",
                     "A.OnCloseCompleted", "B.OnBeforeClose", "B.OnCloseStarted"}));
  EXPECT_TRUE(AnimatorOf(c)->IsTriggerSet("Close"));
  Step(6);
  EXPECT_FALSE(c->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
}

TEST_F(MenuBase2, DestroyedMenuLeavesTheOpenedList) {
  Corvane::UI::MenuBase2* a = MakeMenu("A");
  a->Open(false);
  Engine::Destroy(a->GetSceneObject());
  // The object goes during this frame, and the menu takes itself off the list without a Close.
  Step();
  EXPECT_TRUE(Corvane::UI::MenuBase2::OpenedMenus().empty());
}

TEST_F(MenuBase2, CopyOfAnOpenMenuStartsClosed) {
  Corvane::UI::MenuBase2* a = MakeMenu("A");
  a->Open(false);
  // The copy takes over authored values such as the trigger name, but not the opened state or the
  // place in the list.
  Corvane::UI::MenuBase2* copy = Engine::Instantiate(*a);
  EXPECT_EQ(copy->CurrentState(), MenuStates::Closed);
  EXPECT_EQ(Corvane::UI::MenuBase2::OpenedMenus(), std::vector<Corvane::UI::MenuBase2*>{a});
  EXPECT_EQ(copy->OpenAnimTrigger, "Open");
}

// ---------------------------------------------------------------- scene-load reset

struct ResetCase {
  MenuStates initial;
  CloseAction whenClosed;
  bool startActive;
};

class MenuBase2SceneLoad : public MenuBase2 {
 protected:
  void SetUp() override {
    // Emptied first, so that the menu hook is registered once however often this set-up runs.
    Engine::Application::ClearStartupHooksForTesting();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    // Must run before a scene is loaded, because the hooks are what makes a load reset its menus.
    Engine::Application::RunStartupHooks();
  }

  /// Registers and loads a scene made by `build` inside a root "Canvas".
  Engine::Scene* Load(const std::string& name, const std::function<void(Engine::Transform*)>& build,
                      Engine::LoadSceneMode mode = Engine::LoadSceneMode::Single) {
    // The stored builder holds its own copy of `build`. The load runs it before returning, so
    // pointers that a test fills by reference are set once Load is done.
    Engine::SceneManager::RegisterScene(
        name, [build](Engine::Scene& s) { build(s.CreateObject("Canvas")->GetTransform()); });
    return Engine::SceneManager::LoadSceneNow(name, mode);
  }
};

TEST_F(MenuBase2SceneLoad, EveryMenuIsSnappedIntoItsInitialStateWithoutEvents) {
  Corvane::UI::MenuBase2 *opened = nullptr, *hidden = nullptr, *disabled = nullptr,
                         *destroyed = nullptr, *kept = nullptr;
  Load("Title", [&](Engine::Transform* canvas) {
    opened = MakeMenu("Title", canvas);
    opened->InitialState = MenuStates::Opened;
    hidden = MakeMenu("Credits", canvas);  // starts inactive, opened by the reset
    hidden->InitialState = MenuStates::Opened;
    hidden->GetSceneObject()->SetActive(false);
    disabled = MakeMenu("Settings", canvas);
    destroyed = MakeMenu("Tutorial", canvas);
    destroyed->WhenClosed = CloseAction::Destroy;
    kept = MakeMenu("Toast", canvas);
    kept->WhenClosed = CloseAction::DoNothing;
  });
  // The reset goes around Open and Close: states, animators and the opened list change, but no
  // listener hears of it.
  EXPECT_TRUE(events.empty());
  for (Corvane::UI::MenuBase2* menu : {opened, hidden}) {
    EXPECT_TRUE(menu->GetSceneObject()->ActiveSelf()) << menu->Name();
    EXPECT_TRUE(AtEndOf(menu, "Opened")) << menu->Name();
  }
  EXPECT_EQ(Corvane::UI::MenuBase2::OpenedMenus(),
            (std::vector<Corvane::UI::MenuBase2*>{opened, hidden}));
  for (Corvane::UI::MenuBase2* menu : {disabled, destroyed, kept}) {
    EXPECT_EQ(menu->CurrentState(), MenuStates::Closed);
    EXPECT_TRUE(AtEndOf(menu, "Closed")) << menu->Name();
  }
  EXPECT_FALSE(disabled->GetSceneObject()->ActiveSelf());
  // The object is marked at once but removed in a later frame, which is why its state could still
  // be read above.
  EXPECT_TRUE(destroyed->GetSceneObject()->IsBeingDestroyed());
  EXPECT_TRUE(kept->GetSceneObject()->ActiveSelf());
  Step();
  EXPECT_TRUE(events.empty());
}

TEST_F(MenuBase2SceneLoad, ClosingResetLeavesAnInactiveAnimatorAloneAndStillAppliesWhenClosed) {
  Corvane::UI::MenuBase2 *asleep = nullptr, *stopped = nullptr;
  Load("Title", [&](Engine::Transform* canvas) {
    asleep = MakeMenu("Asleep", canvas);
    asleep->WhenClosed = CloseAction::Destroy;
    asleep->GetSceneObject()->SetActive(false);
    stopped = MakeMenu("Stopped", canvas);
    stopped->WhenClosed = CloseAction::Disable;
    AnimatorOf(stopped)->SetEnabled(false);
    // Set as a marker: if the reset touched this animator, the trigger would be gone.
    AnimatorOf(stopped)->SetTrigger("Open");
  });
  // The closing action does not depend on the animator, so the sleeping menu is destroyed and the
  // other one disabled all the same.
  EXPECT_TRUE(asleep->GetSceneObject()->IsBeingDestroyed());
  EXPECT_EQ(StateOf(asleep).normalizedTime, 0) << "never put at the end of \"Closed\"";
  EXPECT_FALSE(stopped->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(AnimatorOf(stopped)->IsTriggerSet("Open")) << "its triggers were not reset";
  EXPECT_EQ(StateOf(stopped).normalizedTime, 0);
}

TEST_F(MenuBase2SceneLoad, AdditiveLoadResetsOnlyTheNewScenesMenus) {
  Corvane::UI::MenuBase2* first = nullptr;
  Load("Game", [&](Engine::Transform* canvas) { first = MakeMenu("Hud", canvas); });
  // Opened by hand against its initial state, so a reset that reached the old scene would close it
  // and show up below.
  first->Open(false);
  Corvane::UI::MenuBase2* added = nullptr;
  Load(
      "Popups",
      [&](Engine::Transform* canvas) {
        added = MakeMenu("Popup", canvas);
        added->InitialState = MenuStates::Opened;
      },
      Engine::LoadSceneMode::Additive);
  EXPECT_EQ(first->CurrentState(), MenuStates::Opened);
  EXPECT_EQ(Corvane::UI::MenuBase2::OpenedMenus(),
            (std::vector<Corvane::UI::MenuBase2*>{first, added}));

  // A single load unloads both earlier scenes, and their menus are destroyed while still open.
  Load("Game2", [](Engine::Transform*) {});
  EXPECT_TRUE(Corvane::UI::MenuBase2::OpenedMenus().empty())
      << "unloaded menus leave by their destruction";
}

TEST_F(MenuBase2, CloseActionThatIsNoMemberThrowsAfterTheCompletionEvent) {
  Corvane::UI::MenuBase2* odd = MakeMenu("Odd");
  odd->Open(false);
  // A value outside the enumeration, as bad authored data could hold. It is examined after the
  // menu has closed and raised its last event, so the exception leaves a menu that is properly
  // closed.
  odd->WhenClosed = static_cast<CloseAction>(5);
  events.clear();
  EXPECT_THROW(odd->Close(false), std::out_of_range);
  EXPECT_EQ(events.back(), "Odd.OnCloseCompleted");
  EXPECT_EQ(odd->CurrentState(), MenuStates::Closed);
}

// ---------------------------------------------------------------- odds and ends

TEST_F(MenuBase2, DeselectAllSelectablesClearsTheCurrentSelection) {
  Corvane::UI::MenuBase2* pause = MakeMenu("Pause");
  pause->DeselectAllSelectables();  // no event system: nothing to do

  auto* system = Engine::SceneObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
  Engine::SceneObject* button = Engine::SceneObject::Create("Resume");
  // The selection belongs to the event system and not to the menu, so a button outside the menu is
  // deselected too.
  system->SetSelectedGameObject(button);
  pause->DeselectAllSelectables();
  EXPECT_EQ(system->CurrentSelectedGameObject(), nullptr);
}

TEST_F(MenuBase2, MenuWithoutAnAnimatorSaysSoAndOpensWithoutAnimation) {
  auto* bare = Engine::SceneObject::Create("Bare")->AddComponent<Corvane::UI::MenuBase2>();
  Journal(bare, "Bare");
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "has no Animator"));
  // With no animator to wait for, the default call completes at once and still raises the three
  // opening events in order.
  bare->Open();
  EXPECT_EQ(events, (Entries{"Bare.OnBeforeOpen", "Bare.OnOpenStarted", "Bare.OnOpenCompleted"}));
}

}  // namespace
