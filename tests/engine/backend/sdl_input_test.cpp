/*
 * Checks how SDL events become engine input. Events are filled in by hand and passed to
 * `FeedSdlInput` with a fixed window size; `runner.Step()` then plays a frame, after which the
 * `Input` queries show what arrived. Feeding and stepping have to alternate, since what is fed is
 * looked up only after a step, and pressed or released states belong to a single frame. The last
 * test skips this path and asks `ApplicationPauseOf` directly about single events.
 */
#include "engine/backend/sdl_input.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/input/input.h"
#include "engine/input/input_events.h"
#include "engine/input/key_code.h"

namespace {

using Engine::FeedSdlInput;
using Engine::Input;
using Engine::KeyCode;
using Engine::TouchPhase;
using Engine::Vector2;

// Every event is fed with this window size. Mouse rows are flipped to 479 - y, while finger
// positions, given as fractions, are multiplied by the width and height.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

/// Fixture for the SDL translation: events are built by hand, no window or SDL start-up.
class SdlInput : public ::testing::Test {
 protected:
  void Feed(const SDL_Event& event) { FeedSdlInput(event, kWidth, kHeight); }

  static SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint8 repeat = 0) {
    // `SDL_Event` is a union, so it is cleared first and only the part that belongs to the event's
    // type is filled in.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = 0, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events are different members of the union, so the position and `which`
    // must be written to the one that fits the type. `button` is ignored for motion.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return e;
  }
  // `x` and `y` are fractions of the window from 0 to 1, counted from the top left. `finger` may
  // be any number, and `device` tells touch devices apart.
  static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y,
                          SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // `part` is the axis for a motion event and the button for the others, where `value` goes
  // unused.
  static SDL_Event Controller(Uint32 type, SDL_JoystickID which, Uint8 part, Sint16 value = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_CONTROLLERAXISMOTION) {
      e.caxis.which = which;
      e.caxis.axis = part;
      e.caxis.value = value;
    } else {
      e.cbutton.which = which;
      e.cbutton.button = part;
    }
    return e;
  }

  // Made anew for each test, as the fixture is, and stepped by hand, so a test decides which
  // events share a frame.
  Engine::HeadlessRunner runner;
};

// ---------------------------------------------------------------- plain use

TEST_F(SdlInput, KeyEventsArriveAsKeyCodes) {
  Feed(Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE));
  runner.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Feed(Key(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE));
  runner.Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
}

// ---------------------------------------------------------------- keyboard

TEST_F(SdlInput, KeysAreNamedByTheirSymbolOrElseByTheirPosition) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    KeyCode key;
  };
  // The symbol wins where it names a key: `SDLK_a` at the position of Q is A. Where it does not,
  // the position decides: 0x444 at the position of A is A, and an ampersand at the position of 1
  // is `Alpha1`.
  const Case cases[] = {
      {"letter", SDLK_w, SDL_SCANCODE_W, KeyCode::W},
      {"letter moved by the layout", SDLK_a, SDL_SCANCODE_Q, KeyCode::A},
      {"letter of another script", 0x444, SDL_SCANCODE_A, KeyCode::A},
      {"digit", SDLK_7, SDL_SCANCODE_7, KeyCode::Alpha7},
      {"digit behind a symbol", SDLK_AMPERSAND, SDL_SCANCODE_1, KeyCode::Alpha1},
      {"digit zero behind a symbol", SDLK_RIGHTPAREN, SDL_SCANCODE_0, KeyCode::Alpha0},
      {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, KeyCode::Return},
      {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KeyCode::Escape},
      {"arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
      {"modifier", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
      {"function key", SDLK_F12, SDL_SCANCODE_F12, KeyCode::F12},
      {"keypad", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KeyCode::KeypadEnter},
      {"keypad digit", SDLK_KP_9, SDL_SCANCODE_KP_9, KeyCode::Keypad9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feed(Key(SDL_KEYDOWN, c.sym, c.scancode));
    runner.Step();
    EXPECT_TRUE(Input::GetKeyDown(c.key));
    Feed(Key(SDL_KEYUP, c.sym, c.scancode));
    runner.Step();
    EXPECT_TRUE(Input::GetKeyUp(c.key));
    // Shows that the release reached the same key as the press; otherwise a key would stay down
    // into the next case.
    EXPECT_FALSE(Input::AnyKey());
  }
  Feed(Key(SDL_KEYDOWN, SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP));
  runner.Step();
  EXPECT_FALSE(Input::AnyKeyDown()) << "keys without a name are left out";
}

TEST_F(SdlInput, KeyRepeatsWhileHeldDoNotPressAgain) {
  Feed(Key(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D));
  runner.Step();
  Feed(Key(SDL_KEYUP, SDLK_d, SDL_SCANCODE_D));
  // Release and repeat fall in the same frame. If the repeat counted as a press, D would be down
  // again with nobody holding it.
  Feed(Key(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D, 1));  // a late repeat after the release
  runner.Step();
  EXPECT_FALSE(Input::GetKey(KeyCode::D));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
}

// ---------------------------------------------------------------- mouse

TEST_F(SdlInput, MouseArrivesWithItsButtonsRenumberedAndYFromTheBottom) {
  Feed(Mouse(SDL_MOUSEMOTION, 10, 0));
  runner.Step();
  // The top row 0 becomes 480 - 1 - 0 = 479, the highest row when counting from the bottom.
  EXPECT_EQ(Input::MousePosition(), Vector2(10, kHeight - 1)) << "the top row";

  struct Case {
    Uint8 sdlButton;
    int button;
  };
  // SDL counts left, middle, right, while the engine counts left, right, middle, so taking one off
  // the number would swap the last two.
  const Case cases[] = {
      {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // No motion event is sent here: the position comes with the button event itself and must move
    // the mouse too.
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 5, kHeight - 1, c.sdlButton));
    runner.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(c.button));
    EXPECT_EQ(Input::MousePosition(), Vector2(5, 0)) << "the bottom row";
    Feed(Mouse(SDL_MOUSEBUTTONUP, 6, 100, c.sdlButton));
    runner.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(c.button));
    EXPECT_EQ(Input::MousePosition(), Vector2(6, kHeight - 1 - 100));
  }
}

// ---------------------------------------------------------------- touches

TEST_F(SdlInput, FingersArriveAsSmallIdsAtWindowPixelsFromTheBottom) {
  // Ids are handed out from 0 in order of arrival, so 9001 becomes 0 and 77 becomes 1.
  Feed(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
  Feed(Finger(SDL_FINGERDOWN, 77, 0.5f, 1.0f, 2));  // another touch device
  runner.Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // 0.25 * 640 = 160 across, and 480 - 0.25 * 480 = 360 up. The flip uses the full height, not the
  // height less one as for the mouse, so a y of 1 lands on 0.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(160, 360));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(320, 0));

  Feed(Finger(SDL_FINGERMOTION, 9001, 0.5f, 0.5f));
  Feed(Finger(SDL_FINGERUP, 77, 0.5f, 1.0f, 2));
  runner.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(320, 240));
  // A lifted finger is still listed in the frame in which it ends, and is gone in the next.
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);

  Feed(Finger(SDL_FINGERDOWN, 5, 0, 0));
  // Must add nothing: with it the count below would be 3 instead of 2.
  Feed(Finger(SDL_FINGERDOWN, 6, 0, 0, SDL_MOUSE_TOUCHID));  // made up from the mouse
  runner.Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1) << "a lifted finger's id is used again";

  Feed(Finger(SDL_FINGERUP, 9001, 0, 0));
  Feed(Finger(SDL_FINGERUP, 5, 0, 0));
  // Two frames: the first still lists both touches as ended, the second has none.
  runner.Step(2);
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlInput, MouseMadeUpFromAFingerIsLeftOutForTheFingerItself) {
  // Gives the mouse a known place, so that the check below can tell if the finger's copy moved it.
  Feed(Mouse(SDL_MOUSEMOTION, 10, 10));
  runner.Step();
  // SDL sends a finger's press as a mouse's too, with the touch's own id.
  Feed(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
  Feed(Mouse(SDL_MOUSEMOTION, 320, 240, 0, SDL_TOUCH_MOUSEID));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 320, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  runner.Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::MousePosition(), Vector2(10, kHeight - 1 - 10)) << "the mouse stays put";

  Feed(Finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
  Feed(Mouse(SDL_MOUSEBUTTONUP, 320, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  // The same button in the same frame as the left-out release, but from a real mouse. Telling them
  // apart by `which` lets this press through and keeps the release out.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 20, 20, SDL_BUTTON_LEFT));  // the real mouse still presses
  runner.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), Vector2(20, kHeight - 1 - 20));
}

// ---------------------------------------------------------------- controllers

TEST_F(SdlInput, ControllerButtonsAndAxesArriveScaledForTheirController) {
  // Announced straight to the engine, because SDL's own "added" event would need a device that can
  // be opened. The id 12 becomes joystick 0, the first in the list.
  Engine::InputEvents::ControllerConnected(12, "Pad");
  Feed(Controller(SDL_CONTROLLERBUTTONDOWN, 12, SDL_CONTROLLER_BUTTON_Y));
  // The raw range is lopsided, from -32768 to 32767, yet both ends must come out as exactly -1 and
  // 1.
  Feed(Controller(SDL_CONTROLLERAXISMOTION, 12, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  Feed(Controller(SDL_CONTROLLERAXISMOTION, 12, SDL_CONTROLLER_AXIS_LEFTY, -32768));
  Feed(Controller(SDL_CONTROLLERAXISMOTION, 12, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384));
  runner.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton3));
  // The same press is also found by name, so this button is bound to "Jump" as well.
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_EQ(Input::GetJoystickAxis(0, SDL_CONTROLLER_AXIS_LEFTX), 1.0f);
  // The sign is kept: unlike the mouse's y, a stick's vertical axis is not flipped.
  EXPECT_EQ(Input::GetJoystickAxis(0, SDL_CONTROLLER_AXIS_LEFTY), -1.0f);
  EXPECT_NEAR(Input::GetJoystickAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.5f, 1e-4f);

  Feed(Controller(SDL_CONTROLLERBUTTONUP, 12, SDL_CONTROLLER_BUTTON_Y));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // For a removal this is the id of the running device, the same 12 as above; for an "added" event
  // it is a device index.
  removed.cdevice.which = 12;
  Feed(removed);
  runner.Step();
  // The button's release came in the same frame as the removal and must still be heard.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton3));
  EXPECT_TRUE(Input::GetJoystickNames().empty());
}

TEST_F(SdlInput, ControllerButtonsArriveAsTheEnginesOwnButtons) {
  using Engine::GamepadButton;
  const struct {
    SDL_GameControllerButton sdl;
    GamepadButton engine;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, GamepadButton::South},
      {SDL_CONTROLLER_BUTTON_B, GamepadButton::East},
      {SDL_CONTROLLER_BUTTON_Y, GamepadButton::North},
      {SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::RightShoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::DPadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::DPadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadButton::DPadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadButton::DPadRight},
  };
  Engine::InputEvents::ControllerConnected(3, "Pad");
  for (const auto& c : cases) {
    // The SDL button and the engine's button take separate paths and have to meet at the same key
    // code.
    const KeyCode key = Engine::KeyOf(c.engine);
    Feed(Controller(SDL_CONTROLLERBUTTONDOWN, 3, static_cast<Uint8>(c.sdl)));
    runner.Step();
    EXPECT_TRUE(Input::GetKeyDown(key)) << static_cast<int>(c.sdl);
    Feed(Controller(SDL_CONTROLLERBUTTONUP, 3, static_cast<Uint8>(c.sdl)));
    runner.Step();
    EXPECT_TRUE(Input::GetKeyUp(key)) << static_cast<int>(c.sdl);
  }
  // The loop only compares against what `KeyOf` returns, so this ties one button to a fixed key
  // code.
  EXPECT_EQ(Engine::KeyOf(GamepadButton::South), KeyCode::JoystickButton0);
}

TEST_F(SdlInput, ControllerButtonsWithoutAPlaceAreLeftOut) {
  Engine::InputEvents::ControllerConnected(3, "Pad");
  Feed(Controller(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_PADDLE1));
  Feed(Controller(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_TOUCHPAD));
  runner.Step();
  // Goes through all sixteen joystick buttons, counting up from the first, since a button without
  // a place could otherwise turn up under some other number.
  for (int k = 0; k < 16; ++k)
    EXPECT_FALSE(
        Input::GetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + k)))
        << k;
  // The last button with a place, which shows that the limit does not cut off one too many.
  Feed(Controller(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_MISC1));
  runner.Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton15));
}

TEST_F(SdlInput, ControllerThatCannotBeOpenedIsReportedAndLeftOut) {
  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  added.cdevice.which = 0;  // the controller subsystem is not running here
  Feed(added);
  runner.Step();
  EXPECT_TRUE(Input::GetJoystickNames().empty());
  // The failure to open is a single warning and not an error, and the run goes on without the
  // controller.
  EXPECT_EQ(runner.Log().Warnings().size(), 1u);
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  // The field is one byte wide, hence the cast.
  event.window.event = static_cast<Uint8>(id);
  return event;
}

SDL_Event AppEvent(SDL_EventType type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// Switching to another window is going to the background, as on a phone: the game pauses.
TEST_F(SdlInput, ApplicationPauseFollowsTheFocusTheMinimisedWindowAndTheBackground) {
  struct Case {
    const char* name;
    SDL_Event event;
    // Has three answers: true pauses, false resumes, and an empty value means that the event says
    // nothing about it. Were "moved" to give false, moving a window would count as a resume.
    std::optional<bool> paused;
  };
  const Case cases[] = {
      {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), true},
      {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), true},
      {"to the background", AppEvent(SDL_APP_WILLENTERBACKGROUND), true},
      {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false},
      {"restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), false},
      {"to the foreground", AppEvent(SDL_APP_DIDENTERFOREGROUND), false},
      {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED), std::nullopt},
      {"key", AppEvent(SDL_KEYDOWN), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine::ApplicationPauseOf(c.event), c.paused);
  }
}

}  // namespace
