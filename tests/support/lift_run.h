#pragma once
// The whole game headless as `lifter` boots it, with the bot playing: the start-up hooks, the
// level scene loaded by the scene manager, every frame rendered. For the programs that measure
// real frames (benchmarks, the allocation test).

#include <functional>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"

namespace test {

class LiftRun {
 public:
  using Status = TheGame::GameplayManager::GameplayStatus;

  /// Boots the game at `width` x `height` with the bot in `mode`; false from `Ready()` when
  /// the content could not be loaded.
  LiftRun(int width, int height, Content::AutoplayMode mode, bool render = true)
      : runner_(Engine::HeadlessOptions{.render = render, .width = width, .height = height}) {
    Engine::Application::ClearStartupHooksForTesting();
    ready_ = Content::Load(Content::DefaultFolder());
    if (!ready_) return;
    TheGame::OnGameLoading::RegisterStartupHooks();
    Corvane::UI::MenuBase2::RegisterStartupHooks();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
    Content::RegisterLevelScene({.autoplay = mode, .seed = 1},
                                [this](const Content::LevelSceneObjects& built) {
                                  level_ = built;
                                  ++builds_;
                                });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
  }
  ~LiftRun() { Engine::Application::ClearStartupHooksForTesting(); }
  LiftRun(const LiftRun&) = delete;
  LiftRun& operator=(const LiftRun&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  void Step(int frames = 1) { runner_.Step(frames); }
  /// Steps until `done` holds, at most `limit` frames; whether it holds.
  bool StepUntil(const std::function<bool()>& done, int limit = 3600) {
    for (int i = 0; i < limit && !done(); ++i) Step();
    return done();
  }
  /// How many times the level scene has been built (each attempt builds it anew).
  [[nodiscard]] int Builds() const { return builds_; }
  [[nodiscard]] Status GameStatus() const { return level_.gameplay->GameStatus(); }
  [[nodiscard]] const Content::LevelSceneObjects& Level() const { return level_; }
  [[nodiscard]] Engine::HeadlessRunner& Runner() { return runner_; }

  /// Plays on until a new attempt's level has just been built: the frames that follow are the
  /// start of a level in a game already warmed up.
  bool StartNextAttempt(int limit = 3600) {
    const int before = builds_;
    return StepUntil([&] { return builds_ > before; }, limit);
  }

 private:
  Engine::HeadlessRunner runner_;
  bool ready_ = false;
  int builds_ = 0;
  Content::LevelSceneObjects level_;
};

}  // namespace test
