/*
 * Drives input actions with simulated keys, touches, mouse buttons and controller axes, and checks
 * which phases they report. A test builds a map, adds actions and bindings, watches them, enables
 * the map, then feeds input and steps the runner; the callbacks that arrive are collected in the
 * fixture's list. Later tests cover ids and control paths, and the last ones load maps from an
 * asset file, both whole and damaged.
 */
#include "engine/input/input_action.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/input/input_events.h"

namespace {

using Engine::InputAction;
using ActionMap = Engine::InputActionMap;
using Engine::InputActionPhase;
using Engine::InputActionType;
using Engine::InputDeviceKind;
using Engine::InputEvents;
using Engine::KeyCode;
using Engine::Vector2;

/// One phase callback as it arrived.
struct Call {
  std::string action;
  InputActionPhase phase;
  float value;
  Vector2 vector;
  // Held as its own string, so the record stays valid after the callback has returned.
  std::string control;
  InputDeviceKind device;
};

// Fixture of the action map tests: a headless runner to feed input and step frames, and the
// callbacks recorded so far. It has the same name as the engine's class, which the tests therefore
// reach through the alias ActionMap.
class InputActionMap : public ::testing::Test {
 protected:
  /// Records every phase of `action` into `calls`.
  void Watch(InputAction& action) {
    // All three events append to one list, so the list shows the order in which the phases fired.
    // The listeners hold the fixture's pointer, which is valid as long as the watched actions die
    // before the fixture, as a test's locals do.
    for (auto* event : {&action.started, &action.performed, &action.canceled}) {
      event->AddListener([this](const InputAction::CallbackContext& c) {
        calls.push_back({c.action->Name(), c.phase, c.ReadValue(), c.ReadVector2(),
                         std::string(c.control), c.device});
      });
    }
  }
  [[nodiscard]] std::vector<InputActionPhase> Seen() const {
    std::vector<InputActionPhase> out;
    for (const Call& c : calls) out.push_back(c.phase);
    return out;
  }
  /// Phases recorded by the next frame.
  std::vector<InputActionPhase> StepPhases() {
    // Emptied first, so after this call calls[0] is the first callback of the frame just run.
    // Input has to be fed before the call to be part of that frame.
    calls.clear();
    runner.Step();
    return Seen();
  }
  // The default id is the one that the stick tests pass with their axis events.
  void Connect(int id = 7) { InputEvents::ControllerConnected(id, "Pad"); }

  Engine::HeadlessRunner runner;
  std::vector<Call> calls;
};

using P = InputActionPhase;
using Phases = std::vector<P>;

TEST_F(InputActionMap, AHeldKeyStartsAndPerformsOnPressAndCancelsOnRelease) {
  ActionMap map("Gameplay");
  InputAction& lift = map.AddAction("Lift", InputActionType::Button);
  lift.AddBinding("Keyboard/Space").AddBinding("Controller/A");
  Watch(lift);
  map.Enable();
  EXPECT_EQ(lift.Phase(), P::Waiting);

  runner.Press(KeyCode::Space);
  // A button has no stage between starting and performing, so one press reports both in the same
  // frame.
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  EXPECT_EQ(calls[0].control, "Keyboard/Space");
  EXPECT_EQ(calls[0].device, InputDeviceKind::Keyboard);
  EXPECT_EQ(calls[1].value, 1.0f);
  EXPECT_EQ(lift.Phase(), P::Performed);

  EXPECT_EQ(StepPhases(), Phases{});  // held: nothing more
  EXPECT_TRUE(lift.InProgress());

  runner.Release(KeyCode::Space);
  EXPECT_EQ(StepPhases(), Phases{P::Canceled});
  // The value is already back at zero when the cancel callback reads it.
  EXPECT_EQ(calls[0].value, 0.0f);
  EXPECT_EQ(lift.Phase(), P::Waiting);
}

TEST_F(InputActionMap, AnotherKeyOrFingerGoingDownWhileOneIsHeldPerformsAgain) {
  // Two thumbs tapping in turn: each landing is a press, though the action never lets go.
  ActionMap map("Gameplay");
  InputAction& lift = map.AddAction("Lift", InputActionType::Button);
  lift.AddBinding("Keyboard/Space").AddBinding("Touch/Press").AddBinding("Controller/A");
  Watch(lift);
  map.Enable();
  runner.Touch(1, {10, 10}, Engine::TouchPhase::Began);
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  runner.Touch(2, {90, 10}, Engine::TouchPhase::Began);
  // The action is in progress already, so the second finger performs it without another start.
  EXPECT_EQ(StepPhases(), Phases{P::Performed});
  runner.Touch(1, {10, 10}, Engine::TouchPhase::Ended);
  // Finger 2 still holds the action, so lifting finger 1 changes nothing.
  EXPECT_EQ(StepPhases(), Phases{});
  runner.Press(KeyCode::Space);
  EXPECT_EQ(StepPhases(), Phases{P::Performed});
  EXPECT_EQ(calls[0].control, "Keyboard/Space");
  EXPECT_EQ(calls[0].device, InputDeviceKind::Keyboard);
  runner.Touch(2, {90, 10}, Engine::TouchPhase::Ended);
  runner.Release(KeyCode::Space);
  // The last finger and the key let go within one frame, and that gives a single cancel.
  EXPECT_EQ(StepPhases(), Phases{P::Canceled});
}

TEST_F(InputActionMap, AKeyTappedWithinOneFrameStillActsInThatFrame) {
  ActionMap map("Gameplay");
  InputAction& lift = map.AddAction("Lift", InputActionType::Button);
  lift.AddBinding("Keyboard/Enter");
  Watch(lift);
  map.Enable();
  // Press and release both arrive before the frame runs. The press acts in that frame, and the
  // release is reported one frame later, so a quick tap is not lost.
  runner.Tap(KeyCode::Return);
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  EXPECT_EQ(StepPhases(), Phases{P::Canceled});
}

TEST_F(InputActionMap, AStickStartsPastItsDeadZonePerformsOnEachChangeAndCancelsAtRest) {
  ActionMap map("Menu");
  InputAction& steer = map.AddAction("Steer", InputActionType::Axis);
  // The second argument is the dead zone: readings within 0.25 of the centre count as rest.
  steer.AddBinding("Controller/LeftStickX", 0.25f);
  Watch(steer);
  map.Enable();
  Connect();

  struct Case {
    float raw;
    Phases phases;
    float value;
  };
  // The order matters, because each case starts from the state that the one before it left. The
  // expected values are the raw readings: 0.5 stays 0.5 and is not rescaled for the dead zone.
  const std::vector<Case> cases{
      {0.2f, {}, 0},                             // inside the dead zone
      {0.5f, {P::Started, P::Performed}, 0.5f},  // past it
      {0.5f, {}, 0.5f},                          // held still
      {-0.8f, {P::Performed}, -0.8f},            // straight through to the other side
      {0.1f, {P::Canceled}, 0},                  // back inside
  };
  for (const Case& c : cases) {
    // Axis 0 of the connected controller is the one that the LeftStickX path reads.
    InputEvents::ControllerAxis(7, 0, c.raw);
    EXPECT_EQ(StepPhases(), c.phases) << "raw " << c.raw;
    EXPECT_FLOAT_EQ(steer.ReadValue(), c.value) << "raw " << c.raw;
  }
  InputEvents::ControllerAxis(7, 0, 0.9f);
  runner.Step();
  // The plain Step does not empty the list, so the cancel from the last case is still at its front
  // and the newest call is at the back.
  EXPECT_EQ(calls.back().control, "Controller/LeftStickX");
  EXPECT_EQ(calls.back().device, InputDeviceKind::Controller);
}

TEST_F(InputActionMap, AStickAsAVectorReadsUpAsPositiveAndItsLengthAgainstTheDeadZone) {
  ActionMap map("Menu");
  InputAction& nav = map.AddAction("Navigate", InputActionType::Vector2);
  nav.AddBinding("Controller/LeftStick", 0.3f);
  Watch(nav);
  map.Enable();
  Connect();
  InputEvents::ControllerAxis(7, 0, 0.2f);
  InputEvents::ControllerAxis(7, 1, -0.2f);  // length 0.28: still resting
  EXPECT_EQ(StepPhases(), Phases{});
  InputEvents::ControllerAxis(7, 1, -0.6f);  // pushed up: the device reports up as negative
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  // On its own, 0.2 would be inside the dead zone of 0.3. The length of (0.2, 0.6) is about 0.63,
  // so the stick counts as moved and x is read in full.
  EXPECT_FLOAT_EQ(nav.ReadVector2().x, 0.2f);
  EXPECT_FLOAT_EQ(nav.ReadVector2().y, 0.6f);
  InputEvents::ControllerDisconnected(7);
  // A controller that goes away while its stick is pushed must not leave the action in progress.
  EXPECT_EQ(StepPhases(), Phases{P::Canceled});
}

TEST_F(InputActionMap, CompositesTurnOpposingKeysIntoOneAxisAndFourIntoAVector) {
  ActionMap map("Menu");
  InputAction& page = map.AddAction("Page", InputActionType::Axis);
  // The negative key comes first and the positive one second, so the left arrow reads -1 and the
  // right arrow +1.
  page.AddAxisComposite("Keyboard/LeftArrow", "Keyboard/RightArrow");
  // Only Page is watched, so the phases of Navigate stay out of the recorded calls.
  Watch(page);
  InputAction& nav = map.AddAction("Navigate", InputActionType::Vector2);
  // The keys are given in the order up, down, left, right.
  nav.AddVector2Composite("Keyboard/W", "Keyboard/S", "Keyboard/A", "Keyboard/D");
  map.Enable();

  runner.Press(KeyCode::RightArrow);
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  EXPECT_EQ(page.ReadValue(), 1.0f);
  EXPECT_EQ(calls[0].control, "Keyboard/RightArrow");
  runner.Press(KeyCode::LeftArrow);  // both: they cancel out
  // The two keys add up to -1 + 1 = 0, which counts as rest although both are held.
  EXPECT_EQ(StepPhases(), Phases{P::Canceled});
  runner.Release(KeyCode::RightArrow);
  // The left arrow was down all along, so letting go of the right one starts the action anew at
  // -1.
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  EXPECT_EQ(page.ReadValue(), -1.0f);
  EXPECT_EQ(calls[0].control, "Keyboard/LeftArrow");

  runner.Press(KeyCode::W);
  runner.Press(KeyCode::D);
  runner.Step();
  // W and D together give (1, 1), which is scaled to length one: 1 / sqrt(2) is about 0.7071.
  EXPECT_FLOAT_EQ(nav.ReadVector2().x, 0.70710677f);  // diagonals are no faster
  EXPECT_FLOAT_EQ(nav.ReadVector2().y, 0.70710677f);
  runner.Release(KeyCode::W);
  runner.Step();
  EXPECT_EQ(nav.ReadVector2(), (Vector2{1, 0}));
}

TEST_F(InputActionMap, TouchAndMouseButtonsDriveButtonActions) {
  ActionMap map("Gameplay");
  InputAction& lift = map.AddAction("Lift", InputActionType::Button);
  lift.AddBinding("Touch/Press").AddBinding("Mouse/Left");
  Watch(lift);
  map.Enable();

  runner.Touch(1, {10, 10}, Engine::TouchPhase::Began);
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  EXPECT_EQ(calls[0].device, InputDeviceKind::Touchscreen);
  EXPECT_EQ(calls[0].control, "Touch/Press");
  runner.Touch(1, {10, 10}, Engine::TouchPhase::Ended);
  EXPECT_EQ(StepPhases(), Phases{P::Canceled});

  runner.PointerDown({5, 5});
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  // Both bindings feed the same action, so the device in the call is what tells a click from a
  // touch.
  EXPECT_EQ(calls[0].device, InputDeviceKind::Mouse);
  runner.PointerUp();
  EXPECT_EQ(StepPhases(), Phases{P::Canceled});
}

TEST_F(InputActionMap, ADisabledMapIsSilentAndDisablingCancelsWhatIsInProgress) {
  ActionMap map("Gameplay");
  InputAction& lift = map.AddAction("Lift", InputActionType::Button);
  lift.AddBinding("Keyboard/Space");
  Watch(lift);
  EXPECT_EQ(lift.Phase(), P::Disabled);
  // The key goes down while the map is still disabled, so no phase may be reported.
  runner.Press(KeyCode::Space);
  EXPECT_EQ(StepPhases(), Phases{});

  runner.Release(KeyCode::Space);
  // This frame lets the release take effect before the map is enabled. A key still held at that
  // moment would have to be let go and pressed again before it counts.
  runner.Step();
  map.Enable();
  runner.Press(KeyCode::Space);
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
  calls.clear();
  map.Disable();
  // Disable reports the cancel at once and not in the next frame, so the list is read without
  // stepping.
  EXPECT_EQ(Seen(), Phases{P::Canceled});
  EXPECT_EQ(lift.Phase(), P::Disabled);
  // The key is still held here, but a disabled map stays silent.
  EXPECT_EQ(StepPhases(), Phases{});
}

TEST_F(InputActionMap, AKeyHeldWhenTheMapIsEnabledCountsOnlyOnceItIsPressedAgain) {
  // The press that opens a screen enables the screen's map: it must not also act on it.
  ActionMap map("Menu");
  InputAction& submit = map.AddAction("Submit", InputActionType::Button);
  submit.AddBinding("Keyboard/Enter");
  Watch(submit);
  runner.Press(KeyCode::Return);
  // The press is handled in a frame of its own, so the key is already held when the map is
  // enabled.
  runner.Step();
  map.Enable();
  EXPECT_EQ(StepPhases(), Phases{});
  runner.Release(KeyCode::Return);
  // Letting go is silent too, since the action never started.
  EXPECT_EQ(StepPhases(), Phases{});
  runner.Press(KeyCode::Return);
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
}

TEST_F(InputActionMap, ACallbackThatDisablesItsMapEndsThePhasesAndAFailingOneIsLogged) {
  ActionMap map("Gameplay");
  InputAction& pause = map.AddAction("Pause", InputActionType::Button);
  pause.AddBinding("Keyboard/Escape");
  InputAction& lift = map.AddAction("Lift", InputActionType::Button);
  lift.AddBinding("Keyboard/Escape");
  // Added before Watch, so it runs first. Disabling the map cancels Pause from inside its own
  // start event, which is why the list shows Canceled ahead of the Started that Watch receives
  // afterwards. Performed is not raised at all.
  pause.started.AddListener([&](const InputAction::CallbackContext&) { map.Disable(); });
  Watch(pause);
  Watch(lift);
  map.Enable();
  runner.Press(KeyCode::Escape);
  // The map went off in Pause's start: Pause is canceled, Lift behind it never hears the key.
  EXPECT_EQ(StepPhases(), (Phases{P::Canceled, P::Started}));
  for (const Call& c : calls) EXPECT_EQ(c.action, "Pause");

  ActionMap other("Other");
  InputAction& boom = other.AddAction("Boom", InputActionType::Button);
  boom.AddBinding("Keyboard/B");
  boom.started.AddListener(
      [](const InputAction::CallbackContext&) { throw std::runtime_error("no good"); });
  Watch(boom);
  other.Enable();
  runner.Press(KeyCode::B);
  // The throw ends the start event before Watch's listener is reached, so no Started is recorded.
  // The action itself goes on and performs.
  EXPECT_EQ(StepPhases(), Phases{P::Performed});
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "no good"));
  // The log also names the action, which shows whose callback failed.
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "\"Boom\""));
}

TEST_F(InputActionMap, AMapDestroyedWhileEnabledLeavesTheFrameAlone) {
  auto map = std::make_unique<ActionMap>("Gameplay");
  map->AddAction("Lift", InputActionType::Button).AddBinding("Keyboard/Space");
  map->Enable();
  ActionMap survivor("Menu");
  InputAction& submit = survivor.AddAction("Submit", InputActionType::Button);
  submit.AddBinding("Keyboard/Space");
  Watch(submit);
  survivor.Enable();
  // The first map goes away between being enabled and the next frame. That frame must pass over it
  // and still serve the map that was enabled after it.
  map.reset();
  runner.Press(KeyCode::Space);
  EXPECT_EQ(StepPhases(), (Phases{P::Started, P::Performed}));
}

TEST_F(InputActionMap, ActionsAreFoundByNameThenByIdAndNamesAreUnique) {
  ActionMap map("Menu");
  InputAction& back = map.AddAction("Back", InputActionType::Button);
  InputAction& sneaky = map.AddAction(back.Id(), InputActionType::Button);  // named like an id
  EXPECT_EQ(map.FindAction("Back"), &back);
  // The text is both the id of one action and the name of another, and the name wins.
  EXPECT_EQ(map.FindAction(back.Id()), &sneaky);  // a name beats an id
  EXPECT_EQ(map.FindAction(sneaky.Id()), &sneaky);
  EXPECT_EQ(map.FindAction("Nope"), nullptr);
  // The name is taken even though the new action would have another type.
  EXPECT_THROW(map.AddAction("Back", InputActionType::Axis), Engine::Exception);
  EXPECT_TRUE(map.RemoveAction("Back"));
  EXPECT_EQ(map.FindAction("Back"), nullptr);
  EXPECT_FALSE(map.RemoveAction("Back"));
  // An id that is given must be in the plain form, so the constructor throws on braces.
  EXPECT_THROW(InputAction("Bad", InputActionType::Button, "{not-a-guid}"), Engine::Exception);
}

TEST_F(InputActionMap, ACopyHasTheActionsButStartsDisabledWithoutCallbacks) {
  ActionMap map("Gameplay");
  InputAction& lift = map.AddAction("Lift", InputActionType::Button);
  lift.AddBinding("Keyboard/Space");
  Watch(lift);
  map.Enable();
  // Copied while the original is enabled and watched, so the checks below show what a copy leaves
  // behind.
  ActionMap copy(map);
  EXPECT_FALSE(copy.Enabled());
  ASSERT_EQ(copy.Actions().size(), 1u);
  // The copy keeps the ids, so an action can be found by the same id in either map.
  EXPECT_EQ(copy.Actions()[0]->Id(), lift.Id());
  // The copied action must point to its new map and not to the one it was copied from.
  EXPECT_EQ(copy.Actions()[0]->ActionMap(), &copy);
  EXPECT_EQ(copy.Actions()[0]->started.ListenerCount(), 0u);
  copy.Enable();
  int copied = 0;
  copy.Actions()[0]->started.AddListener([&](const InputAction::CallbackContext&) { ++copied; });
  runner.Press(KeyCode::Space);
  runner.Step();
  EXPECT_EQ(copied, 1);
  // The original was neither disabled nor robbed of its listeners: the same press reached both
  // maps.
  EXPECT_EQ(Seen(), (Phases{P::Started, P::Performed}));
}

// ---------------------------------------------------------------- ids and paths

TEST(InputGuid, TextIsThirtySixLowerCaseHexDigitsInFiveGroups) {
  struct Case {
    const char* text;
    bool guid;
  };
  for (const Case& c : std::vector<Case>{
           {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
           {"0F8FAD5B-D9CB-469F-A165-70867728950E", false},  // upper case
           {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
           {"0f8fad5bd9cb469fa16570867728950e", false},
           {"0f8fad5b-d9cb-469f-a165-70867728950", false},
           {"0f8fad5b-d9cb-469f-a165_70867728950e", false},
           {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
           {"", false},
       })
    EXPECT_EQ(Engine::IsGuidText(c.text), c.guid) << c.text;
  const std::string a = Engine::GuidFromName("map:Gameplay");
  EXPECT_TRUE(Engine::IsGuidText(a)) << a;
  // The same name gives the same id again, so an id made this way is stable without being stored.
  EXPECT_EQ(a, Engine::GuidFromName("map:Gameplay"));
  EXPECT_NE(a, Engine::GuidFromName("map:Menu"));
}

TEST(InputControl, PathsNameKeysMouseTouchAndControllerParts) {
  using Kind = Engine::InputControl::Kind;
  struct Case {
    const char* path;
    bool valid;
    Kind kind;
    // What the index means depends on the kind: a key code for keys and buttons, an axis number
    // for a single axis. The right stick has index 2, and its Y axis is 3.
    int index;
    InputDeviceKind device;
  };
  // In the rows marked invalid only the path and the flag are checked, so their other columns are
  // fillers. Names are case-sensitive: "Keyboard/Space" is valid and "Keyboard/space" is not.
  const std::vector<Case> cases{
      {"Keyboard/Space", true, Kind::Key, static_cast<int>(KeyCode::Space),
       InputDeviceKind::Keyboard},
      {"Keyboard/W", true, Kind::Key, static_cast<int>(KeyCode::W), InputDeviceKind::Keyboard},
      {"Keyboard/7", true, Kind::Key, static_cast<int>(KeyCode::Alpha7), InputDeviceKind::Keyboard},
      {"Keyboard/F12", true, Kind::Key, static_cast<int>(KeyCode::F12), InputDeviceKind::Keyboard},
      {"Mouse/Right", true, Kind::Key, static_cast<int>(KeyCode::Mouse1), InputDeviceKind::Mouse},
      {"Touch/Press", true, Kind::Touch, 0, InputDeviceKind::Touchscreen},
      {"Controller/B", true, Kind::Key, static_cast<int>(KeyCode::JoystickButton1),
       InputDeviceKind::Controller},
      {"Controller/DpadDown", true, Kind::Key, static_cast<int>(KeyCode::JoystickButton12),
       InputDeviceKind::Controller},
      {"Controller/RightStickY", true, Kind::ControllerAxis, 3, InputDeviceKind::Controller},
      {"Controller/RightStick", true, Kind::ControllerStick, 2, InputDeviceKind::Controller},
      {"Keyboard/F13", false, Kind::Key, 0, InputDeviceKind::None},
      {"Keyboard/space", false, Kind::Key, 0, InputDeviceKind::None},
      {"Gamepad/A", false, Kind::Key, 0, InputDeviceKind::None},
      {"Space", false, Kind::Key, 0, InputDeviceKind::None},
      {"", false, Kind::Key, 0, InputDeviceKind::None},
  };
  for (const Case& c : cases) {
    const auto control = Engine::InputControl::Parse(c.path);
    ASSERT_EQ(control.has_value(), c.valid) << c.path;
    // A path that was rightly refused has no control to look into.
    if (!control) continue;
    EXPECT_EQ(control->kind, c.kind) << c.path;
    EXPECT_EQ(control->index, c.index) << c.path;
    EXPECT_EQ(control->device, c.device) << c.path;
  }
}

// ---------------------------------------------------------------- assets

class InputActionAsset : public InputActionMap {
 protected:
  // The base fixture is built first, so the runner can already be asked for its folder here.
  std::filesystem::path folder = runner.DataFolder() / "assets";

  void SetUp() override {
    // Opening a file stream does not create folders, so this has to exist before Write is called.
    std::filesystem::create_directories(folder);
    // Links the "class" text in the data file to the C++ type, so it has to run before the folder
    // is loaded.
    Engine::AssetFiles::RegisterClass<Engine::InputActionAsset>("InputActionAsset");
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when the loader reads it.
  void Write(const std::string& text) { std::ofstream(folder / "controls.asset.json") << text; }
};

TEST_F(InputActionAsset, MapsAreFoundByNameThenById) {
  Engine::InputActionAsset asset;
  ActionMap& game = asset.AddActionMap("Gameplay");
  ActionMap& menu = asset.AddActionMap("Menu", "0f8fad5b-d9cb-469f-a165-70867728950e");
  // This map's name is the id of the first one, to show which of the two a search prefers.
  ActionMap& odd = asset.AddActionMap(game.Id());
  EXPECT_EQ(asset.FindActionMap("Menu"), &menu);
  EXPECT_EQ(asset.FindActionMap("0f8fad5b-d9cb-469f-a165-70867728950e"), &menu);
  EXPECT_EQ(asset.FindActionMap(game.Id()), &odd);  // the name is asked first
  EXPECT_EQ(asset.FindActionMap(odd.Id()), &odd);
  EXPECT_EQ(asset.FindActionMap("Nothing"), nullptr);
  EXPECT_EQ(asset.FindActionMap(""), nullptr);
}

TEST_F(InputActionAsset, LoadsSeveralMapsFromADataFileAndPlays) {
  // The first map and its action bring their own ids and the second map has none, so both ways of
  // getting an id are covered.
  Write(R"({"class": "InputActionAsset", "name": "Controls", "fields": {"maps": [
    {"name": "Gameplay", "id": "5d0c6c41-8f0e-4b43-9a57-6f4d7b2b9f11", "actions": [
      {"name": "Lift", "id": "8e2f1a3b-0c4d-4e5f-8a9b-0c1d2e3f4a5b", "type": "Button",
       "bindings": [{"path": "Keyboard/Space"}, {"path": "Controller/A"}]}]},
    {"name": "Menu", "actions": [
      {"name": "Page", "type": "Axis", "bindings": [
        {"composite": "Axis", "negative": "Keyboard/PageUp", "positive": "Keyboard/PageDown"}]},
      {"name": "Navigate", "type": "Vector2",
       "bindings": [{"path": "Controller/LeftStick", "deadZone": 0.4}]}]}]}})");
  // One file gives one asset, however many maps it holds.
  ASSERT_EQ(Engine::AssetFiles::LoadFolder(folder), 1u);
  EXPECT_TRUE(runner.Log().Errors().empty());
  auto* asset = Engine::AssetDatabase::Find<Engine::InputActionAsset>("Controls");
  ASSERT_NE(asset, nullptr);
  ASSERT_EQ(asset->Maps().size(), 2u);
  ActionMap* game = asset->FindActionMap("5d0c6c41-8f0e-4b43-9a57-6f4d7b2b9f11");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->Name(), "Gameplay");
  InputAction* lift = game->FindAction("8e2f1a3b-0c4d-4e5f-8a9b-0c1d2e3f4a5b");
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(lift->Name(), "Lift");
  // Loading also has to set the link from an action back to its map.
  EXPECT_EQ(lift->ActionMap(), game);
  ASSERT_EQ(lift->Bindings().size(), 2u);

  ActionMap* menu = asset->FindActionMap("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(Engine::IsGuidText(menu->Id()));  // made from the name when the file has none
  InputAction* page = menu->FindAction("Page");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Type(), InputActionType::Axis);
  EXPECT_EQ(menu->FindAction("Navigate")->Bindings()[0].deadZone, 0.4f);

  Watch(*page);
  menu->Enable();
  runner.Press(KeyCode::PageUp);
  runner.Step();
  EXPECT_EQ(Seen(), (Phases{P::Started, P::Performed}));
  // PageUp is the negative side of the composite, so the axis reads -1.
  EXPECT_EQ(page->ReadValue(), -1.0f);
}

TEST_F(InputActionAsset, DamagedEntriesAreLoggedAndTheRestStillPlays) {
  // Five entries are damaged: the map's id, the action's id, its type, one key path and one
  // composite. Only the names and the binding to Space are usable.
  Write(R"({"class": "InputActionAsset", "name": "Controls", "fields": {"maps": [
    {"name": "Gameplay", "id": "not-a-guid", "actions": [
      {"name": "Lift", "id": "ABC", "type": "Trigger",
       "bindings": [{"path": "Keyboard/Spacebar"}, {"path": "Keyboard/Space"},
                    {"composite": "Diagonal"}]}]}]}})");
  // The damaged entries do not make the file fail: the asset still counts as loaded.
  ASSERT_EQ(Engine::AssetFiles::LoadFolder(folder), 1u);
  const auto errors = runner.Log().Errors();
  // Looks for the text in all the errors, so the order in which they were logged does not matter.
  auto logged = [&](const std::string& text) {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("\"not-a-guid\"")) << ::testing::PrintToString(errors);
  EXPECT_TRUE(logged("\"ABC\""));
  EXPECT_TRUE(logged("\"Trigger\""));
  EXPECT_TRUE(logged("\"Keyboard/Spacebar\""));
  EXPECT_TRUE(logged("\"Diagonal\""));

  auto* asset = Engine::AssetDatabase::Find<Engine::InputActionAsset>("Controls");
  ASSERT_NE(asset, nullptr);
  // The map is looked up by name, since the id in the file was refused.
  ActionMap* game = asset->FindActionMap("Gameplay");
  ASSERT_NE(game, nullptr);
  // An id that was refused is replaced by a valid one and not left empty.
  EXPECT_TRUE(Engine::IsGuidText(game->Id()));
  InputAction* lift = game->FindAction("Lift");
  ASSERT_NE(lift, nullptr);
  EXPECT_TRUE(Engine::IsGuidText(lift->Id()));
  // The unknown type "Trigger" falls back to Button.
  EXPECT_EQ(lift->Type(), InputActionType::Button);
  Watch(*lift);
  game->Enable();
  runner.Press(KeyCode::Space);
  runner.Step();
  // The binding to Space works although it stands between two that were refused.
  EXPECT_EQ(Seen(), (Phases{P::Started, P::Performed}));
}

}  // namespace
