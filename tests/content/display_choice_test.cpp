/*
 * Checks the remembered window size and full-screen choice: a save and load round trip, unusable
 * files, the platforms that offer a resizable window, and the toggle that switches full screen.
 * The fixture's runner supplies the data folder that the choice is kept in, and its log shows what
 * loading reported. The first test relies on that folder holding no choice yet.
 */
#include "content/display_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/text_file.h"
#include "engine/graphics/screen.h"

namespace {

class DisplayChoice : public ::testing::Test {
 protected:
  // Writes the raw text past SaveDisplayChoice, so a test can plant a file that saving would not
  // produce. The ASSERT leaves only this helper; the calling test goes on.
  void Write(const std::string& text) {
    std::string error;
    ASSERT_TRUE(Engine::WriteAllText(runner.DataFolder() / Content::kDisplayFileName, text, error));
  }
  Engine::HeadlessRunner runner;
};

TEST_F(DisplayChoice, IsKeptBesideTheSettingsAcrossLaunches) {
  EXPECT_FALSE(Content::LoadDisplayChoice());
  Content::SaveDisplayChoice({1600, 900, true});
  const auto loaded = Content::LoadDisplayChoice();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, (Content::DisplayChoice{1600, 900, true}));
  // Covers the first load as well: having no file yet is a normal start, not an error.
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(DisplayChoice, AnUnusableFileIsReportedAndIgnored) {
  // In turn: text that does not parse, a zero width, a missing fullScreen, a width beyond the
  // accepted range, and an array where an object belongs.
  for (const char* text : {"not json", R"({"width": 0, "height": 720, "fullScreen": false})",
                           R"({"width": 800, "height": 600})",
                           R"({"width": 99999, "height": 600, "fullScreen": true})", "[]"}) {
    Write(text);
    // Cleared for each text, so the count of one below belongs to this load alone.
    runner.Log().Clear();
    EXPECT_FALSE(Content::LoadDisplayChoice()) << text;
    EXPECT_EQ(runner.Log().Errors().size(), 1u) << text;
  }
}

TEST_F(DisplayChoice, OnlyDesktopsHaveAWindowToSize) {
  using Engine::RuntimePlatform;
  // The platform is shared by the whole process, so it is put back at the end. The checks between
  // are EXPECTs, which let the test run on to that line after a failure.
  const RuntimePlatform was = Engine::Application::Platform();
  for (RuntimePlatform phone : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    Engine::Application::SetPlatform(phone);
    EXPECT_FALSE(Content::HasResizableWindow());
  }
  Engine::Application::SetPlatform(RuntimePlatform::LinuxPlayer);
  EXPECT_TRUE(Content::HasResizableWindow());
  Engine::Application::SetPlatform(was);
}

TEST_F(DisplayChoice, TheFullScreenToggleKeepsTheSize) {
  runner.CreateScene();
  Engine::SceneObject* holder = Engine::SceneObject::Create("Full");
  // Inactive while it is put together, so both components are in place when the object becomes
  // active.
  holder->SetActive(false);
  auto* toggle = holder->AddComponent<Engine::Toggle>();
  holder->AddComponent<Content::FullScreenToggle>();
  holder->SetActive(true);
  EXPECT_FALSE(toggle->IsOn());
  toggle->SetIsOn(true);
  EXPECT_TRUE(Engine::Screen::FullScreen());
  EXPECT_EQ(Engine::Screen::Width(), 1280);
}

}  // namespace
