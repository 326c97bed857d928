#pragma once
/// The level scene: the stage, the lifter and the barbell, the crowd, the skill games and the
/// gameplay objects, wired as the road of one level runs.

#include <cstdint>

#include "content/autoplay.h"
#include "content/level_ui.h"

#include <functional>
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace TheGame {
class GameplayManager;
class LevelManager;
class Roller;
class Tapper;
class Character;
}  // namespace TheGame

namespace Content {

inline constexpr const char* kLevelScene = "Level";

/// The objects of a built level scene that its controls and tests drive.
struct LevelSceneObjects {
  TheGame::GameplayManager* gameplay = nullptr;
  TheGame::LevelManager* levels = nullptr;
  TheGame::Roller* roller = nullptr;
  TheGame::Tapper* tapper = nullptr;
  TheGame::Character* character = nullptr;
  Engine::SceneObject* barbell = nullptr;
  LevelUi ui;
};

/// Builds the level into `scene` (the active scene) from the loaded content and the saved
/// progress. Needs `Content::Load` to have run.
LevelSceneObjects BuildLevelScene(Engine::Scene& scene);

struct LevelSceneOptions {
  /// A bot plays every level of the run.
  AutoplayMode autoplay = AutoplayMode::Off;
  /// Seeds the bot; each attempt of the run adds one, so a mixed run varies.
  uint32_t seed = 1;
};

/// Builds the level into `scene` (the active scene), with the bot when `options` asks for it.
LevelSceneObjects BuildLevelScene(Engine::Scene& scene, const LevelSceneOptions& options);

/// Registers the level scene with the scene manager under `kLevelScene`; `built`, when set,
/// receives the objects of every build.
void RegisterLevelScene(LevelSceneOptions options = {},
                        std::function<void(const LevelSceneObjects&)> built = {});

}  // namespace Content
