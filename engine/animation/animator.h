#pragma once
/// The animator: plays a controller on its scene object's rig and holds the controller's
/// parameters for this object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/core/component.h"

namespace Engine {

class Animator : public Component {
 public:
  [[nodiscard]] AnimatorController* Controller() const { return controller_.Get(); }
  /// Swaps the controller; the parameters start again from the new controller's defaults.
  void SetController(AnimatorController* controller);
  [[nodiscard]] Avatar* GetAvatar() const { return avatar_.Get(); }
  void SetAvatar(Avatar* avatar) { avatar_ = avatar; }

  /// Parameters by name. An unknown name or a parameter of another type is logged as a warning
  /// and ignored (reads give 0 / false).
  void SetFloat(std::string_view name, float value);
  [[nodiscard]] float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int32_t value);
  [[nodiscard]] int32_t GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  [[nodiscard]] bool GetBool(std::string_view name) const;
  /// A trigger stays set until a transition consumes it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const;
  [[nodiscard]] bool HasParameter(std::string_view name) const;

  void Awake() override;
  void Serialize(FieldVisitor& v) override;

 private:
  struct Parameter {
    std::string name;
    AnimatorControllerParameterType type;
    float number = 0;  // floats, integers and booleans alike
  };
  Parameter* Find(std::string_view name, AnimatorControllerParameterType type) const;
  void ResetParameters();

  Ref<AnimatorController> controller_;
  Ref<Avatar> avatar_;
  mutable std::vector<Parameter> parameters_;
  bool parametersReady_ = false;
};

}  // namespace Engine
