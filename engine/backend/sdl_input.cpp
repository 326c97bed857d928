/*
 * Translates SDL events one at a time into calls on InputEvents. Keys are resolved by symbol and
 * then by position, mouse and finger positions are turned so that y grows upwards, and fingers get
 * small slot numbers kept in a runtime subsystem. Events that SDL makes up from a finger as a
 * mouse, or the other way round, are dropped, so that a gesture arrives once. ApplicationPauseOf
 * stands apart: it feeds nothing and only answers whether an event pauses or resumes the game.
 */
#include "engine/backend/sdl_input.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_events.h"
#include "engine/input/key_code.h"

namespace Engine {
namespace {

/// The key's symbol in the active layout when we name it, so that shortcuts follow the letters
/// printed on the keys; otherwise its position, which also keeps A-Z usable on other scripts.
KeyCode FromSymbol(SDL_Keycode sym) {
  // The ranges follow character order: comma to 9 takes in minus, period, slash and the digits,
  // and the bracket range includes the backslash. On a French layout the key in the Q position
  // gives 'a' and is named A, while the unshifted 1 key gives '&', which is not listed and falls
  // back to its position, Alpha1.
  const bool named = sym == SDLK_BACKSPACE || sym == SDLK_TAB || sym == SDLK_RETURN ||
                     sym == SDLK_PAUSE || sym == SDLK_ESCAPE || sym == SDLK_SPACE ||
                     sym == SDLK_QUOTE || (sym >= SDLK_COMMA && sym <= SDLK_9) ||
                     sym == SDLK_SEMICOLON || sym == SDLK_EQUALS ||
                     (sym >= SDLK_LEFTBRACKET && sym <= SDLK_RIGHTBRACKET) ||
                     (sym >= SDLK_BACKQUOTE && sym <= SDLK_z) || sym == SDLK_DELETE;
  // Those symbols share their values with the key codes.
  return named ? static_cast<KeyCode>(sym) : KeyCode::None;
}

struct ScancodeKey {
  SDL_Scancode code;
  KeyCode key;
};

// Keys outside the consecutive runs that FromScancode handles by offset. The two zeros are here
// because SDL places 0 after 9, so an offset from Alpha1 would land one past Alpha9 instead of on
// Alpha0.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_0, KeyCode::Alpha0},
    {SDL_SCANCODE_RETURN, KeyCode::Return},
    {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
    {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
    {SDL_SCANCODE_TAB, KeyCode::Tab},
    {SDL_SCANCODE_SPACE, KeyCode::Space},
    {SDL_SCANCODE_MINUS, KeyCode::Minus},
    {SDL_SCANCODE_EQUALS, KeyCode::Equals},
    {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket},
    {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
    {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
    {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
    {SDL_SCANCODE_COMMA, KeyCode::Comma},
    {SDL_SCANCODE_PERIOD, KeyCode::Period},
    {SDL_SCANCODE_SLASH, KeyCode::Slash},
    {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock},
    {SDL_SCANCODE_SCROLLLOCK, KeyCode::ScrollLock},
    {SDL_SCANCODE_NUMLOCKCLEAR, KeyCode::Numlock},
    {SDL_SCANCODE_PAUSE, KeyCode::Pause},
    {SDL_SCANCODE_INSERT, KeyCode::Insert},
    {SDL_SCANCODE_HOME, KeyCode::Home},
    {SDL_SCANCODE_END, KeyCode::End},
    {SDL_SCANCODE_PAGEUP, KeyCode::PageUp},
    {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
    {SDL_SCANCODE_DELETE, KeyCode::Delete},
    {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
    {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
    {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
    {SDL_SCANCODE_UP, KeyCode::UpArrow},
    {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
    {SDL_SCANCODE_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDL_SCANCODE_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, KeyCode::KeypadMultiply},
    {SDL_SCANCODE_KP_MINUS, KeyCode::KeypadMinus},
    {SDL_SCANCODE_KP_PLUS, KeyCode::KeypadPlus},
    {SDL_SCANCODE_KP_ENTER, KeyCode::KeypadEnter},
    {SDL_SCANCODE_KP_EQUALS, KeyCode::KeypadEquals},
    {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
    {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
    {SDL_SCANCODE_LALT, KeyCode::LeftAlt},
    {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
    {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
    {SDL_SCANCODE_RALT, KeyCode::RightAlt},
};

// A key in a run is mapped by its distance from the run's first key, so both enumerations must
// list the run in the same order without gaps: SDL_SCANCODE_3 is 2 steps past SDL_SCANCODE_1 and
// gives Alpha1 + 2. Other keys are looked up in the table, and a position found in neither gives
// None.
KeyCode FromScancode(SDL_Scancode code) {
  auto offset = [](KeyCode first, int steps) {
    return static_cast<KeyCode>(static_cast<int>(first) + steps);
  };
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return offset(KeyCode::A, code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return offset(KeyCode::Alpha1, code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return offset(KeyCode::F1, code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return offset(KeyCode::Keypad1, code - SDL_SCANCODE_KP_1);
  for (const ScancodeKey& entry : kScancodeKeys) {
    if (entry.code == code) return entry.key;
  }
  return KeyCode::None;
}

// Function, arrow and keypad keys have symbols outside the named ranges, so they too are resolved
// by position. So is a Cyrillic letter: the key where a US keyboard has A still gives KeyCode::A.
KeyCode KeyOf(const SDL_Keysym& keysym) {
  const KeyCode bySymbol = FromSymbol(keysym.sym);
  return bySymbol != KeyCode::None ? bySymbol : FromScancode(keysym.scancode);
}

/// SDL counts left, middle, right from 1; ours are left 0, right 1, middle 2.
int MouseButtonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      // Further buttons keep SDL's order after the first three: 4 becomes 3 and 5 becomes 4.
      return button - 1;
  }
}

/// SDL's controller buttons by the pad's layout; nullopt for buttons the engine has no place for.
std::optional<int> GamepadButtonOf(Uint8 button) {
  using B = GamepadButton;
  // Pairs are matched by name, so neither enumeration depends on the other's numbering.
  static constexpr std::pair<SDL_GameControllerButton, B> kNamed[] = {
      {SDL_CONTROLLER_BUTTON_A, B::South},
      {SDL_CONTROLLER_BUTTON_B, B::East},
      {SDL_CONTROLLER_BUTTON_X, B::West},
      {SDL_CONTROLLER_BUTTON_Y, B::North},
      {SDL_CONTROLLER_BUTTON_BACK, B::Back},
      {SDL_CONTROLLER_BUTTON_GUIDE, B::Guide},
      {SDL_CONTROLLER_BUTTON_START, B::Start},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, B::LeftStick},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, B::RightStick},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, B::LeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, B::RightShoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, B::DPadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, B::DPadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, B::DPadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, B::DPadRight},
  };
  for (const auto& [sdl, named] : kNamed)
    if (button == sdl) return static_cast<int>(named);
  if (button == SDL_CONTROLLER_BUTTON_MISC1) return 15;  // the one key left for the rest
  return std::nullopt;
}

// In a window 720 high, row 0 at the top becomes 719 and row 719 becomes 0; the -1 keeps both ends
// inside the window.
Vector2 FromTop(int x, int y, int height) {
  return {static_cast<float>(x), static_cast<float>(height - 1 - y)};
}

/// SDL's finger ids are large and per device; games expect small ids, reused once lifted.
struct Finger {
  SDL_TouchID touch = 0;
  SDL_FingerID finger = 0;
  // A lifted finger leaves its entry in place with `down` false. The index is the id games see, so
  // erasing the entry would renumber the fingers still held.
  bool down = false;
};
struct FingerSlots final : Subsystem {
  std::vector<Finger> fingers;
};
std::vector<Finger>& Fingers() { return Runtime::Get<FingerSlots>().fingers; }

// Returns the finger's slot, or -1 when a finger that is not down moves or lifts. With `begin`, a
// new finger takes the lowest free slot: with 0 and 1 down, lifting 0 and touching again gives 0
// anew, while 1 keeps its id. A finger already down keeps its slot if its start is announced
// again.
int32_t FingerIdOf(const SDL_TouchFingerEvent& e, bool begin) {
  std::vector<Finger>& fingers = Fingers();
  for (std::size_t i = 0; i < fingers.size(); ++i) {
    if (fingers[i].down && fingers[i].touch == e.touchId && fingers[i].finger == e.fingerId)
      return static_cast<int32_t>(i);
  }
  if (!begin) return -1;
  std::size_t slot = 0;
  while (slot < fingers.size() && fingers[slot].down) ++slot;
  if (slot == fingers.size()) fingers.emplace_back();
  fingers[slot] = {e.touchId, e.fingerId, true};
  return static_cast<int32_t>(slot);
}

void FeedFinger(const SDL_TouchFingerEvent& e, int width, int height) {
  if (e.touchId == SDL_MOUSE_TOUCHID) return;  // made up from the mouse, which we already feed
  // SDL gives finger positions as fractions of the window from its top left: a quarter of the way
  // down a window 720 high is 0.75 * 720 = 540 from the bottom.
  const Vector2 position{e.x * static_cast<float>(width), (1 - e.y) * static_cast<float>(height)};
  const int32_t id = FingerIdOf(e, e.type == SDL_FINGERDOWN);
  if (id < 0) return;
  if (e.type == SDL_FINGERDOWN) {
    InputEvents::TouchBegan(id, position);
  } else if (e.type == SDL_FINGERMOTION) {
    InputEvents::TouchMoved(id, position);
  } else {
    // Frees the slot for the next finger; `id` still names this one in the end event below.
    Fingers()[static_cast<std::size_t>(id)].down = false;
    InputEvents::TouchEnded(id, position);
  }
}

// Device indices shift as controllers come and go, so the pad is reported under its instance id,
// the number that later button, axis and removal events carry.
void AddController(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // SDL may announce a controller twice (at start-up and on hot-plug): open it once.
  SDL_GameController* pad = id >= 0 ? SDL_GameControllerFromInstanceID(id) : nullptr;
  if (pad == nullptr) pad = SDL_GameControllerOpen(deviceIndex);
  if (pad == nullptr) {
    Log::Warning("Game controller " + std::to_string(deviceIndex) +
                 " could not be opened: " + SDL_GetError());
    return;
  }
  const char* name = SDL_GameControllerName(pad);
  InputEvents::ControllerConnected(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)),
                                   name != nullptr ? name : "Game controller");
}

// A controller that could not be opened has no pad to close here, but its disconnection is still
// fed.
void RemoveController(SDL_JoystickID id) {
  InputEvents::ControllerDisconnected(id);
  if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(id)) SDL_GameControllerClose(pad);
}

}  // namespace

void FeedSdlInput(const SDL_Event& event, int windowWidth, int windowHeight) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key keeps sending downs, and only the first is a press. Typed text comes from
      // SDL_TEXTINPUT instead, so it still repeats.
      if (event.key.repeat != 0) break;
      const KeyCode key = KeyOf(event.key.keysym);
      if (key == KeyCode::None) break;
      if (event.type == SDL_KEYDOWN)
        InputEvents::KeyDown(key);
      else
        InputEvents::KeyUp(key);
      break;
    }
    case SDL_TEXTINPUT:
      InputEvents::TextInput(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // made up from a finger, fed as one
      InputEvents::MouseMove(FromTop(event.motion.x, event.motion.y, windowHeight));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // A finger would otherwise also press as a mouse, and the game would take a phone for a
      // desktop.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      // Moves the pointer first, so that the press or release lands where it took place even when
      // no motion event came before it.
      InputEvents::MouseMove(FromTop(event.button.x, event.button.y, windowHeight));
      if (event.type == SDL_MOUSEBUTTONDOWN)
        InputEvents::MouseButtonDown(MouseButtonOf(event.button.button));
      else
        InputEvents::MouseButtonUp(MouseButtonOf(event.button.button));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      FeedFinger(event.tfinger, windowWidth, windowHeight);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the removal event below it is an instance id.
      AddController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemoveController(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const std::optional<int> button = GamepadButtonOf(event.cbutton.button))
        InputEvents::ControllerButton(event.cbutton.which, *button,
                                      event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // -32768..32767; the lowest value would reach a hair past -1.
      InputEvents::ControllerAxis(event.caxis.which, event.caxis.axis,
                                  static_cast<float>(event.caxis.value) / 32767.0f);
      break;
    default:
      break;
  }
}

void FeedSdlInput(const SDL_Event& event, SDL_Window* window) {
  int width = 0;
  int height = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
  FeedSdlInput(event, width, height);
}

// One action can give the same answer twice: minimising a focused window may raise both the focus
// loss and the minimise event. A caller therefore has to accept a repeated true or false.
std::optional<bool> ApplicationPauseOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_APP_WILLENTERBACKGROUND:
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          return false;
#ifdef __EMSCRIPTEN__
        // A browser tab that is hidden is the web's minimised window.
        case SDL_WINDOWEVENT_HIDDEN:
          return true;
        case SDL_WINDOWEVENT_SHOWN:
          return false;
#endif
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

}  // namespace Engine
