#pragma once
/// Scene-wide rendering settings: the sky drawn behind everything.

#include "engine/core/object.h"
#include "engine/graphics/material.h"

namespace Engine {

class RenderSettings {
 public:
  /// The sky material, or nullptr for the cameras' own background colour.
  [[nodiscard]] static Material* Skybox();
  static void SetSkybox(Material* material);
};

}  // namespace Engine
