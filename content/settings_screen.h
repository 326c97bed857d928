#pragma once
/// The settings screen: four volume sliders, the three display switches, the language list
/// and a progress reset that asks first; and the frame counter that the first switch shows.

#include <string>
#include <vector>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/UI/tooltip.h"
#include "content/display_choice.h"
#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace Content {

/// Writes the settings file when the settings screen closes, once, and only when something
/// changed since it opened.
class SettingsSaver : public Engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Remember();
  void SaveIfChanged();

  std::string _opened;
  DisplayChoice _display;
  Engine::Subscription _open;
  Engine::Subscription _close;
};

/// Shows the frames per second, twice a second, while the ShowFps setting is on.
class FpsCounter : public Engine::Component {
 public:
  Engine::Ref<Engine::Text> Label;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void Follow();

  float _clock = 0;
  int _frames = 0;
};

/// Lets the tooltip trigger on its object answer the mouse only: a finger's enter switches the
/// trigger off before it runs, so a touch never shows a tooltip. Add it before the trigger.
class TooltipOnlyForMouse : public Engine::Component, public Engine::IPointerEnterHandler {
 public:
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
};

/// The credits: a column of lines rolled by a scrollbar's value through a window a line high
/// that clips them, each line fading as it nears the window's edges.
class CreditsRoll : public Engine::Component {
 public:
  Engine::Ref<Engine::Scrollbar> Bar;
  std::vector<Engine::Ref<Engine::Text>> Lines;
  /// The window's height, in canvas units: one line.
  float LineHeight = 40;

  void Awake() override;
  void OnDestroy() override;
  /// Places and fades the lines for a scroll of `value` (0 the first line, 1 the last).
  void Roll(float value);
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Subscription _subscription;
  Engine::Ref<Engine::Scrollbar> _subscribed;
};

struct SettingsScreen {
  Corvane::UI::MenuBase2* menu = nullptr;
  Engine::Button* backButton = nullptr;
  Engine::Button* resetButton = nullptr;
  /// The confirmation the reset asks for.
  Corvane::UI::MenuBase2* confirm = nullptr;
  Engine::Button* confirmYes = nullptr;
  Engine::Button* confirmNo = nullptr;
  /// Tells what the control under the mouse does.
  Corvane::UI::Tooltip* tooltip = nullptr;
  Engine::Scrollbar* creditsBar = nullptr;
};

/// Builds the settings screen (closed) on `canvas`.
SettingsScreen BuildSettingsScreen(Engine::Transform* canvas);
/// Builds the frame counter in the top left corner of `canvas`.
FpsCounter* BuildFpsCounter(Engine::Transform* canvas);

}  // namespace Content
