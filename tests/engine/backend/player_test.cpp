/*
 * Runs small games through `RunPlayer` and judges them from outside: by the return code, the PNG
 * files left on disk, the captured log and two static tallies, `DrawCounter::draws` and
 * `Witness::trace`. Each test fills a `PlayerOptions`, hands over a boot function that builds the
 * scene, and looks at the results once the run has returned. The tallies outlive a run, so a test
 * that reads one resets it first. The later tests record a run to a text file, or write such a
 * file by hand, and check that a replay lets the game hear the same things.
 */
#include "engine/backend/player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/input/input.h"
#include "engine/input/input_events.h"
#include "support/scratch_folder.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

/// Moves its object one world unit to the right every frame.
class Walker : public Engine::Component {
 public:
  void Update() override {
    // The step ignores the frame's delta, so the block's place depends on the frame number alone
    // and the expected pixel columns hold for any delta.
    GetTransform()->SetPosition(GetTransform()->Position() + Engine::Vector3{1, 0, 0});
  }
};

/// Asks the application to quit in its fourth frame.
class QuitAfter : public Engine::Component {
 public:
  void Update() override {
    // Tests for equality, so the request is made once, even if more frames were to follow.
    if (++frames_ == 4) Engine::Application::Quit();
  }

 private:
  int frames_ = 0;
};

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened gives an empty string, not an error, so callers check for
  // emptiness before they compare two files. Binary mode keeps the PNG bytes as they are.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Counts the frames in which it is drawn.
class DrawCounter : public Engine::Renderer {
 public:
  // Static so that a test can read it without reaching into the run's scene. It adds up over runs
  // until a test sets it back to 0.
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
  // The size is half the height of the view: 4.5 gives 9 units, which on a 90-pixel-high frame is
  // 10 pixels per unit, and 16 units across 160 pixels.
  camera->SetOrthographicSize(4.5f);
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Engine::Color::Black());
  auto* block = Engine::AssetDatabase::Create<Engine::Sprite>("Block");
  block->Tint = {1, 0, 0, 1};
  Engine::SceneObject* walker = Engine::SceneObject::Create("Walker");
  // The view spans x from -8 to 8, so the block's centre starts on the left edge. The block is one
  // unit wide, so its left side shows at column (x - 0.5 + 8) * 10 once that is positive.
  walker->GetTransform()->SetPosition({-8, 0, 0});
  walker->AddComponent<Engine::SpriteRenderer>()->SetSprite(block);
  walker->AddComponent<Walker>();
  walker->AddComponent<DrawCounter>();
}

/// The leftmost column of red in a PNG, or -1.
int FirstRedColumn(const fs::path& path, int& width, int& height) {
  int channels = 0;
  // Asking for 4 channels makes every pixel four bytes whatever the file holds, which the index
  // below counts on; `channels` only receives the file's own number. A picture that cannot be
  // loaded gives -2, to tell it from one without red.
  stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) return -2;
  int found = -1;
  // Only the middle row is searched. The block stays at y = 0, so that row crosses it.
  const int row = height / 2;
  for (int x = 0; x < width && found < 0; ++x) {
    const stbi_uc* p = pixels + (row * width + x) * 4;
    // The match is exact: a blended or half-transparent red does not count, so the column is that
    // of the first fully covered pixel.
    if (p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255) found = x;
  }
  stbi_image_free(pixels);
  return found;
}

/// Fixture for `RunPlayer` headless: a scratch folder for the pictures.
class Player : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs without its
  // folder.
  void SetUp() override { ASSERT_TRUE(scratch.Made()); }

  test::ScratchFolder scratch{"lifter-player"};
  // Has to stay below `scratch`: members are initialised in the order they are declared, and this
  // one refers to the path held there.
  const fs::path& folder = scratch.Path();
};

TEST_F(Player, HeadlessRunsRenderTheFramesAndSaveScreenshots) {
  Engine::PlayerOptions options;
  options.headless = true;
  options.frames = 4;
  options.width = 160;
  options.height = 90;
  options.screenshotPath = (folder / "end" / "last.png").string();  // its folder is made
  options.shotsFolder = (folder / "shots").string();
  // With 4 frames this picks frames 2 and 4, so 1 and 3 must leave no file.
  options.shotsEvery = 2;
  ASSERT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 0);

  EXPECT_FALSE(fs::exists(folder / "shots" / "frame-000001.png"));
  EXPECT_FALSE(fs::exists(folder / "shots" / "frame-000003.png"));
  int width = 0, height = 0;
  // The block starts at x = -8 and walks a unit (ten pixels) a frame, before the frame draws.
  EXPECT_EQ(FirstRedColumn(folder / "shots" / "frame-000002.png", width, height), 15);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 90);
  // After four steps the centre is at -4 and the left side at -4.5, which is (-4.5 + 8) * 10 = 35.
  EXPECT_EQ(FirstRedColumn(folder / "shots" / "frame-000004.png", width, height), 35);
  EXPECT_EQ(FirstRedColumn(folder / "end" / "last.png", width, height), 35);
}

// Runs the same game twice, once drawing only what is saved and once drawing everything, and
// compares the saved files byte for byte: leaving out draws must not change the pictures that are
// kept.
TEST_F(Player, HeadlessRunsDrawOnlyTheFramesTheySaveUnlessAskedForAll) {
  // `shots` names a subfolder for each run, so the second run does not overwrite the files of the
  // first.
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
    // The lambda returns a number, so the fatal `ASSERT_EQ`, which returns nothing, would not
    // compile here.
    EXPECT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 0);
    return DrawCounter::draws;
  };
  EXPECT_EQ(run(false, "looked-at"), 3);  // frames 3 and 6, and the last one for the screenshot
  EXPECT_EQ(run(true, "all"), 7);
  for (const char* name : {"frame-000003.png", "frame-000006.png", "last.png"}) {
    SCOPED_TRACE(name);
    const std::string drawn = ReadFile(folder / "looked-at" / name);
    // Without this check, two missing files would both read as empty and pass as equal.
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, ReadFile(folder / "all" / name));
  }
}

// No frame count is given, so `QuitAfter` is what ends the run. That the fourth frame is the last
// comes out only during its update, and the picture must still be made.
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
  // No shots are asked for, so frames 1 to 3 go undrawn and only the quitting frame counts.
  EXPECT_EQ(DrawCounter::draws, 1);
  int width = 0, height = 0;
  // Quitting in the fourth frame: the block has walked four units.
  EXPECT_EQ(FirstRedColumn(folder / "last.png", width, height), 35);
}

// Each case spoils one output path, then expects return code 1 and an error in the log that names
// the path.
TEST_F(Player, APictureThatCannotBeWrittenFailsTheRunNamingTheFile) {
  struct Case {
    const char* name;
    /// Sets the run's pictures up where one of them cannot be written; returns that one's name.
    std::function<std::string(const fs::path&, Engine::PlayerOptions&)> block;
    /// A picture of the run that could be written and still was, or nothing.
    const char* written = nullptr;
  };
  const Case cases[] = {
      {"a screenshot below a file",
       [](const fs::path& folder, Engine::PlayerOptions& options) {
         // The temporary stream closes at the end of this statement, so the file is in place
         // before the run tries to make a folder of the same name.
         std::ofstream(folder / "file") << "not a folder";
         options.screenshotPath = (folder / "file" / "shot.png").string();
         return (folder / "file").string();  // the folder it cannot make
       }},
      {"a screenshot to a full disk",
       [](const fs::path&, Engine::PlayerOptions& options) {
         // On Linux this device can be opened, but writing to it fails as if the disk were full,
         // so the error turns up at the write and not at the open.
         options.screenshotPath = "/dev/full";
         return std::string("\"/dev/full\"");
       }},
      {"one of the shots",
       [](const fs::path& folder, Engine::PlayerOptions& options) {
         options.shotsFolder = (folder / "shots").string();
         // Over four frames this asks for shots 2 and 4. The first fails, and the fourth frame's
         // file shows that the run went on regardless.
         options.shotsEvery = 2;
         // A folder where the second shot should go: that one file cannot be written.
         fs::create_directories(folder / "shots" / "frame-000002.png");
         return std::string("frame-000002.png");
       },
       "shots/frame-000004.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that what one case blocks cannot get in the way of the next.
    test::ScratchFolder own("lifter-player-case");
    Engine::PlayerOptions options;
    options.headless = true;
    options.frames = 4;
    options.width = 32;
    options.height = 18;
    // Has to come before the run, since it fills in `options` and puts the obstacle in place.
    const std::string named = c.block(own.Path(), options);
    Engine::LogCapture log;
    EXPECT_EQ(Engine::RunPlayer(options, BootWalkingBlock), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, named)) << named;
    // Only the case with several pictures has one that can still succeed; the others leave this
    // null.
    if (c.written != nullptr) {
      EXPECT_TRUE(fs::is_regular_file(own.Path() / c.written));
    }
  }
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
  // Five steps put the centre at -3 and the left side at -3.5, which is column 45.
  EXPECT_EQ(FirstRedColumn(folder / "shots" / "frame-000005.png", width, height), 45);
  // A default-made iterator marks the end of a folder, so the distance is the number of entries:
  // the last frame's picture and nothing else.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "shots"), fs::directory_iterator()), 1);
}

TEST_F(Player, AWindowWithoutADisplayFailsSayingSo) {
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    // The value is copied into a string before `unsetenv`, because the pointer from `getenv` may
    // not stay valid once the environment changes.
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  Engine::PlayerOptions options;
  options.frames = 3;
  Engine::LogCapture log;
  const int code = Engine::RunPlayer(options, BootWalkingBlock);
  // Put back before the checks, so that later tests in this process find the environment as it
  // was. Variables that were not set stay unset.
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);

  EXPECT_EQ(code, 1);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No display was found"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "--headless"));
}

// ---------------------------------------------------------------- recording and replay

using Engine::KeyCode;

/// Writes down what the game hears each frame: the clock, the devices, the screen and a
/// random draw; and when it goes to the background and back.
class Witness : public Engine::Component {
 public:
  // Shared by all runs in the process, so it is cleared before each run that is examined.
  static inline std::vector<std::string> trace;

  void Update() override {
    using Engine::Input;
    // The stream prints floats with six significant digits, so two traces are equal when their
    // values agree that far. The random draw also ties each line to the seed and to the number of
    // draws before it.
    std::ostringstream line;
    line << Engine::Time::FrameCount() << " dt " << Engine::Time::UnscaledDelta() << " space "
         << Input::GetKey(KeyCode::Space) << " return " << Input::GetKey(KeyCode::Return)
         << " mouse " << Input::MousePosition().x << "," << Input::MousePosition().y << " touches "
         << Input::TouchCount() << " pads " << Input::GetJoystickNames().size() << " axis "
         << Input::GetJoystickAxis(0, 0) << " text '" << Input::InputString() << "' screen "
         << Engine::Screen::Width() << "x" << Engine::Screen::Height()
         << (Engine::Screen::FullScreen() ? " full" : "") << " random " << Engine::Random::Value();
    // These describe the display and not the frame, so they are noted once, on the first line.
    if (Engine::Time::FrameCount() == 1)
      line << " dpi " << Engine::Screen::Dpi() << " display " << Engine::Screen::DisplayWidth()
           << "x" << Engine::Screen::DisplayHeight() << " modes "
           << Engine::Screen::Resolutions().size();
    trace.push_back(line.str());
  }
  // Adds an entry of its own, so a trace with a pause and a resume is two longer than its number
  // of frames.
  void OnApplicationPause(bool paused) override { trace.push_back(paused ? "pause" : "resume"); }
};

/// Plays a fixed script on the devices, as a player would.
class Fingers : public Engine::Component {
 public:
  void Update() override {
    using Engine::InputEvents;
    // Input fed during one frame's update is seen in the next: the space key pressed in frame 1
    // shows in the line of frame 2, which is `recorded[1]`.
    switch (Engine::Time::FrameCount()) {
      case 1:
        InputEvents::KeyDown(KeyCode::Space);
        InputEvents::MouseMove({10, 20});
        break;
      case 2:
        InputEvents::ControllerConnected(3, "Pad");
        // The device's id is 3, yet `Witness` reads the axis as joystick 0, because joysticks are
        // numbered by their place in the list.
        InputEvents::ControllerAxis(3, 0, -0.75f);
        InputEvents::TextInput("hi");
        break;
      case 4:
        InputEvents::KeyUp(KeyCode::Space);
        InputEvents::TouchBegan(0, {5, 6});
        break;
      case 5:
        InputEvents::TouchEnded(0, {7, 8});
        InputEvents::ControllerDisconnected(3);
        break;
      default:
        break;
    }
  }
};

/// Holds return down from the first frame: a device the replay must not hear.
class Intruder : public Engine::Component {
 public:
  void Update() override {
    Engine::InputEvents::KeyDown(KeyCode::Return);
    Engine::InputEvents::TextInput("x");
  }
};

void BootWitness() {
  BootWalkingBlock();
  Engine::SceneObject::Create("Witness")->AddComponent<Witness>();
}

bool Has(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

TEST_F(Player, AReplayedRunHearsWhatTheRecordedRunHeardAndDrawsItsLastPicture) {
  Engine::PlayerOptions record;
  record.headless = true;
  record.frames = 8;
  record.width = 160;
  record.height = 90;
  record.headlessDelta = 1.0f / 30;
  record.seed = 77;
  record.recordPath = (folder / "r.txt").string();
  record.screenshotPath = (folder / "recorded.png").string();
  Witness::trace.clear();
  ASSERT_EQ(Engine::RunPlayer(record,
                              [] {
                                BootWitness();
                                Engine::SceneObject::Create("Fingers")->AddComponent<Fingers>();
                              }),
            0);
  // A copy, because the trace is cleared and filled again by the replay.
  const std::vector<std::string> recorded = Witness::trace;
  ASSERT_EQ(recorded.size(), 8u);
  // What the script did reached the game, a frame after it was fed.
  EXPECT_TRUE(Has(recorded[1], "space 1 return 0 mouse 10,20 touches 0 pads 0")) << recorded[1];
  EXPECT_TRUE(Has(recorded[2], "pads 1 axis -0.75 text 'hi'")) << recorded[2];
  EXPECT_TRUE(Has(recorded[4], "space 0 return 0 mouse 10,20 touches 1")) << recorded[4];

  // Another delta, no seed, no size: the recording's own must win. And a device presses
  // return all along, which the replay must not hear.
  Engine::PlayerOptions replay;
  // Neither `Fingers` nor the recorded settings are given to this run, so whatever matches the
  // first trace must have come from the recording.
  replay.headless = true;
  replay.replayPath = record.recordPath;
  replay.screenshotPath = (folder / "replayed.png").string();
  Witness::trace.clear();
  Engine::LogCapture log;
  ASSERT_EQ(Engine::RunPlayer(replay,
                              [] {
                                BootWitness();
                                Engine::SceneObject::Create("Intruder")->AddComponent<Intruder>();
                              }),
            0);
  // Every line of the first trace says "return 0", so this also fails if one key press of
  // `Intruder` gets through.
  EXPECT_EQ(Witness::trace, recorded);
  const std::string picture = ReadFile(folder / "recorded.png");
  EXPECT_FALSE(picture.empty());
  EXPECT_EQ(ReadFile(folder / "replayed.png"), picture);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "The replay has played all 8 of its frames"));
}

/// A window's recording, written by hand: the display, then a pause, a resize to full screen
/// with a key press, and a close.
const char* const kWindowedRecording =
    "lifter-input 1\n"
    "seed 5\n"
    "size 160 90\n"
    "windowed 1\n"
    "full-screen 0\n"
    "display 1920 1080\n"
    "dpi 144\n"
    "modes 1920x1080 160x90\n"
    "frame 1 0.5\n"
    "frame 2 0.25\n"
    "pause 1\n"
    "frame 3 0.125\n"
    "pause 0\n"
    "size 320 180\n"
    "full-screen 1\n"
    "key-down 32\n"
    "frame 4 0.25\n"
    "quit\n"
    "frame 5 0.25\n"
    "end 5\n";

TEST_F(Player, AReplayTakesTheRecordedWindowsEventsBeforeTheirFrames) {
  { std::ofstream(folder / "r.txt") << kWindowedRecording; }
  Engine::PlayerOptions replay;
  replay.headless = true;
  replay.replayPath = (folder / "r.txt").string();
  Witness::trace.clear();
  ASSERT_EQ(Engine::RunPlayer(replay, BootWitness), 0);
  const std::vector<std::string>& t = Witness::trace;
  // Four frames and the pause and resume make six entries. The lines after a "frame" line belong
  // to that frame, so "quit" lets frame 4 finish and frame 5 is not run.
  ASSERT_EQ(t.size(), 6u) << "the close ends the run after frame 4";
  EXPECT_TRUE(Has(t[0], "1 dt 0.5 space 0")) << t[0];
  // " full" would stand between the size and "random", so this match also shows that the run does
  // not start in full screen.
  EXPECT_TRUE(Has(t[0], "screen 160x90 random")) << t[0];
  EXPECT_TRUE(Has(t[0], "dpi 144 display 1920x1080 modes 2")) << t[0];
  EXPECT_EQ(t[1], "pause") << "before frame 2";
  EXPECT_TRUE(Has(t[2], "2 dt 0.25 space 0")) << t[2];
  EXPECT_EQ(t[3], "resume") << "before frame 3";
  // The "key-down 32" line follows "frame 3", so the space key is already down in that frame's
  // update, together with the new size.
  EXPECT_TRUE(Has(t[4], "3 dt 0.125 space 1")) << t[4];
  EXPECT_TRUE(Has(t[4], "screen 320x180 full")) << t[4];
  EXPECT_TRUE(Has(t[5], "4 dt 0.25")) << t[5];
}

TEST_F(Player, AReplayEndsAfterItsLastFrameOrEarlierWhenAskedTo) {
  std::string text = kWindowedRecording;
  // Taking the close out lets the recording run on to its fifth frame.
  text.replace(text.find("quit\n"), 5, "");
  { std::ofstream(folder / "r.txt") << text; }
  Engine::PlayerOptions replay;
  replay.headless = true;
  // More than the recording holds, so the recording's own end is what stops the run.
  replay.frames = 1000;
  replay.replayPath = (folder / "r.txt").string();
  Witness::trace.clear();
  {
    Engine::LogCapture log;
    ASSERT_EQ(Engine::RunPlayer(replay, BootWitness), 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "The replay has played all 5 of its frames"));
  }
  EXPECT_EQ(Witness::trace.size(), 7u);  // five frames and the pause and resume

  // Now the limit is the smaller number and ends the run first. The pause belongs to frame 2, so
  // it is still heard.
  replay.frames = 2;
  Witness::trace.clear();
  ASSERT_EQ(Engine::RunPlayer(replay, BootWitness), 0);
  ASSERT_EQ(Witness::trace.size(), 3u);  // frame 1, the pause, frame 2
  EXPECT_TRUE(Has(Witness::trace[2], "2 dt 0.25")) << Witness::trace[2];
}

// Both faults must be found before the boot function is called, with a single error that names the
// file.
TEST_F(Player, ARecordingThatCannotBeReadOrWrittenFailsBeforeTheGameStarts) {
  { std::ofstream(folder / "bad.txt") << "lifter-input 1\nseed 1\nsize 10 10\nframe 1 x\n"; }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"replay", (folder / "bad.txt").string()},
      {"record", (folder / "missing" / "r.txt").string()},
  };
  for (const auto& [which, path] : cases) {
    SCOPED_TRACE(which);
    Engine::PlayerOptions options;
    options.headless = true;
    options.frames = 3;
    (which == "replay" ? options.replayPath : options.recordPath) = path;
    bool booted = false;
    Engine::LogCapture log;
    EXPECT_EQ(Engine::RunPlayer(options, [&booted] { booted = true; }), 1);
    EXPECT_FALSE(booted);
    // Fatal on a mismatch, because the next line reads the first error.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(Has(log.Errors()[0], path)) << log.Errors()[0];
  }
}

}  // namespace
