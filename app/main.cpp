// lifter: the game's executable.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Analytics/analytics_services.h"
#include "Corvane/UI/menu_base2.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/on_game_loading.h"
#include "app/language_choice.h"
#include "app/options.h"
#include "app/stats.h"
#include "app/version.h"
#include "content/display_choice.h"
#include "content/game_content.h"
#include "content/icon_scene.h"
#include "content/level_scene.h"
#include "engine/backend/player.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

// Returns 2 for bad arguments, 1 when the data folder cannot be claimed or the content cannot be
// loaded, and otherwise the result of the statistics or the player.
int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const App::ParsedArguments parsed = App::ParseArguments(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "lifter: %s\n%s", parsed.error.c_str(), App::kUsage);
    return 2;
  }
  const App::LaunchOptions& options = parsed.options;
  // Help and version are answered before the engine starts and before the data folder is looked
  // up.
  if (options.help) {
    std::fputs(App::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("lifter %s\n", App::Version());
    return 0;
  }
  // The names come first because the default data folder, asked for below, ends in Corvane/Lifter.
  Engine::StartEngine({.companyName = "Corvane", .productName = "Lifter"});
  Engine::Application::SetVersion(App::Version());
  // Has to precede the statistics, the claim and the log, which take the folder from the engine.
  if (options.dataDir) Engine::Application::SetPersistentDataPath(*options.dataDir);
  // Only reads: a game playing on the same folder may go on.
  if (options.stats)
    return App::RunStats(Engine::Application::PersistentDataPath(), options.statsJson);
  // Before anything is written: a second copy on the same folder must change nothing in it.
  if (std::string error; !Engine::Application::ClaimPersistentDataFolder(error)) {
    Engine::ShowStartupError(options.player, error);
    return 1;
  }
  // A log file that cannot be opened costs a warning, not the start of the game.
  if (std::string error;
      !Engine::Log::AlsoWriteTo(Engine::Application::PersistentDataPath() / "lifter.log", error))
    Engine::Log::Warning(error);
  if (!Content::Load(options.contentDir.value_or(Content::DefaultFolder()))) return 1;
  // A copy, because `options` is const. A headless run skips the saved display choice, so the size
  // of its pictures does not depend on it.
  Engine::PlayerOptions player = options.player;
  if (!player.headless && !options.sizeGiven && Content::HasResizableWindow()) {
    if (const auto display = Content::LoadDisplayChoice()) {
      player.width = display->width;
      player.height = display->height;
      player.fullScreen = display->fullScreen;
    }
  }
  if (options.noAnalytics)
    Analytics::Services::Use(std::make_unique<Analytics::NoAnalyticsService>());
  // A bot's run is read afterwards: its log lists every attempt.
  if (options.autoplay != Content::AutoplayMode::Off) Engine::Log::SetVerbose(true);
  TheGame::OnGameLoading::RegisterStartupHooks();
  if (options.language) App::RegisterLanguageChoice(*options.language);
  Corvane::UI::MenuBase2::RegisterStartupHooks();
  Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
  // Without `--seed` the level scene gets 1, while `player.seed` stays unset.
  Content::RegisterLevelScene({.autoplay = options.autoplay, .seed = options.seed.value_or(1)});
  Content::RegisterIconScene();
  // The callback may hold `options` by reference, since `parsed` lives until `main` returns.
  return Engine::RunPlayer(player, [&options] {
    Engine::SceneManager::LoadScene(options.icon ? Content::kIconScene : Content::kLevelScene);
  });
}
