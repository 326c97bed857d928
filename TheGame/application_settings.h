#pragma once
/// The game's settings: the framework's settings plus the settings that depend on this game.

#include "Corvane/application_settings_base.h"
#include "engine/core/event.h"
#include "engine/core/field_visitor.h"

namespace TheGame {

/// The settings asset of the game. Its saved fields follow the framework's in `settings.txt`.
class ApplicationSettings : public Corvane::ApplicationSettingsBase {
 public:
  /// The single settings asset seen as the game's settings; nullptr when it is a plain
  /// `ApplicationSettingsBase`. Throws as `ApplicationSettingsBase::Instance()` does.
  [[nodiscard]] static ApplicationSettings* Instance();

  Engine::Event<float, float> OnDemoPropertyChange;

  /// An example of a game-specific setting: loads on read; any value is accepted.
  [[nodiscard]] float DemoProperty();
  void SetDemoProperty(float value);

  /// The framework's saved fields, then `_demoProperty`.
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  float _demoProperty = 0.0f;
};

}  // namespace TheGame
