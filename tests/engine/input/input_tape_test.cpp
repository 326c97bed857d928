/*
 * Checks the text form of device events in both directions. While recording, each event becomes
 * one line, handed to a callback when a frame takes the event; while replaying, played lines take
 * the place of the devices until the tape is stopped. Check parses a line without playing it, and
 * the last suite pins the exact message for each kind of damage. The tape's mode is reached
 * through static calls and is not owned by the fixture, so every test has to end with a stop.
 */
#include "engine/input/input_tape.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/input/input.h"
#include "engine/input/input_events.h"

namespace {

using Engine::InputEvents;
using Engine::KeyCode;
using Lines = std::vector<std::string>;

/// Fixture for recording and replaying device events: one headless run per test.
class InputTape : public ::testing::Test {
 protected:
  // The recording callback holds a pointer to the fixture, so it has to be dropped before the
  // fixture and its members are destroyed.
  void TearDown() override { Engine::InputTape::Stop(); }

  /// Records from now on into `recorded`.
  void Record() {
    // The view is copied into a string of its own, so the list does not depend on how long the
    // tape keeps the text.
    Engine::InputTape::Record([this](std::string_view line) { recorded.emplace_back(line); });
  }

  /// Plays `line`, failing the test when it is refused.
  static void Play(std::string_view line) {
    std::string error;
    EXPECT_TRUE(Engine::InputTape::Play(line, error)) << line << ": " << error;
  }

  Engine::HeadlessRunner runner;
  Lines recorded;
};

// ---------------------------------------------------------------- plain use

TEST_F(InputTape, RecordsEachFramesDeviceEventsAsTheFrameTakesThem) {
  Record();
  runner.Press(KeyCode::Space);
  runner.PointerDown({12.5f, 300});
  EXPECT_TRUE(recorded.empty()) << "nothing is taken before the frame";
  runner.Step();
  // One PointerDown gives two events, the move before the button, so a replayed click lands at the
  // right place.
  EXPECT_EQ(recorded, (Lines{"key-down 32", "mouse-move 12.5 300", "key-down 323"}));

  recorded.clear();
  runner.Step();
  EXPECT_TRUE(recorded.empty()) << "a frame without events writes none";
  InputEvents::ControllerConnected(7, "Pad  two");
  InputEvents::ControllerButton(7, 1, true);
  InputEvents::ControllerAxis(7, 0, -0.25f);
  runner.Touch(0, {1, 2}, Engine::TouchPhase::Began);
  runner.TypeText("é \\ ");
  runner.Step();
  // Spaces inside a name or text stay as they are, but a space at the end is written as \x20,
  // where it could otherwise be lost unseen. A backslash is doubled, and é is written unescaped.
  EXPECT_EQ(recorded,
            (Lines{"controller-added 7 Pad  two", "controller-button 7 1 1",
                   "controller-axis 7 0 -0.25", "touch-began 0 1 2", "text é \\\\\\x20"}));
}

TEST_F(InputTape, AReplayHearsOnlyThePlayedEventsNotTheDevices) {
  Engine::InputTape::Replay();
  runner.Press(KeyCode::Return);
  // Played lines wait for the next frame just as device events do, so nothing can be read before
  // the step.
  Play("key-down 32");
  Play("mouse-move 40 50");
  runner.Step();
  EXPECT_TRUE(Engine::Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Engine::Input::GetKey(KeyCode::Return)) << "the device's press is dropped";
  EXPECT_EQ(Engine::Input::MousePosition().x, 40);

  Play("key-up 32");
  Play("controller-added 3 Pad\\x20");
  Play("controller-axis 3 1 -0.5");
  Play("text a\\x20b\\n");
  Play("touch-began 4 7.5 8");
  runner.Step();
  EXPECT_TRUE(Engine::Input::GetKeyUp(KeyCode::Space));
  EXPECT_EQ(Engine::Input::GetJoystickNames(), std::vector<std::string>{"Pad "});
  // Joysticks are read by their place in the list of names, so the controller with id 3 is
  // joystick 0 here.
  EXPECT_EQ(Engine::Input::GetJoystickAxis(0, 1), -0.5f);
  EXPECT_EQ(Engine::Input::InputString(), "a b\n");
  ASSERT_EQ(Engine::Input::TouchCount(), 1);
  EXPECT_EQ(Engine::Input::GetTouch(0).fingerId, 4);
  EXPECT_EQ(Engine::Input::GetTouch(0).position.x, 7.5f);

  Engine::InputTape::Stop();
  // Return has to be pressed anew, because the press made during the replay was dropped and not
  // kept for later.
  runner.Press(KeyCode::Return);
  runner.Step();
  EXPECT_TRUE(Engine::Input::GetKey(KeyCode::Return)) << "stopped, the devices are heard again";
}

// Every kind of event is written as a line that reads back; floats and escapes survive.
TEST_F(InputTape, EveryRecordedLineReadsBackAsItself) {
  // Covers the ends of the ranges: the largest float, the smallest and largest int, button and
  // axis 15. In the second text line the first space separates the word from the text and the
  // other belongs to the text. The order must match the calls below.
  const Lines lines = {
      "key-down 97",
      "key-up 330",
      "mouse-move 0.1 -3.4028235e+38",
      "text a\\nb\\tc\\rd\\\\e\\x01f",
      "text  leading space kept",
      "touch-began -4 10 20.75",
      "touch-moved 2 11 21",
      "touch-ended 2 12 22",
      "touch-canceled 3",
      "controller-added 2147483647 Wireless Controller",
      "controller-removed -2147483648",
      "controller-button 5 15 0",
      "controller-axis 5 15 1",
  };
  // An empty result means that the line is well formed.
  for (const std::string& line : lines) EXPECT_EQ(Engine::InputTape::Check(line), "") << line;
  Record();
  // The same events, as the devices feed them, are recorded as exactly those lines.
  InputEvents::KeyDown(KeyCode::A);
  InputEvents::KeyUp(KeyCode::JoystickButton0);
  InputEvents::MouseMove({0.1f, -3.4028235e+38f});
  // The literal is split because a C++ hex escape takes as many digits as follow, so \x01f would
  // be read as one character. The tape's own escape takes exactly two digits.
  InputEvents::TextInput(
      "a\nb\tc\rd\\e\x01"
      "f");
  // Two texts in the same frame stay two lines and are not joined.
  InputEvents::TextInput(" leading space kept");
  InputEvents::TouchBegan(-4, {10, 20.75f});
  InputEvents::TouchMoved(2, {11, 21});
  InputEvents::TouchEnded(2, {12, 22});
  InputEvents::TouchCanceled(3);
  InputEvents::ControllerConnected(2147483647, "Wireless Controller");
  // The smallest int is computed, since 2147483648 does not fit an int. This controller was never
  // connected, yet its removal is recorded all the same.
  InputEvents::ControllerDisconnected(-2147483647 - 1);
  InputEvents::ControllerButton(5, 15, false);
  InputEvents::ControllerAxis(5, 15, 1);
  runner.Step();
  EXPECT_EQ(recorded, lines);
}

// ---------------------------------------------------------------- damaged lines

struct BadLine {
  const char* line;
  // The whole message, compared for equality with what both Check and Play report.
  const char* error;
};

// Does not derive from the InputTape fixture, so its TearDown does not run here and the test has
// to stop the tape itself.
class InputTapeBadLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputTapeBadLines, AreRefusedSayingWhatIsWrong) {
  Engine::HeadlessRunner runner;
  const BadLine& bad = GetParam();
  EXPECT_EQ(Engine::InputTape::Check(bad.line), bad.error) << bad.line;
  std::string error;
  Engine::InputTape::Replay();
  EXPECT_FALSE(Engine::InputTape::Play(bad.line, error));
  EXPECT_EQ(error, bad.error);
  Engine::InputTape::Stop();
}

// Fields are split at single spaces, so a doubled space gives an empty field, reported like a
// missing one as "". A number too large for an int, such as 9999999999, counts as no whole number,
// while 512 is parsed first and then found out of range. \x4 lacks its second digit, so the
// message names only \x.
INSTANTIATE_TEST_SUITE_P(
    InputTape, InputTapeBadLines,
    ::testing::Values(
        BadLine{"key-dow 32", "\"key-dow\" is not a device event"},
        BadLine{"key-down", "key-down: the key code must be a whole number, not \"\""},
        BadLine{"key-down 0", "key-down: the key code 0 is outside 1 to 511"},
        BadLine{"key-down 512", "key-down: the key code 512 is outside 1 to 511"},
        BadLine{"key-down 3x", "key-down: the key code must be a whole number, not \"3x\""},
        BadLine{"key-up 32 7", "key-up: unexpected \"7\" at the end"},
        BadLine{"key-up  32", "key-up: the key code must be a whole number, not \"\""},
        BadLine{"mouse-move 1", "mouse-move: y must be a number, not \"\""},
        BadLine{"mouse-move nan 1", "mouse-move: x must be a number, not \"nan\""},
        BadLine{"mouse-move 1 inf", "mouse-move: y must be a number, not \"inf\""},
        BadLine{"text", "text: the text is missing"},
        BadLine{"text bad\\q",
                "text: the text has an unknown escape \"\\q\"; use \\\\, \\n, "
                "\\r, \\t or \\xHH"},
        BadLine{"text cut\\x4",
                "text: the text has an unknown escape \"\\x\"; use \\\\, \\n, "
                "\\r, \\t or \\xHH"},
        BadLine{"touch-began 1 2", "touch-began: y must be a number, not \"\""},
        BadLine{"touch-canceled 9999999999",
                "touch-canceled: the finger must be a whole number, not \"9999999999\""},
        BadLine{"controller-added 3", "controller-added: the controller's name is missing"},
        BadLine{"controller-button 1 16 1", "controller-button: the button 16 is outside 0 to 15"},
        BadLine{"controller-button 1 2 down",
                "controller-button: the button's state must be a whole number, not \"down\""},
        BadLine{"controller-button 1 2 2",
                "controller-button: the button's state 2 is outside 0 "
                "to 1"},
        BadLine{"controller-axis 1 0 1.5", "controller-axis: the value 1.5 is outside -1 to 1"},
        BadLine{"controller-axis 1 -1 0", "controller-axis: the axis -1 is outside 0 to 15"}));

}  // namespace
