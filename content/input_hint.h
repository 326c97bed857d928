#pragma once
/// A hint that names the control of the device the player uses: "tap" on a touch screen (and
/// before any device is known), the key on a keyboard, the button on a controller. It follows
/// the player's `CurrentInputType` and sets the text key of the localized text on its object.

#include <string>

#include "Corvane/input_type.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Corvane {
class ApplicationSettingsBase;
}

namespace Content {

class InputHint : public Engine::Component {
 public:
  /// Text keys for touch, keyboard and mouse, and controller.
  std::string TouchKey;
  std::string KeysKey;
  std::string ControllerKey;

  /// The key shown for `type`.
  [[nodiscard]] const std::string& KeyFor(Corvane::InputType type) const;
  /// Makes room in the localizer beside it for each key and its translations: switching the
  /// hint to another device allocates nothing. Called once the keys are set.
  void MakeRoom();

  void Start() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void Show(Corvane::InputType previous, Corvane::InputType current);

  Engine::Ref<Corvane::ApplicationSettingsBase> _settings;
  Engine::Subscription _subscription;
};

}  // namespace Content
