#pragma once
/// The game's icon as a scene: the strongman holding a loaded barbell overhead on a round
/// badge, framed square. The build renders it headless into the desktop icons.

#include "engine/core/scene.h"

namespace Content {

inline constexpr const char* kIconScene = "Icon";

/// Builds the icon into `scene` (the active scene). Needs `Content::Load` to have run.
void BuildIconScene(Engine::Scene& scene);

/// Registers the icon scene with the scene manager under `kIconScene`.
void RegisterIconScene();

}  // namespace Content
