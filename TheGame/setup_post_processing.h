#pragma once
/// Switches post-processing on the listed cameras with the post-processing setting.

#include <vector>

#include "engine/core/component.h"
#include "engine/graphics/camera.h"

namespace TheGame {

class SetupPostProcessing : public Engine::Component {
 public:
  /// The cameras whose flag follows the setting; an empty entry is passed over.
  std::vector<Engine::Ref<Engine::Camera>> Cameras;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void SetPostProcessing();
};

}  // namespace TheGame
