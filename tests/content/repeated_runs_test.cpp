// Two engine runs one after the other in one program behave as two processes: the second run
// starts from nothing that the first one left, whatever the first one changed.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/on_game_loading.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/graphics/graphics.h"
#include "engine/serialization/save_writer.h"
#include "support/files.h"

namespace {

/// What a run leaves behind for the outside world to see.
struct RunRecord {
  std::vector<std::vector<uint32_t>> pictures;
  std::string progress;
  std::vector<std::string> log;
};

struct RunSetup {
  int width = 320;
  int height = 240;
  Content::AutoplayMode autoplay = Content::AutoplayMode::Win;
  uint32_t seed = 1;
  int frames = 1200;
};

/// Boots the game as `lifter` does, lets the bot play, and keeps every 100th picture, the
/// progress file and the log (with the run's private folder written as "<data>").
RunRecord Play(const RunSetup& setup) {
  RunRecord record;
  Engine::HeadlessRunner runner(
      {.seed = setup.seed, .render = true, .width = setup.width, .height = setup.height});
  Engine::Application::ClearStartupHooksForTesting();
  if (!Content::Load(Content::DefaultFolder())) {
    ADD_FAILURE() << "the game's content did not load";
    return record;
  }
  TheGame::OnGameLoading::RegisterStartupHooks();
  Corvane::UI::MenuBase2::RegisterStartupHooks();
  Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
  Engine::Application::RunStartupHooks();
  Content::RegisterLevelScene({.autoplay = setup.autoplay, .seed = setup.seed});
  Engine::SceneManager::LoadScene(Content::kLevelScene);
  for (int frame = 1; frame <= setup.frames; ++frame) {
    runner.Step();
    if (frame % 100 != 0) continue;
    const Engine::PixelTarget& picture = Engine::Graphics::LastFrame();
    const uint32_t* pixels = picture.Pixels();
    record.pictures.emplace_back(pixels, pixels + picture.Width() * picture.Height());
  }
  Engine::SaveWriter::Flush();  // saves are written off the main thread
  record.progress = test::ReadBytes(runner.DataFolder() / "perstData.txt");
  const std::string folder = runner.DataFolder().string();
  for (const Engine::LogEntry& entry : runner.Log().Entries()) {
    std::string line = entry.message;
    for (std::size_t at; (at = line.find(folder)) != std::string::npos;)
      line.replace(at, folder.size(), "<data>");
    record.log.push_back(line);
  }
  Engine::Application::ClearStartupHooksForTesting();
  return record;
}

TEST(HeadlessRunner, ASecondRunShowsSavesAndLogsWhatTheFirstDid) {
  const RunRecord first = Play({});
  ASSERT_EQ(first.pictures.size(), 12u);
  ASSERT_EQ(first.progress.find(R"("_currentLevel":0)"), std::string::npos)
      << "the bot wins a level within the run: " << first.progress;

  // A run that changes all it can: another screen, a loss, a paused clock at its end.
  Play({.width = 200,
        .height = 400,
        .autoplay = Content::AutoplayMode::Lose,
        .seed = 9,
        .frames = 700});
  {
    Engine::HeadlessRunner paused;
    Engine::Time::SetTimeScale(0);
    paused.CreateScene("Left behind")->CreateObject("Leftover");
    paused.Step(3);
  }

  const RunRecord again = Play({});
  ASSERT_EQ(again.pictures.size(), first.pictures.size());
  for (std::size_t i = 0; i < first.pictures.size(); ++i)
    EXPECT_TRUE(again.pictures[i] == first.pictures[i])
        << "picture " << (i + 1) * 100 << " differs";
  EXPECT_EQ(again.progress, first.progress);
  EXPECT_EQ(again.log, first.log);
}

}  // namespace
