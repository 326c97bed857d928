/*
 * Builds groups of key handlers in a headless scene and checks which handlers are enabled as
 * groups are activated, deactivated, disabled and destroyed. Activation pushes a group on a static
 * stack whose last entry is the active group; the handlers of that group are switched on and those
 * of the group before it off. Handlers join a group in their first frame or at creation, so tests
 * step the runner once before activating anything. The later tests drive the handlers themselves:
 * device filter, keys, buttons and axes.
 */
#include "Corvane/Inputs/input_handlers_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Corvane/Inputs/input_handlers.h"
#include "Corvane/application_settings_base.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_axes.h"
#include "engine/input/input_events.h"

namespace {

using Corvane::InputType;
using Corvane::Inputs::InputHandlerBase;
using Corvane::Inputs::InputKeyHandler;
using Group = Corvane::Inputs::InputHandlersGroup;
using Engine::KeyCode;

/// Groups and key handlers in a scene, with the run-wide stack emptied first (it outlives runs).
class InputHandlersGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    Group::ClearActivationStack();
    scene = runner.CreateScene();
  }
  // Runs while the fixture's members still exist, so no pointer to this test's groups stays on the
  // static stack after the scene is gone.
  void TearDown() override { Group::ClearActivationStack(); }

  /// A group on its own object, enabled.
  Group* MakeGroup(const std::string& name, bool reactivatePrevious = false) {
    auto* group = scene->CreateObject(name)->AddComponent<Group>();
    group->ReactivatePrevious = reactivatePrevious;
    return group;
  }
  /// A key handler on a child of `group`'s object, counting its key-down events into `downs`.
  InputKeyHandler* MakeHandler(Group* group, KeyCode key, int* downs) {
    Engine::SceneObject* object = scene->CreateObject("Handler");
    // The object is inactive while it is set up, so the parent, the key and the listener are all
    // in place before the component is created in the engine's sense.
    object->SetActive(false);
    if (group != nullptr) object->GetTransform()->SetParent(group->GetTransform());
    auto* handler = object->AddComponent<InputKeyHandler>();
    handler->Key = key;
    // The listener keeps the pointer, so the counter must outlive every key event the handler can
    // still raise; the tests step no further once their counters go out of scope.
    handler->OnKeyDown.AddListener([downs] { ++*downs; });
    object->SetActive(true);
    return handler;
  }
  // Bottom first: the last element is the active group, and the same group can appear more than
  // once.
  static std::vector<Group*> Stack() { return Group::ActivationStack(); }

  Engine::HeadlessRunner runner;
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  Engine::Scene* scene = nullptr;
};

// Both groups listen to the same key, so the counters show who owns a press: the first tap counts
// for the game alone, the second for the menu alone.
TEST_F(InputHandlersGroup, OnlyTheActiveGroupsHandlersHearTheirKeys) {
  Group* game = MakeGroup("Game");
  Group* menu = MakeGroup("Menu");
  int lifts = 0, submits = 0;
  InputKeyHandler* lift = MakeHandler(game, KeyCode::Space, &lifts);
  InputKeyHandler* submit = MakeHandler(menu, KeyCode::Space, &submits);
  runner.Step();  // first frames: the handlers find their groups, which switch them off
  EXPECT_FALSE(lift->Enabled());
  EXPECT_FALSE(submit->Enabled());
  EXPECT_EQ(game->Handlers(), std::vector<InputHandlerBase*>{lift});

  game->ActivateGroup();
  runner.Tap(KeyCode::Space);
  runner.Step();
  EXPECT_EQ(lifts, 1);
  EXPECT_EQ(submits, 0);

  menu->ActivateGroup();  // a menu opens over the game: one press, one owner
  EXPECT_FALSE(lift->Enabled());
  EXPECT_TRUE(submit->Enabled());
  runner.Tap(KeyCode::Space);
  runner.Step();
  EXPECT_EQ(lifts, 1);
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(Group::ActiveGroup(), menu);
  EXPECT_EQ(Stack(), (std::vector<Group*>{game, menu}));
}

// Three groups are stacked and taken off again from the top. Each DeactivateGroup removes its own
// entry, and because the pause and settings groups reactivate the previous one, the group below
// gets its handlers back without being pushed a second time.
TEST_F(InputHandlersGroup, NestedMenusHandControlBackDownTheStack) {
  Group* game = MakeGroup("Game");
  Group* pause = MakeGroup("Pause", true);
  Group* settingsMenu = MakeGroup("Settings", true);
  int gameKeys = 0, pauseKeys = 0, settingsKeys = 0;
  InputKeyHandler* g = MakeHandler(game, KeyCode::Return, &gameKeys);
  InputKeyHandler* p = MakeHandler(pause, KeyCode::Return, &pauseKeys);
  InputKeyHandler* s = MakeHandler(settingsMenu, KeyCode::Return, &settingsKeys);
  runner.Step();
  game->ActivateGroup();
  pause->ActivateGroup();
  settingsMenu->ActivateGroup();
  EXPECT_EQ(Stack(), (std::vector<Group*>{game, pause, settingsMenu}));

  settingsMenu->DeactivateGroup();  // back to the pause screen
  EXPECT_EQ(Group::ActiveGroup(), pause);
  EXPECT_EQ(Stack(), (std::vector<Group*>{game, pause}));
  EXPECT_TRUE(p->Enabled());
  EXPECT_FALSE(s->Enabled());

  game->DeactivateGroup();  // not the active one: nothing changes, even though it is stacked
  EXPECT_EQ(Group::ActiveGroup(), pause);
  EXPECT_EQ(Stack(), (std::vector<Group*>{game, pause}));

  pause->DeactivateGroup();
  EXPECT_EQ(Group::ActiveGroup(), game);
  EXPECT_TRUE(g->Enabled());
  EXPECT_EQ(Stack(), std::vector<Group*>{game});
  runner.Tap(KeyCode::Return);
  runner.Step();
  // All three handlers listen to Return, so a count of {1, 0, 0} shows that the two closed menus
  // really let go of the key.
  EXPECT_EQ((std::vector<int>{gameKeys, pauseKeys, settingsKeys}), (std::vector<int>{1, 0, 0}));
}

TEST_F(InputHandlersGroup, WithoutReactivatePreviousNoGroupIsLeftActive) {
  Group* a = MakeGroup("A");
  Group* b = MakeGroup("B");
  int keys = 0;
  InputKeyHandler* handler = MakeHandler(a, KeyCode::Space, &keys);
  runner.Step();
  a->ActivateGroup();
  b->ActivateGroup();
  b->DeactivateGroup();
  EXPECT_EQ(Group::ActiveGroup(), nullptr);
  // Deactivating B removed its own entry, so A is now last in the stack, yet it is not active and
  // its handler stays off. Being on the stack is therefore not enough to tell whether a group is
  // active.
  EXPECT_EQ(Stack(), std::vector<Group*>{a});
  EXPECT_FALSE(handler->Enabled());
}

TEST_F(InputHandlersGroup, ActivatingAgainPushesAgainAndReactivateFindsTheGroupBelow) {
  Group* a = MakeGroup("A", true);
  Group* b = MakeGroup("B");
  runner.Step();
  a->ActivateGroup();
  b->ActivateGroup();
  a->ActivateGroup();
  // A is not active at this point, so it is pushed once more and not moved up from its older
  // entry.
  EXPECT_EQ(Stack(), (std::vector<Group*>{a, b, a}));
  a->DeactivateGroup();
  EXPECT_EQ(Group::ActiveGroup(), b);
  // Just the top entry of A goes. B below it becomes active again, and the older A stays at the
  // bottom.
  EXPECT_EQ(Stack(), (std::vector<Group*>{a, b}));
}

// Activating the group that is already active returns without doing anything: it neither pushes a
// second entry nor switches on handlers that joined since. A late handler therefore waits for a
// real deactivation and activation.
TEST_F(InputHandlersGroup, ActivatingTheActiveGroupLeavesALateHandlerOff) {
  Group* a = MakeGroup("A");
  runner.Step();
  a->ActivateGroup();
  int keys = 0;
  InputKeyHandler* late = MakeHandler(a, KeyCode::Space, &keys);
  runner.Step();  // its first frame registers it, which switches it off
  a->ActivateGroup();
  EXPECT_FALSE(late->Enabled());
  EXPECT_EQ(Stack(), std::vector<Group*>{a});
  // With the group no longer active, the next call does the full activation and reaches the late
  // handler as well.
  a->DeactivateGroup();
  a->ActivateGroup();
  EXPECT_TRUE(late->Enabled());
}

TEST_F(InputHandlersGroup, ADisabledGroupActivatedSwitchesEveryoneOffAndStillBecomesActive) {
  Group* a = MakeGroup("A");
  Group* b = MakeGroup("B");
  int keys = 0;
  InputKeyHandler* ha = MakeHandler(a, KeyCode::Space, &keys);
  InputKeyHandler* hb = MakeHandler(b, KeyCode::Space, &keys);
  runner.Step();
  a->ActivateGroup();
  b->SetEnabled(false);
  // A disabled group leaves the available list, though it can still be activated by a direct call.
  EXPECT_EQ(Group::AvailableHandlersGroups(), std::vector<Group*>{a});
  b->ActivateGroup();
  // The switch still takes the key from A's handler, while B's own handler stays off because its
  // group is disabled. Until another group is activated, nobody hears the key.
  EXPECT_FALSE(ha->Enabled());
  EXPECT_FALSE(hb->Enabled());
  EXPECT_EQ(Group::ActiveGroup(), b);
  EXPECT_EQ(Stack(), (std::vector<Group*>{a, b}));

  // Disabling the active group keeps it active with its handlers off.
  b->SetEnabled(true);
  // B is active already, so enabling it does not bring its handler back, and activating it would
  // do nothing. It has to be deactivated first.
  b->DeactivateGroup();
  b->ActivateGroup();
  EXPECT_TRUE(hb->Enabled());
  b->SetEnabled(false);
  EXPECT_EQ(Group::ActiveGroup(), b);
  EXPECT_FALSE(hb->Enabled());
}

TEST_F(InputHandlersGroup, AGroupDestroyedWhileActiveLeavesNothingDangling) {
  Group* game = MakeGroup("Game");
  Group* pause = MakeGroup("Pause");
  int gameKeys = 0, pauseKeys = 0;
  InputKeyHandler* g = MakeHandler(game, KeyCode::Space, &gameKeys);
  MakeHandler(pause, KeyCode::Space, &pauseKeys);
  runner.Step();
  game->ActivateGroup();
  pause->ActivateGroup();
  Engine::Destroy(pause->GetSceneObject());  // the pause screen goes with its handlers
  // Destroy takes effect during the frame, so the group and its child handler are gone after this
  // step.
  runner.Step();
  EXPECT_EQ(Group::ActiveGroup(), nullptr);
  EXPECT_EQ(Group::AvailableHandlersGroups(), std::vector<Group*>{game});
  // The destroyed group's entry stays as a null, so code that walks the stack must expect null
  // elements. With a null on top there is no active group, even though the game's entry lies
  // below.
  EXPECT_EQ(Stack(), (std::vector<Group*>{game, nullptr}));

  // A group below a destroyed one is not reached through it, but activates as usual.
  game->ActivateGroup();
  EXPECT_TRUE(g->Enabled());
  runner.Tap(KeyCode::Space);
  runner.Step();
  EXPECT_EQ(gameKeys, 1);
  EXPECT_EQ(pauseKeys, 0);
}

// Clearing is pure bookkeeping: the stack is emptied and no group is active, but no handler is
// switched off. A caller that wants silence must deactivate the group first.
TEST_F(InputHandlersGroup, ClearingTheStackLeavesTheHandlersAsTheyAre) {
  Group* a = MakeGroup("A");
  int keys = 0;
  InputKeyHandler* handler = MakeHandler(a, KeyCode::Space, &keys);
  runner.Step();
  a->ActivateGroup();
  Group::ClearActivationStack();
  EXPECT_EQ(Group::ActiveGroup(), nullptr);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(handler->Enabled());
}

TEST_F(InputHandlersGroup, ActivateOnStartAndRegistrationRules) {
  Engine::SceneObject* object = scene->CreateObject("Start");
  // Adding the component to an active object would create it before ActivateOnStart is set.
  object->SetActive(false);
  auto* group = object->AddComponent<Group>();
  group->ActivateOnStart = true;
  object->SetActive(true);
  // Creation alone activates nothing; the flag takes effect in the group's first frame.
  EXPECT_EQ(Group::ActiveGroup(), nullptr);
  runner.Step();
  EXPECT_EQ(Group::ActiveGroup(), group);

  group->RegisterHandler(nullptr);  // ignored
  EXPECT_TRUE(group->Handlers().empty());
  int keys = 0;
  InputKeyHandler* loose = MakeHandler(nullptr, KeyCode::Space, &keys);
  loose->SearchGroupInParentOnStart = false;
  group->RegisterHandler(loose);  // even into the active group, a newcomer starts off
  // Registering the same handler twice keeps a single entry, as the size of 1 below shows.
  group->RegisterHandler(loose);
  EXPECT_FALSE(loose->Enabled());
  EXPECT_EQ(group->Handlers().size(), 1u);
  // Switched on by hand so that the next call has a state to preserve: unregistering removes the
  // entry and leaves the handler's enabled flag alone.
  loose->SetEnabled(true);
  group->UnregisterHandler(loose);
  EXPECT_TRUE(loose->Enabled());
  EXPECT_TRUE(group->Handlers().empty());
}

// ---------------------------------------------------------------- handlers

TEST_F(InputHandlersGroup, AnEditorSetGroupRegistersAtCreationAndTheParentSearchCanLoseIt) {
  Group* own = MakeGroup("Own");
  Engine::SceneObject* object = scene->CreateObject("Handler");
  object->SetActive(false);
  auto* handler = object->AddComponent<InputKeyHandler>();
  // Set while the object is inactive, so that creation already sees the group. The handler has no
  // parent here, which makes this field its sole link to the group.
  handler->HandlersGroup = own;
  object->SetActive(true);  // creation registers it, which disables it
  EXPECT_FALSE(handler->Enabled());
  EXPECT_EQ(own->Handlers(), std::vector<InputHandlerBase*>{handler});
  // A disabled handler has no first frame, so the parent search was held back until this
  // activation enabled it. The search then overwrites the field with what it finds, here null, and
  // the handler stays enabled.
  own->ActivateGroup();  // its first frame now runs: no group up its tree, so the link is lost
  runner.Step();
  EXPECT_EQ(handler->HandlersGroup.Get(), nullptr);
  EXPECT_TRUE(handler->Enabled());
  Engine::Destroy(object);
  runner.Step();
  EXPECT_TRUE(own->Handlers().empty()) << "a destroyed handler is not kept";
}

TEST_F(InputHandlersGroup, AHandlerRunsOnlyWhileItsDeviceFitsTheSetting) {
  struct Case {
    InputType device;
    InputType setting;
    bool runs;
  };
  // Undefined on either side fits everything; otherwise the device and the setting must be equal.
  // The rows cover a mismatch, a match and Undefined on each side.
  const std::vector<Case> cases{
      {InputType::Controller, InputType::MouseAndKeyboard, false},
      {InputType::Controller, InputType::Controller, true},
      {InputType::Controller, InputType::Undefined, true},
      {InputType::Undefined, InputType::Touchscreen, true},
      {InputType::MouseAndKeyboard, InputType::Touchscreen, false},
      {InputType::Touchscreen, InputType::Touchscreen, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InputHandlerBase::Fits(c.device, c.setting), c.runs)
        << static_cast<int>(c.device) << " in " << static_cast<int>(c.setting);

  settings->SetCurrentInputType(InputType::MouseAndKeyboard);
  int keys = 0;
  Engine::SceneObject* object = scene->CreateObject("Pad handler");
  object->SetActive(false);
  auto* handler = object->AddComponent<InputKeyHandler>();
  handler->Key = KeyCode::JoystickButton0;
  handler->InputDevice = InputType::Controller;
  handler->OnKeyDown.AddListener([&] { ++keys; });
  object->SetActive(true);
  runner.Press(KeyCode::JoystickButton0);
  runner.Step();
  EXPECT_FALSE(handler->InputDeviceIsSelectedInSettings());
  EXPECT_EQ(keys, 0);
  // The button is let go here, so that the later tap is a new press and not the tail of this one.
  runner.Release(KeyCode::JoystickButton0);
  runner.Step();

  // The setting changes while the handler is switched off: it follows all the same.
  handler->SetEnabled(false);
  settings->SetCurrentInputType(InputType::Controller);
  // The change was heard while the handler was disabled, so its answer is current before it is
  // enabled again. A handler that listened only while enabled would still answer for the old
  // setting.
  EXPECT_TRUE(handler->InputDeviceIsSelectedInSettings());
  handler->SetEnabled(true);
  runner.Tap(KeyCode::JoystickButton0);
  runner.Step();
  EXPECT_EQ(keys, 1);

  settings->SetCurrentInputType(InputType::Undefined);  // Undefined passes every handler
  runner.Tap(KeyCode::JoystickButton0);
  runner.Step();
  EXPECT_EQ(keys, 2);
}

// Both handlers sit on one object and answer to the same press. The key handler was added first,
// and its events come before the button handler's in each frame.
TEST_F(InputHandlersGroup, KeyAndButtonHandlersRaiseDownHoldUpInThatOrder) {
  std::vector<std::string> seen;
  Engine::SceneObject* object = scene->CreateObject("Keys");
  auto* key = object->AddComponent<InputKeyHandler>();
  key->Key = KeyCode::Space;
  key->OnKeyDown.AddListener([&] { seen.push_back("key down"); });
  key->WhileKeyHold.AddListener([&] { seen.push_back("key hold"); });
  key->OnKeyUp.AddListener([&] { seen.push_back("key up"); });
  auto* button = object->AddComponent<Corvane::Inputs::InputButtonHandler>();
  button->ButtonName = "Submit";  // enter, space, a controller's first button
  button->OnButtonDown.AddListener([&] { seen.push_back("button down"); });
  button->WhileButtonHold.AddListener([&] { seen.push_back("button hold"); });
  button->OnButtonUp.AddListener([&] { seen.push_back("button up"); });
  auto* none = object->AddComponent<InputKeyHandler>();  // Key 0: never anything
  none->OnKeyDown.AddListener([&] { seen.push_back("none"); });
  none->WhileKeyHold.AddListener([&] { seen.push_back("none"); });
  auto* blank = object->AddComponent<Corvane::Inputs::InputButtonHandler>();
  blank->ButtonName = "  ";
  blank->OnButtonDown.AddListener([&] { seen.push_back("blank"); });
  runner.Step();

  runner.Press(KeyCode::Space);
  runner.Step();
  // The frame of the press raises down and hold together, so a hold listener needs no special case
  // for the first frame.
  EXPECT_EQ(seen, (std::vector<std::string>{"key down", "key hold", "button down", "button hold"}));
  seen.clear();
  runner.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"key hold", "button hold"}));
  seen.clear();
  runner.Release(KeyCode::Space);
  runner.Step();
  // The frame of the release raises up without another hold.
  EXPECT_EQ(seen, (std::vector<std::string>{"key up", "button up"}));
  EXPECT_TRUE(runner.Log().Errors().empty()) << "a blank name is skipped, not looked up";
}

TEST_F(InputHandlersGroup, AnyKeyHandlerHearsKeysMouseAndControllerButtons) {
  int downs = 0, holds = 0;
  auto* any = scene->CreateObject("Any")->AddComponent<Corvane::Inputs::AnyInputKeyHandler>();
  any->OnAnyKeyDown.AddListener([&] { ++downs; });
  any->WhileAnyKeyHold.AddListener([&] { ++holds; });
  runner.Step();
  // Each key is released before the next one is pressed, so each press counts as a new one.
  for (KeyCode key : {KeyCode::Q, KeyCode::Mouse1, KeyCode::JoystickButton3}) {
    runner.Press(key);
    runner.Step(2);
    runner.Release(key);
    runner.Step();
  }
  EXPECT_EQ(downs, 3);
  // Three keys held for two frames each give 3 x 2 = 6 holds; the frame of a release adds none.
  EXPECT_EQ(holds, 6);
}

TEST_F(InputHandlersGroup, AnAxisHandlerReportsStartHoldChangeAndStop) {
  // A stick axis reads exactly what the controller says, past a tiny dead zone.
  Engine::InputAxis lift;
  lift.name = "Lift";
  lift.controllerAxis = 0;
  lift.deadZone = 0.001f;
  // The axis must exist by name before the handler reads "Lift" in its first frame.
  Engine::Input::SetAxes({lift});
  Engine::InputEvents::ControllerConnected(3, "Pad");
  auto* axis = scene->CreateObject("Axis")->AddComponent<Corvane::Inputs::InputAxisHandler>();
  axis->AxisName = "Lift";
  std::vector<std::string> seen;
  // Makes a listener that writes its name and both values as text. The texts are cut to four
  // characters, so 0.5 becomes "0.50" and -0.5 becomes "-0.5". The inner lambda copies the name
  // pointer, which is fine for the string literals passed here.
  auto note = [&](const char* what) {
    return [&seen, what](float a, float b) {
      seen.push_back(std::string(what) + "(" + std::to_string(a).substr(0, 4) + "," +
                     std::to_string(b).substr(0, 4) + ")");
    };
  };
  int values = 0;
  axis->Value.AddListener([&](float, float) { ++values; });
  axis->OnValueChange.AddListener(note("change"));
  axis->OnAxisStart.AddListener(note("start"));
  axis->OnAxisStop.AddListener(note("stop"));
  axis->WhileAxisPositiveHold.AddListener(note("+hold"));
  axis->WhileAxisNegativeHold.AddListener(note("-hold"));
  runner.Step();  // frame 1: 0
  struct Frame {
    float value;
    std::vector<std::string> events;
  };
  // The events carry the previous and the current value, in the order change, start, hold. Start
  // means leaving 0 and stop means arriving at 0, so the jump from 0.5 to -0.5 in the last row
  // raises neither and goes straight to the negative hold.
  const std::vector<Frame> frames{
      {0.5f, {"change(0.00,0.50)", "start(0.00,0.50)", "+hold(0.00,0.50)"}},
      {1.0f, {"change(0.50,1.00)", "+hold(0.50,1.00)"}},
      {0.0f, {"change(1.00,0.00)", "stop(1.00,0.00)"}},
      {0.5f, {"change(0.00,0.50)", "start(0.00,0.50)", "+hold(0.00,0.50)"}},
      {-0.5f, {"change(0.50,-0.5)", "-hold(0.50,-0.5)"}},  // through 0 without a stop
  };
  for (const Frame& f : frames) {
    seen.clear();
    Engine::InputEvents::ControllerAxis(3, 0, f.value);
    runner.Step();
    EXPECT_EQ(seen, f.events) << "value " << f.value;
  }
  // Value is raised in every frame, changed or not: once for the first step at 0 and once for each
  // of the five table rows, 6 in total.
  EXPECT_EQ(values, 1 + static_cast<int>(frames.size()));
}

}  // namespace
