/*
 * Checks what `Engine::Input` reports about keys, mouse, touches, controllers and typed text,
 * using an engine run without a window. Events go in through the runner's helpers or straight
 * through `InputEvents`, wait in a queue, and show up in the static `Engine::Input` readings once
 * `Step` has run a frame. Those readings are shared by the whole engine run, so loops over cases
 * must release what they pressed before the next case starts. The tests also pin down what happens
 * to input that has no valid target, such as an unknown button, axis or controller.
 */
#include "engine/input/input.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_events.h"

namespace {

using Engine::InputEvents;
using Engine::KeyCode;
using Engine::TouchPhase;
using Engine::Vector2;
using Names = std::vector<std::string>;

/// What a key reads as in the current frame.
struct KeyState {
  bool down = false;
  bool held = false;
  bool up = false;
  // Lets a test compare all three readings in one expectation, so an edge that should not be there
  // fails as well as one that is missing.
  friend bool operator==(const KeyState&, const KeyState&) = default;
  // GoogleTest finds this operator by argument-dependent lookup and prints the named readings on a
  // mismatch instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const KeyState& s) {
    return out << "{down " << s.down << ", held " << s.held << ", up " << s.up << "}";
  }
};

// The initialisers follow the field order of `KeyState`: down, held, up. Reordering the fields
// without changing this line would silently swap readings, since all three are bools.
KeyState Read(KeyCode key) {
  return {Engine::Input::GetKeyDown(key), Engine::Input::GetKey(key), Engine::Input::GetKeyUp(key)};
}

/// Fixture for `Engine::Input` device readings: one headless engine run per test.
class Input : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the runner is created and destroyed
  // around every test body.
  Engine::HeadlessRunner runner;
};

// ---------------------------------------------------------------- plain use

TEST_F(Input, KeyGoesDownIsHeldThenGoesUpOverFrames) {
  EXPECT_EQ(Read(KeyCode::Space), KeyState{}) << "readable before any frame, nothing held";

  runner.Press(KeyCode::Space);
  EXPECT_FALSE(Engine::Input::GetKey(KeyCode::Space)) << "events wait for the next frame";
  runner.Step();
  // The frame of the press reads both down and held; one step later only held remains.
  EXPECT_EQ(Read(KeyCode::Space), (KeyState{true, true, false}));
  runner.Step();
  EXPECT_EQ(Read(KeyCode::Space), (KeyState{false, true, false}));
  runner.Release(KeyCode::Space);
  runner.Step();
  // In the frame of the release the key already reads as not held, so held and up are not both
  // true after a single release.
  EXPECT_EQ(Read(KeyCode::Space), (KeyState{false, false, true}));
  runner.Step();
  EXPECT_EQ(Read(KeyCode::Space), KeyState{});
  EXPECT_EQ(Read(KeyCode::Return), KeyState{}) << "other keys are untouched";
}

// ---------------------------------------------------------------- keys within one frame

TEST_F(Input, EventsQueuedForOneFrameCountEachEdgeOnceAndOnlyInThatFrame) {
  enum Ev { Down, Up };
  struct Case {
    const char* what;
    // Pressed in an earlier frame, so the down edge is already spent when the case's events
    // arrive.
    bool heldBefore;
    std::vector<Ev> events;
    KeyState thisFrame;
  };
  // Held is the state after the last event, while down and up record that such a change happened
  // at some point in the frame. For a free key, Down, Up, Down gives down, up and held all true.
  // An event that changes nothing leaves no edge: a press of a held key reads {false, true,
  // false}.
  const Case cases[] = {
      {"a quick tap", false, {Down, Up}, {true, false, true}},
      {"two presses", false, {Down, Up, Down}, {true, true, true}},
      {"a repeated press", false, {Down, Down}, {true, true, false}},
      {"a press of a held key", true, {Down}, {false, true, false}},
      {"a release of a free key", false, {Up}, {false, false, false}},
      {"a release and press of a held key", true, {Up, Down}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.heldBefore) {
      runner.Press(KeyCode::A);
      runner.Step();
    }
    // The conditional selects one of the two functions, which is then called with the key. All
    // events of a case are queued before a single step, so they land in the same frame.
    for (Ev e : c.events) (e == Down ? InputEvents::KeyDown : InputEvents::KeyUp)(KeyCode::A);
    runner.Step();
    EXPECT_EQ(Read(KeyCode::A), c.thisFrame);
    runner.Step();
    // Edges last one frame, so only the held state may carry over.
    EXPECT_EQ(Read(KeyCode::A), (KeyState{false, c.thisFrame.held, false})) << "the next frame";
    // The cases share one run, so the key has to be free again. The first step applies the
    // release, which may leave an up edge, and the second clears that edge. For a key that is
    // already free the release changes nothing.
    runner.Release(KeyCode::A);
    runner.Step(2);
  }
}

/// Feeds a key from inside a frame and notes what that frame and the next one read.
class PressInUpdate final : public Engine::Component {
 public:
  // Reads before it feeds, and feeds only on the first call. The second call therefore sees the
  // press only if the queue was applied between the two frames.
  void Update() override {
    seen.push_back(Engine::Input::GetKey(KeyCode::B));
    if (seen.size() == 1) InputEvents::KeyDown(KeyCode::B);
  }
  std::vector<bool> seen;
};

// Comparing the whole vector also proves that `Update` ran exactly once per step.
TEST_F(Input, EventsFedDuringAFrameTakeEffectInTheNext) {
  auto* feeder = runner.CreateScene()->CreateObject("Feeder")->AddComponent<PressInUpdate>();
  runner.Step(2);
  EXPECT_EQ(feeder->seen, (std::vector<bool>{false, true}));
}

// Leaves behind one of each kind of state (key, pointer position, touch, controller) plus an event
// still in the queue, then ends the run and checks that none of it survives.
TEST_F(Input, AFreshRunStartsWithNothingHeldAndNothingQueued) {
  runner.Press(KeyCode::W);
  runner.PointerDown({3, 4});
  runner.Touch(0, {1, 1});
  InputEvents::ControllerConnected(1, "Pad");
  runner.Step();
  runner.Press(KeyCode::S);  // queued, never applied
  Engine::Runtime::Shutdown();

  // Read before any new frame, so the held key must be gone through the shutdown itself and not
  // through a later step.
  EXPECT_FALSE(Engine::Input::GetKey(KeyCode::W));
  // A press left over in the queue would be applied by this step and show up as `S` going down.
  runner.Step();
  EXPECT_FALSE(Engine::Input::AnyKey());
  EXPECT_FALSE(Engine::Input::GetKeyDown(KeyCode::S));
  EXPECT_EQ(Engine::Input::TouchCount(), 0);
  EXPECT_EQ(Engine::Input::MousePosition(), Vector2{});
  EXPECT_EQ(Engine::Input::GetJoystickNames(), Names{});
}

// ---------------------------------------------------------------- mouse and pointer

TEST_F(Input, MouseButtonsReadAsButtonsAndAsMouseKeys) {
  // The pointer helper both moves the mouse and presses button 0; button 1 is pressed separately
  // so that the later release can be shown to affect one button only.
  runner.PointerDown({10, 20});
  InputEvents::MouseButtonDown(1);
  runner.Step();
  EXPECT_EQ(Engine::Input::MousePosition(), Vector2(10, 20));
  EXPECT_TRUE(Engine::Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Engine::Input::GetKeyDown(KeyCode::Mouse0));
  EXPECT_TRUE(Engine::Input::GetMouseButton(1));
  EXPECT_TRUE(Engine::Input::GetKey(KeyCode::Mouse1));
  EXPECT_FALSE(Engine::Input::GetMouseButton(2));

  // Releasing with a position also moves the pointer, from (10, 20) to (30, 5).
  runner.PointerUp(Vector2{30, 5});
  runner.Step();
  EXPECT_TRUE(Engine::Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Engine::Input::GetMouseButton(0));
  EXPECT_TRUE(Engine::Input::GetMouseButton(1)) << "the right button is still held";
  EXPECT_EQ(Engine::Input::MousePosition(), Vector2(30, 5));

  InputEvents::MouseButtonDown(7);  // no such button
  InputEvents::MouseButtonDown(-1);
  runner.Step();
  // Button numbers outside the known range read as false instead of failing, and their events do
  // not count towards `AnyKeyDown` either.
  EXPECT_FALSE(Engine::Input::GetMouseButton(7));
  EXPECT_FALSE(Engine::Input::GetMouseButton(-1));
  EXPECT_FALSE(Engine::Input::AnyKeyDown());
}

TEST_F(Input, PrimaryPointerGoesDownForTheMouseAndForATouchOnlyInTheirFirstFrame) {
  struct Source {
    const char* what;
    // Plain function pointers are enough because the lambdas capture nothing; the runner is passed
    // in as an argument.
    void (*press)(Engine::HeadlessRunner&);
    void (*release)(Engine::HeadlessRunner&);
  };
  const Source sources[] = {
      {"left mouse button",
       [](Engine::HeadlessRunner& r) {
         r.PointerDown({5, 5});
       },
       [](Engine::HeadlessRunner& r) { r.PointerUp(); }},
      {"touch",
       [](Engine::HeadlessRunner& r) {
         r.Touch(2, {5, 5}, TouchPhase::Began);
       },
       [](Engine::HeadlessRunner& r) {
         r.Touch(2, {5, 5}, TouchPhase::Ended);
       }},
      {"quick touch",
       [](Engine::HeadlessRunner& r) {
         r.Touch(3, {5, 5}, TouchPhase::Began);
         // Began and Ended are queued for the same frame. The end is shown one frame later, so the
         // pointer still goes down in the first frame and there is nothing left to release.
         r.Touch(3, {5, 5}, TouchPhase::Ended);
       },
       [](Engine::HeadlessRunner&) {}},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.what);
    s.press(runner);
    runner.Step();
    EXPECT_TRUE(Engine::Input::PrimaryPointerDown());
    runner.Step();
    EXPECT_FALSE(Engine::Input::PrimaryPointerDown());
    s.release(runner);
    // One step shows the release or the Ended phase, and the second lets an ended touch disappear
    // before the next source is tried.
    runner.Step(2);
    EXPECT_FALSE(Engine::Input::PrimaryPointerDown());
  }
  InputEvents::MouseButtonDown(1);
  runner.Step();
  EXPECT_FALSE(Engine::Input::PrimaryPointerDown())
      << "the right button is not the primary pointer";
}

// ---------------------------------------------------------------- touches

TEST_F(Input, TouchGoesThroughItsPhasesOverFramesInTheOrderFingersLanded) {
  // Collects finger and phase in index order, so comparing the result checks the order of the
  // touches as well as their phases.
  auto phases = [] {
    std::vector<std::pair<int32_t, TouchPhase>> out;
    for (int i = 0; i < Engine::Input::TouchCount(); ++i)
      out.emplace_back(Engine::Input::GetTouch(i).fingerId, Engine::Input::GetTouch(i).phase);
    return out;
  };
  using P = std::vector<std::pair<int32_t, TouchPhase>>;
  runner.Touch(4, {1, 2});
  // Finger 4 gets a frame of its own, so it has turned Stationary, without any event, by the time
  // finger 1 lands. Its id is the larger one, which tells landing order from order by id.
  runner.Step();
  runner.Touch(1, {9, 9});
  runner.Step();
  EXPECT_EQ(phases(), (P{{4, TouchPhase::Stationary}, {1, TouchPhase::Began}}));

  runner.Touch(4, {3, 5}, TouchPhase::Moved);
  runner.Step();
  EXPECT_EQ(phases(), (P{{4, TouchPhase::Moved}, {1, TouchPhase::Stationary}}));
  EXPECT_EQ(Engine::Input::GetTouch(0).position, Vector2(3, 5));

  runner.Touch(4, {6, 6}, TouchPhase::Ended);
  runner.Touch(1, {}, TouchPhase::Canceled);
  runner.Step();
  // A finished touch is still listed in the frame that reports its end and is dropped by the
  // following step.
  EXPECT_EQ(phases(), (P{{4, TouchPhase::Ended}, {1, TouchPhase::Canceled}}));
  EXPECT_EQ(Engine::Input::GetTouch(0).position, Vector2(6, 6));
  runner.Step();
  EXPECT_EQ(Engine::Input::TouchCount(), 0);
  // With no touches left, index 0 is out of range just like -1.
  EXPECT_THROW((void)Engine::Input::GetTouch(0), std::out_of_range);
  EXPECT_THROW((void)Engine::Input::GetTouch(-1), std::out_of_range);
}

// Four events queued together spread over three frames. Began and Moved merge into one frame that
// reads Began at the moved position (2, 2), Ended at (3, 3) waits for the second, and the new
// landing at (7, 7) waits for the third.
TEST_F(Input, TouchThatBeginsAndEndsInOneFrameShowsEachPhaseInItsOwnFrame) {
  runner.Touch(0, {1, 1}, TouchPhase::Began);
  runner.Touch(0, {2, 2}, TouchPhase::Moved);
  runner.Touch(0, {3, 3}, TouchPhase::Ended);
  runner.Touch(0, {7, 7}, TouchPhase::Began);  // the same finger lands again
  runner.Step();
  // Asserted rather than expected, because `GetTouch(0)` throws when there is no touch.
  ASSERT_EQ(Engine::Input::TouchCount(), 1);
  EXPECT_EQ(Engine::Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Engine::Input::GetTouch(0).position, Vector2(2, 2));
  runner.Step();
  ASSERT_EQ(Engine::Input::TouchCount(), 1);
  EXPECT_EQ(Engine::Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Engine::Input::GetTouch(0).position, Vector2(3, 3));
  runner.Step();
  ASSERT_EQ(Engine::Input::TouchCount(), 1);
  EXPECT_EQ(Engine::Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Engine::Input::GetTouch(0).position, Vector2(7, 7));
}

// ---------------------------------------------------------------- any key

TEST_F(Input, AnyKeyCoversKeysMouseButtonsAndControllerButtonsButNotPointerMotion) {
  // Button events of a controller that is not connected are dropped, so the pad has to be there
  // before its button can count.
  InputEvents::ControllerConnected(1, "Pad");
  runner.Step();
  struct Source {
    const char* what;
    void (*press)();
    void (*release)();
  };
  const Source sources[] = {
      {"key", [] { InputEvents::KeyDown(KeyCode::F1); }, [] { InputEvents::KeyUp(KeyCode::F1); }},
      {"mouse button", [] { InputEvents::MouseButtonDown(2); },
       [] { InputEvents::MouseButtonUp(2); }},
      {"controller button", [] { InputEvents::ControllerButton(1, 7, true); },
       [] { InputEvents::ControllerButton(1, 7, false); }},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.what);
    s.press();
    runner.Step();
    EXPECT_TRUE(Engine::Input::AnyKeyDown());
    EXPECT_TRUE(Engine::Input::AnyKey());
    runner.Step();
    EXPECT_FALSE(Engine::Input::AnyKeyDown());
    EXPECT_TRUE(Engine::Input::AnyKey());
    s.release();
    runner.Step();
    EXPECT_FALSE(Engine::Input::AnyKey());
    // Press and release fall in one frame: the down edge is still reported although nothing is
    // held at the end of it.
    s.press();
    s.release();
    runner.Step();
    EXPECT_TRUE(Engine::Input::AnyKeyDown()) << "a quick tap";
    EXPECT_FALSE(Engine::Input::AnyKey());
  }
  runner.PointerMove({4, 4});
  runner.Touch(0, {4, 4});
  runner.Step();
  EXPECT_FALSE(Engine::Input::AnyKeyDown());
  EXPECT_FALSE(Engine::Input::AnyKey());
}

// ---------------------------------------------------------------- controllers

TEST_F(Input, ControllersAreListedInConnectionOrder) {
  // The ids are deliberately not in rising order, so a list sorted by id would come out as B, A, C
  // and fail.
  InputEvents::ControllerConnected(7, "Pad A");
  InputEvents::ControllerConnected(3, "Pad B");
  InputEvents::ControllerConnected(9, "Pad C");
  // A second connection under the same id adds no entry and does not change the name.
  InputEvents::ControllerConnected(7, "Pad A again");  // already connected
  EXPECT_EQ(Engine::Input::GetJoystickNames(), Names{});
  runner.Step();
  EXPECT_EQ(Engine::Input::GetJoystickNames(), (Names{"Pad A", "Pad B", "Pad C"}));

  InputEvents::ControllerDisconnected(3);
  InputEvents::ControllerDisconnected(42);  // never connected
  runner.Step();
  EXPECT_EQ(Engine::Input::GetJoystickNames(), (Names{"Pad A", "Pad C"}));
  // A controller that comes back joins at the end instead of taking its old place.
  InputEvents::ControllerConnected(3, "Pad B");
  runner.Step();
  EXPECT_EQ(Engine::Input::GetJoystickNames(), (Names{"Pad A", "Pad C", "Pad B"}));
}

// The joystick key codes merge all controllers: the key goes up only when the last one holding the
// button lets go, and a disconnect counts as letting go.
TEST_F(Input, ControllerButtonIsHeldWhileAnyControllerHoldsItAndReleasedOnDisconnect) {
  InputEvents::ControllerConnected(1, "Left");
  InputEvents::ControllerConnected(2, "Right");
  InputEvents::ControllerButton(1, 0, true);
  InputEvents::ControllerButton(2, 0, true);
  InputEvents::ControllerButton(5, 1, true);  // no controller 5
  runner.Step();
  EXPECT_EQ(Read(KeyCode::JoystickButton0), (KeyState{true, true, false}));
  EXPECT_FALSE(Engine::Input::GetKey(KeyCode::JoystickButton1));

  InputEvents::ControllerButton(1, 0, false);
  runner.Step();
  EXPECT_EQ(Read(KeyCode::JoystickButton0), (KeyState{false, true, false}))
      << "the other controller still holds it";

  InputEvents::ControllerDisconnected(2);
  runner.Step();
  EXPECT_EQ(Read(KeyCode::JoystickButton0), (KeyState{false, false, true}));
}

TEST_F(Input, ControllerAxesReadByControllerAndAxisClampedAndGoneOnDisconnect) {
  InputEvents::ControllerConnected(8, "Pad");
  InputEvents::ControllerAxis(8, 0, 0.05f);
  InputEvents::ControllerAxis(8, 5, 3.0f);
  InputEvents::ControllerAxis(8, 16, 1.0f);  // no such axis
  runner.Step();
  // The first argument is the position in the list of connected controllers, not the id: the pad
  // with id 8 is read as controller 0.
  EXPECT_FLOAT_EQ(Engine::Input::GetJoystickAxis(0, 0), 0.05f)
      << "the device reading has no dead zone";
  // The 3.0 that was fed in is clamped to 1.
  EXPECT_FLOAT_EQ(Engine::Input::GetJoystickAxis(0, 5), 1.0f);
  // An axis that does not exist, or a controller position with nobody in it, reads 0.
  EXPECT_EQ(Engine::Input::GetJoystickAxis(0, 16), 0.0f);
  EXPECT_EQ(Engine::Input::GetJoystickAxis(1, 0), 0.0f);
  // Both events fall in the same frame, so the old axis value must be dropped even though no frame
  // is ever without the pad.
  InputEvents::ControllerDisconnected(8);
  InputEvents::ControllerConnected(8, "Pad");
  runner.Step();
  EXPECT_EQ(Engine::Input::GetJoystickAxis(0, 5), 0.0f)
      << "a reconnected controller starts centred";
}

}  // namespace

namespace {

TEST(InputTypedText, TypedTextReadsForOneFrame) {
  Engine::HeadlessRunner runner;
  runner.CreateScene();
  // Text typed in several pieces before one frame is joined in order, "h" and "é!" becoming "hé!",
  // with the non-ASCII character kept whole.
  runner.TypeText("h");
  runner.TypeText("é!");
  EXPECT_EQ(Engine::Input::InputString(), "");  // not before the next frame
  runner.Step();
  EXPECT_EQ(Engine::Input::InputString(), "hé!");
  runner.Step();
  EXPECT_EQ(Engine::Input::InputString(), "");
}

}  // namespace
