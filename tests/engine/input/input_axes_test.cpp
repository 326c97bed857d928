/*
 * Checks how held keys, mouse and controller buttons, and sticks turn into named axis and button
 * readings. Each test feeds device events through the runner or InputEvents, steps a frame so that
 * the events take effect, and then reads the result through Input. The mapping, the held keys and
 * the error log belong to the run and carry over from frame to frame, so the order of events,
 * steps and reads matters. The later tests replace the mapping itself and check what is logged,
 * refused and restored.
 */
#include "engine/input/input_axes.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_events.h"

namespace {

using Engine::Input;
using Engine::InputAxis;
using Engine::InputEvents;
using Engine::KeyCode;

/// Fixture for named axes and buttons: one headless run per test, stepped by 1/8 s so that the
/// smoothed values add up exactly.
class InputAxes : public ::testing::Test {
 protected:
  // A power of two, so a step such as 2 * 0.125 = 0.25 has no rounding error. The key axis test
  // compares whole float vectors with exact equality and relies on this.
  static constexpr float kDelta = 0.125f;
  void Step(int frames = 1) { runner.Step(frames, kDelta); }

  /// A mapping of one key axis, "Lift", on Up (+) and Down (-).
  static InputAxis Lift(float sensitivity, float gravity, bool snap = false, bool invert = false) {
    // Fields not set here keep the defaults of InputAxis, which SetAxes accepts.
    InputAxis axis;
    axis.name = "Lift";
    axis.positiveKey = KeyCode::UpArrow;
    axis.negativeKey = KeyCode::DownArrow;
    axis.sensitivity = sensitivity;
    axis.gravity = gravity;
    axis.snap = snap;
    axis.invert = invert;
    return axis;
  }

  // Picks the logged errors that hold the name in double quotes. The quotes make it match the
  // whole name, and the search is case-sensitive, so "jump" does not find an error about "Jump".
  [[nodiscard]] std::vector<std::string> ErrorsAbout(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& e : runner.Log().Errors()) {
      if (e.find('"' + name + '"') != std::string::npos) out.push_back(e);
    }
    return out;
  }

  Engine::HeadlessRunner runner;
};

// ---------------------------------------------------------------- plain use

TEST_F(InputAxes, HorizontalGlidesTowardsTheHeldKeyAndBackWhileRawJumps) {
  runner.Press(KeyCode::D);
  runner.Step(1, 0.25f);  // the default sensitivity and gravity are 3 per second
  // 3 * 0.25 = 0.75 after one frame. The second frame would reach 1.5 but stops at 1; after the
  // release the value falls to 0.25 and then stops at 0 instead of passing to -0.5.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.75f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  runner.Step(1, 0.25f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  runner.Release(KeyCode::D);
  runner.Step(1, 0.25f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.25f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  runner.Step(1, 0.25f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(runner.Log().Errors().empty());
}

// ---------------------------------------------------------------- key axes

TEST_F(InputAxes, KeyAxisFollowsSensitivityGravitySnapAndInvert) {
  // Frames of held keys: '+' up, '-' down, 'b' both, '0' none.
  struct Case {
    const char* what;
    InputAxis axis;
    // One character is one frame, so smoothed and raw need exactly one entry for each character.
    const char* frames;
    std::vector<float> smoothed;
    std::vector<float> raw;
  };
  // With sensitivity 2 a frame moves 0.25 towards the held key, and with gravity 4 it falls back
  // 0.5, never past 0. Turning from 0.5 to the opposite key uses the sensitivity: 0.25, then 0.
  // With snap the value is first set to 0, so the same frame ends at -0.25. Two held keys count as
  // none, so gravity takes 0.5 to 0.
  const Case cases[] = {
      {"sensitivity out, gravity back",
       Lift(2, 4),
       "+++00",
       {0.25f, 0.5f, 0.75f, 0.25f, 0},
       {1, 1, 1, 0, 0}},
      {"the opposite key glides through 0",
       Lift(2, 4),
       "++--",
       {0.25f, 0.5f, 0.25f, 0},
       {1, 1, -1, -1}},
      {"snap jumps to 0 first",
       Lift(2, 4, true),
       "++--",
       {0.25f, 0.5f, -0.25f, -0.5f},
       {1, 1, -1, -1}},
      {"both keys cancel out", Lift(2, 4), "++b", {0.25f, 0.5f, 0}, {1, 1, 0}},
      {"invert flips every reading", Lift(2, 4, false, true), "+0", {-0.25f, 0}, {-1, 0}},
      {"no gravity holds the value", Lift(2, 0), "+00", {0.25f, 0.25f, 0.25f}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input::SetAxes({c.axis});
    std::vector<float> smoothed, raw;
    for (const char* f = c.frames; *f != '\0'; ++f) {
      // Both keys are sent in every frame, so a held key gets repeated down events and an idle one
      // repeated up events. Neither may disturb the reading.
      const bool up = *f == '+' || *f == 'b', down = *f == '-' || *f == 'b';
      (up ? InputEvents::KeyDown : InputEvents::KeyUp)(KeyCode::UpArrow);
      (down ? InputEvents::KeyDown : InputEvents::KeyUp)(KeyCode::DownArrow);
      Step();
      smoothed.push_back(Input::GetAxis("Lift"));
      raw.push_back(Input::GetAxisRaw("Lift"));
    }
    EXPECT_EQ(smoothed, c.smoothed);
    EXPECT_EQ(raw, c.raw);
    // Leaves no key held for the next case. The extra frame also lets gravity 4 bring the snap
    // case from -0.5 back to 0; the case without gravity would keep its 0.25, and it is the last
    // one.
    runner.Release(KeyCode::UpArrow);
    runner.Release(KeyCode::DownArrow);
    Step();
  }
}

TEST_F(InputAxes, AxesMoveOnTheUnscaledClockSoMenusWorkWhilePaused) {
  // At scale 0 the scaled frame time is 0, so an axis moved by it would stay at 0 instead of
  // reaching 3 * 0.25 = 0.75.
  Engine::Time::SetTimeScale(0);
  runner.Press(KeyCode::RightArrow);
  runner.Step(1, 0.25f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.75f);
}

// ---------------------------------------------------------------- buttons

TEST_F(InputAxes, DefaultButtonsGoDownHoldAndGoUpWithEachOfTheirKeys) {
  // The joystick cases send their buttons from controller 0, so it has to be connected, and the
  // connection taken by a frame, before the loop starts.
  InputEvents::ControllerConnected(0, "Pad");
  Step();
  struct Case {
    const char* button;
    KeyCode key;
  };
  const Case cases[] = {
      {"Fire1", KeyCode::LeftControl},
      {"Fire1", KeyCode::Mouse0},
      {"Fire1", KeyCode::JoystickButton0},
      {"Submit", KeyCode::Return},
      {"Submit", KeyCode::Space},
      {"Submit", KeyCode::JoystickButton0},
      {"Cancel", KeyCode::Escape},
      {"Cancel", KeyCode::JoystickButton1},
      {"Jump", KeyCode::Space},
      {"Jump", KeyCode::JoystickButton3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " by key " + std::to_string(static_cast<int>(c.key)));
    // The button's number on the controller, or a negative number for a keyboard or mouse key,
    // whose codes lie below JoystickButton0. JoystickButton3 gives 3, while Space gives 32 - 330 =
    // -298.
    const int joystick = static_cast<int>(c.key) - static_cast<int>(KeyCode::JoystickButton0);
    auto set = [&](bool down) {
      if (joystick >= 0)
        InputEvents::ControllerButton(0, joystick, down);  // from the device, not as a key
      else
        (down ? InputEvents::KeyDown : InputEvents::KeyUp)(c.key);
    };
    set(true);
    Step();
    EXPECT_TRUE(Input::GetButtonDown(c.button));
    EXPECT_TRUE(Input::GetButton(c.button));
    // A second frame without new events: the down edge lasts one frame, while the held state
    // stays.
    Step();
    EXPECT_FALSE(Input::GetButtonDown(c.button));
    EXPECT_TRUE(Input::GetButton(c.button));
    set(false);
    Step();
    EXPECT_TRUE(Input::GetButtonUp(c.button));
    EXPECT_FALSE(Input::GetButton(c.button));
    // Lets the up edge run out, so the next case, often for the same button, starts from rest.
    Step();
    EXPECT_FALSE(Input::GetButtonUp(c.button));
  }
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(InputAxes, ButtonGoesDownWhenItsFirstKeyGoesDownAndUpWhenItsLastKeyGoesUp) {
  runner.Press(KeyCode::Return);
  Step();
  // Space belongs to both Submit and Jump. The same press is a down edge for Jump but not for
  // Submit, because the edge belongs to the button as a whole and not to the single key.
  runner.Press(KeyCode::Space);
  Step();
  EXPECT_FALSE(Input::GetButtonDown("Submit")) << "Submit was already held by Return";
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  runner.Release(KeyCode::Return);
  Step();
  EXPECT_FALSE(Input::GetButtonUp("Submit")) << "Space still holds Submit";
  runner.Release(KeyCode::Space);
  Step();
  EXPECT_TRUE(Input::GetButtonUp("Submit"));

  // Press and release fall into one frame, so both edges are reported although the button is no
  // longer held when it is read.
  runner.Tap(KeyCode::Escape);
  Step();
  EXPECT_TRUE(Input::GetButtonDown("Cancel"));
  EXPECT_TRUE(Input::GetButtonUp("Cancel"));
  EXPECT_FALSE(Input::GetButton("Cancel"));
}

// ---------------------------------------------------------------- sticks

TEST_F(InputAxes, StickReadsZeroInsideItsDeadZoneAndItsValuePastIt) {
  InputEvents::ControllerConnected(4, "Pad");
  struct Case {
    float stick;
    float horizontal;
  };
  // Past the dead zone the value is passed on unchanged, not rescaled: 0.5 reads as 0.5. The first
  // two cases lie inside the zone on either side of 0.
  const Case cases[] = {{0.1f, 0}, {-0.18f, 0}, {0.5f, 0.5f}, {-0.7f, -0.7f}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    InputEvents::ControllerAxis(4, 0, c.stick);
    InputEvents::ControllerAxis(4, 1, c.stick);
    Step();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
    EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << "sticks are not smoothed";
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -c.horizontal) << "stick y grows downwards";
  }
  InputEvents::ControllerAxis(4, 0, 0.5f);
  runner.Press(KeyCode::LeftArrow);
  Step();
  // Key and stick are not added up, which would give -0.5; -1 wins because it is further from 0.
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f) << "the reading further from 0 wins";

  InputEvents::ControllerConnected(5, "Second pad");
  InputEvents::ControllerAxis(4, 1, 0.3f);
  InputEvents::ControllerAxis(5, 1, -0.6f);
  Step();
  // The pads give -0.3 and 0.6 once y is turned round, and again the larger distance counts, not
  // the sum of 0.3. When the second pad goes, its last value must go with it.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.6f) << "the stick further from 0 wins";
  InputEvents::ControllerDisconnected(5);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.3f);
}

// ---------------------------------------------------------------- the mapping

TEST_F(InputAxes, UnknownNameIsLoggedOnceAndReadsAsNothing) {
  // Space is held so that the real Jump button would read as down; a false reading below can then
  // only come from the unknown name.
  runner.Press(KeyCode::Space);
  Step();
  EXPECT_EQ(Input::GetAxis("Jmup"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Jmup"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Jmup"));
  EXPECT_FALSE(Input::GetButtonDown("Jmup"));
  Step();
  EXPECT_FALSE(Input::GetButtonUp("Jmup"));
  // Five reads through different methods, spread over two frames, leave a single error for the
  // name.
  EXPECT_EQ(ErrorsAbout("Jmup").size(), 1u);
  EXPECT_FALSE(Input::GetButton("jump")) << "names are case-sensitive";
  EXPECT_EQ(ErrorsAbout("jump").size(), 1u);
  EXPECT_EQ(runner.Log().Errors().size(), 2u);
}

TEST_F(InputAxes, SetAxesReplacesTheMappingForThisRunOnly) {
  EXPECT_EQ(Input::Axes().size(), Engine::DefaultInputAxes().size());
  InputAxis pull = Lift(1000, 1000);
  pull.name = "Pull";
  // Both entries read the same keys, which is allowed; the name alone tells them apart.
  Input::SetAxes({Lift(2, 4), pull});
  ASSERT_EQ(Input::Axes().size(), 2u);
  EXPECT_EQ(Input::Axes()[1].name, "Pull");
  runner.Press(KeyCode::UpArrow);
  Step();
  EXPECT_TRUE(Input::GetButton("Pull"));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(ErrorsAbout("Horizontal").size(), 1u) << "the default mapping is gone";

  Engine::Runtime::Shutdown();
  EXPECT_EQ(Input::Axes().size(), Engine::DefaultInputAxes().size()) << "a fresh run";
}

TEST_F(InputAxes, SetAxesRefusesEntriesItCannotRead) {
  // Changes one field of a valid mapping, so a refusal can only be due to that field.
  auto with = [](auto change) {
    InputAxis axis = Lift(1, 1);
    change(axis);
    return axis;
  };
  EXPECT_THROW(Input::SetAxes({with([](InputAxis& a) { a.name.clear(); })}), Engine::Exception);
  // The dead zone may be 0 but must stay below 1, and controller axes end at 15. NaN has to be
  // refused explicitly, since every ordered comparison with it is false.
  const InputAxis outOfRange[] = {
      with([](InputAxis& a) { a.deadZone = 1; }),
      with([](InputAxis& a) { a.deadZone = -0.1f; }),
      with([](InputAxis& a) { a.sensitivity = -1; }),
      with([](InputAxis& a) { a.gravity = std::numeric_limits<float>::quiet_NaN(); }),
      with([](InputAxis& a) { a.controllerAxis = 16; }),
  };
  for (const InputAxis& bad : outOfRange) EXPECT_THROW(Input::SetAxes({bad}), std::out_of_range);
  // A refused call must throw before it touches the mapping in use.
  EXPECT_EQ(Input::Axes().size(), Engine::DefaultInputAxes().size()) << "the mapping is kept";
}

}  // namespace
