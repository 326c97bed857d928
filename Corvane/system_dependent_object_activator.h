#pragma once
/// `SystemDependentObjectActivator`: switches its scene object on or off by the operating
/// system family, each time a scene has loaded.

#include <cstdint>

#include "engine/core/component.h"

namespace Corvane {

/// Checked after the scene's objects ran their creation and enable steps and before their first
/// frames: an object switched off here has still been created and enabled ("Awake, OnEnable
/// will still be called, even if Deactivate is selected!"). Inactive objects are checked too.
class SystemDependentObjectActivator final : public Engine::Component {
 public:
  enum class Action : int32_t { DoNothing = 0, Activate = 1, Deactivate = 2 };

  Action IfDesktop = Action::DoNothing;  ///< desktop players and editors (Windows, macOS, Linux)
  Action IfAndorid = Action::DoNothing;  ///< Android
  Action IfIOs = Action::DoNothing;      ///< iPhone player

  /// Adds the start-up hook that, before the first scene, subscribes the check to every scene
  /// load of the run. Call once per program, before the start-up hooks run.
  static void RegisterStartupHooks();

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  /// The action for the running platform; `DoNothing` on platforms of no family here.
  [[nodiscard]] Action ActionForPlatform() const;
  void Check();
};

}  // namespace Corvane
