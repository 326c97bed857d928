#include "engine/backend/player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

/// Moves its object one world unit to the right every frame.
class Walker : public Engine::Component {
 public:
  void Update() override {
    GetTransform()->SetPosition(GetTransform()->Position() + Engine::Vector3{1, 0, 0});
  }
};

/// Asks the application to quit in its fourth frame.
class QuitAfter : public Engine::Component {
 public:
  void Update() override {
    if (++frames_ == 4) Engine::Application::Quit();
  }

 private:
  int frames_ = 0;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Counts the frames in which it is drawn.
class DrawCounter : public Engine::Renderer {
 public:
  static inline int draws = 0;
  void Draw(Engine::DrawContext& /*context*/) override { ++draws; }
};

/// A scene whose camera shows 9 units over the frame's height and a red block that walks
/// right from the left edge.
void BootWalkingBlock() {
  Engine::SceneManager::CreateScene("Walk");
  Engine::SceneObject* view = Engine::SceneObject::Create("Camera");
  view->SetTag("MainCamera");
  auto* camera = view->AddComponent<Engine::Camera>();
  camera->SetOrthographicSize(4.5f);
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Engine::Color::Black());
  auto* block = Engine::AssetDatabase::Create<Engine::Sprite>("Block");
  block->Tint = {1, 0, 0, 1};
  Engine::SceneObject* walker = Engine::SceneObject::Create("Walker");
  walker->GetTransform()->SetPosition({-8, 0, 0});
  walker->AddComponent<Engine::SpriteRenderer>()->SetSprite(block);
  walker->AddComponent<Walker>();
  walker->AddComponent<DrawCounter>();
}

/// The leftmost column of red in a PNG, or -1.
int FirstRedColumn(const fs::path& path, int& width, int& height) {
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) return -2;
  int found = -1;
  const int row = height / 2;
  for (int x = 0; x < width && found < 0; ++x) {
    const stbi_uc* p = pixels + (row * width + x) * 4;
    if (p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255) found = x;
  }
  stbi_image_free(pixels);
  return found;
}

/// Fixture for `RunPlayer` headless: a scratch folder for the pictures.
class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifter-player-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  fs::path folder;
};

TEST_F(Player, HeadlessRunsRenderTheFramesAndSaveScreenshots) {
  Engine::PlayerOptions options;
  options.headless = true;
  options.frames = 4;
  options.width = 160;
  options.height = 90;
  options.screenshotPath = (folder / "end" / "last.png").string();  // its folder is made
  options.shotsFolder = (folder / "shots").string();
  options.shotsEvery = 2;
  ASSERT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 0);

  EXPECT_FALSE(fs::exists(folder / "shots" / "frame-000001.png"));
  EXPECT_FALSE(fs::exists(folder / "shots" / "frame-000003.png"));
  int width = 0, height = 0;
  // The block starts at x = -8 and walks a unit (ten pixels) a frame, before the frame draws.
  EXPECT_EQ(FirstRedColumn(folder / "shots" / "frame-000002.png", width, height), 15);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 90);
  EXPECT_EQ(FirstRedColumn(folder / "shots" / "frame-000004.png", width, height), 35);
  EXPECT_EQ(FirstRedColumn(folder / "end" / "last.png", width, height), 35);
}

TEST_F(Player, HeadlessRunsDrawOnlyTheFramesTheySaveUnlessAskedForAll) {
  auto run = [this](bool renderAll, const char* shots) {
    Engine::PlayerOptions options;
    options.headless = true;
    options.frames = 7;
    options.width = 160;
    options.height = 90;
    options.screenshotPath = (folder / shots / "last.png").string();
    options.shotsFolder = (folder / shots).string();
    options.shotsEvery = 3;
    options.renderAll = renderAll;
    DrawCounter::draws = 0;
    EXPECT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 0);
    return DrawCounter::draws;
  };
  EXPECT_EQ(run(false, "looked-at"), 3);  // frames 3 and 6, and the last one for the screenshot
  EXPECT_EQ(run(true, "all"), 7);
  for (const char* name : {"frame-000003.png", "frame-000006.png", "last.png"}) {
    SCOPED_TRACE(name);
    const std::string drawn = ReadFile(folder / "looked-at" / name);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, ReadFile(folder / "all" / name));
  }
}

TEST_F(Player, ARunThatQuitsStillDrawsItsLastFrameForTheScreenshot) {
  Engine::PlayerOptions options;
  options.headless = true;
  options.width = 160;
  options.height = 90;
  options.screenshotPath = (folder / "last.png").string();
  DrawCounter::draws = 0;
  ASSERT_EQ(Engine::RunPlayer(options,
                              [] {
                                BootWalkingBlock();
                                Engine::SceneObject::Create("Quitter")->AddComponent<QuitAfter>();
                              }),
            0);
  EXPECT_EQ(DrawCounter::draws, 1);
  int width = 0, height = 0;
  // Quitting in the fourth frame: the block has walked four units.
  EXPECT_EQ(FirstRedColumn(folder / "last.png", width, height), 35);
}

TEST_F(Player, AScreenshotThatCannotBeWrittenFailsTheRun) {
  const fs::path blocker = folder / "file";
  { std::ofstream(blocker) << "not a folder"; }
  Engine::PlayerOptions options;
  options.headless = true;
  options.frames = 1;
  options.width = 32;
  options.height = 18;
  options.screenshotPath = (blocker / "shot.png").string();
  Engine::LogCapture log;
  EXPECT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 1);
  EXPECT_FALSE(log.Errors().empty());
}

TEST_F(Player, AScreenshotToAFullDiskFailsTheRunNamingTheFile) {
  Engine::PlayerOptions options;
  options.headless = true;
  options.frames = 2;
  options.width = 32;
  options.height = 18;
  options.screenshotPath = "/dev/full";
  Engine::LogCapture log;
  EXPECT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 1);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"/dev/full\""));
}

TEST_F(Player, AShotThatCannotBeWrittenFailsTheRun) {
  Engine::PlayerOptions options;
  options.headless = true;
  options.frames = 4;
  options.width = 32;
  options.height = 18;
  options.shotsFolder = (folder / "shots").string();
  options.shotsEvery = 2;
  // A folder where the second shot should go: that one file cannot be written.
  fs::create_directories(folder / "shots" / "frame-000002.png");
  Engine::LogCapture log;
  EXPECT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 1);
  EXPECT_TRUE(fs::is_regular_file(folder / "shots" / "frame-000004.png"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "frame-000002.png"));
}

TEST_F(Player, TheLastFrameIsAlwaysShot) {
  Engine::PlayerOptions options;
  options.headless = true;
  options.frames = 5;
  options.width = 160;
  options.height = 90;
  options.shotsFolder = (folder / "shots").string();
  options.shotsEvery = 60;  // a run shorter than one interval still leaves its last frame
  ASSERT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 0);
  int width = 0, height = 0;
  EXPECT_EQ(FirstRedColumn(folder / "shots" / "frame-000005.png", width, height), 45);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "shots"), fs::directory_iterator()), 1);
}

TEST_F(Player, AWindowWithoutADisplayFailsSayingSo) {
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  Engine::PlayerOptions options;
  options.frames = 3;
  Engine::LogCapture log;
  const int code = Engine::RunPlayer(options, BootWalkingBlock);
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);

  EXPECT_EQ(code, 1);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No display was found"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "--headless"));
}

}  // namespace
