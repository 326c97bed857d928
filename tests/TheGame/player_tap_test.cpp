/*
 * Runs a headless engine frame by frame and checks which presses TheGame::PlayerTapDown reports as
 * a tap. A probe component stores the answer during its own Update, so a test must make the input
 * first, then step the runner, then read the newest entry. The button and the event system exist
 * only after AddButton, which lets one test run with neither. Input stays down until it is let go,
 * so the helper that makes a press also releases it and steps once more.
 */
#include "TheGame/player_tap.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "support/lift_control.h"

#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/graphics/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace {

/// Writes down, every frame, whether the frame held a tap.
class TapProbe : public Engine::Component {
 public:
  void Update() override { taps.push_back(TheGame::PlayerTapDown()); }
  std::vector<bool> taps;
};

class PlayerTap : public ::testing::Test {
 protected:
  PlayerTap() {
    runner.CreateScene();
    Engine::Screen::SetResolution(400, 300);
    probe = Engine::SceneObject::Create("Probe")->AddComponent<TapProbe>();
  }
  /// A pause button of 100 x 100 pixels in the middle of the screen.
  void AddButton() {
    Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
    canvas->AddComponent<Engine::RectTransform>();
    canvas->AddComponent<Engine::Canvas>();
    events = Engine::SceneObject::Create("Event System")->AddComponent<Engine::EventSystem>();
    events->SendNavigationEvents = false;  // as during the lift
    Engine::SceneObject* button = Engine::SceneObject::Create("Pause", canvas->GetTransform());
    auto* rect = button->AddComponent<Engine::RectTransform>();
    // Centred on the 400 x 300 screen, the button covers x 150 to 250 and y 100 to 200. The
    // presses at {200, 150} and {210, 160} therefore hit it, while {20, 20} and {380, 20} miss.
    rect->SetSizeDelta({100, 100});
    button->AddComponent<Engine::Image>();
  }
  /// Whether the one frame holding `press` read as a tap.
  bool TapsOn(const std::function<void()>& press) {
    probe->taps.clear();
    press();
    runner.Step();
    // Read before the second step below, which appends an entry for the release frame.
    const bool tapped = probe->taps.back();
    runner.PointerUp();
    // Lets go of each key the cases use, pressed or not, so that no key is still held when the
    // next case begins. Touches are not ended here.
    for (Engine::KeyCode key :
         {Engine::KeyCode::Space, Engine::KeyCode::Return, Engine::KeyCode::KeypadEnter,
          Engine::KeyCode::JoystickButton0, Engine::KeyCode::A, Engine::KeyCode::Escape})
      runner.Release(key);
    runner.Step();
    return tapped;
  }

  Engine::HeadlessRunner runner;
  test::LiftControl lift;  // the taps come through the game's lift control
  TapProbe* probe = nullptr;
  Engine::EventSystem* events = nullptr;
};

TEST_F(PlayerTap, APressOffTheControlsOrATapKeyTapsAPressOnAControlDoesNot) {
  AddButton();
  struct Case {
    const char* name;
    std::function<void(Engine::HeadlessRunner&)> press;
    bool taps;
  };
  using Engine::KeyCode;
  // The key is captured by value because the returned function is called long after this one has
  // ended.
  const auto key = [](KeyCode k) { return [k](Engine::HeadlessRunner& r) { r.Press(k); }; };
  const std::vector<Case> cases{
      {"click off the button",
       [](auto& r) {
         r.PointerDown({20, 20});
       },
       true},
      {"click on the button",
       [](auto& r) {
         r.PointerDown({200, 150});
       },
       false},
      {"touch off the button",
       [](auto& r) {
         r.Touch(1, {380, 20});
       },
       true},
      {"touch on the button",
       [](auto& r) {
         r.Touch(2, {210, 160});
       },
       false},
      {"space", key(KeyCode::Space), true},
      {"enter", key(KeyCode::Return), true},
      {"keypad enter", key(KeyCode::KeypadEnter), true},
      {"a controller's first button", key(KeyCode::JoystickButton0), true},
      {"another key", key(KeyCode::A), false},
      {"escape", key(KeyCode::Escape), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TapsOn([&] { c.press(runner); }), c.taps);
    // Both touches are ended whichever case ran, since TapsOn releases only the pointer and the
    // keys.
    runner.Touch(1, {380, 20}, Engine::TouchPhase::Ended);
    runner.Touch(2, {210, 160}, Engine::TouchPhase::Ended);
    runner.Step();
    EXPECT_FALSE(probe->taps.back()) << "a held or released press is no new tap";
  }
}

// On a screen whose buttons the keys navigate, space and enter press the buttons instead.
TEST_F(PlayerTap, KeysThatNavigateAScreenDoNotTap) {
  AddButton();
  events->SendNavigationEvents = true;
  EXPECT_FALSE(TapsOn([&] { runner.Press(Engine::KeyCode::Space); }));
  EXPECT_FALSE(TapsOn([&] { runner.Press(Engine::KeyCode::Return); }));
  EXPECT_TRUE(TapsOn([&] {
    runner.PointerDown({20, 20});
  })) << "a press off the buttons still taps";
}

TEST_F(PlayerTap, WithoutAnEventSystemEveryPressTaps) {
  // The same point is refused in the table above, where a button lies under it.
  EXPECT_TRUE(TapsOn([&] { runner.PointerDown({200, 150}); }));
  // A frame without input is the counter-check: the tap above came from the press.
  EXPECT_FALSE(TapsOn([] {}));
}

}  // namespace
