#include "engine/core/application.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/backend/headless_runner.h"

using Engine::Application;
using Engine::SystemLanguage;

namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(ApplicationTest, LocaleNamesMapToLanguages) {
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"uk_UA.UTF-8", SystemLanguage::Ukrainian},
      {"ja_JP.UTF-8", SystemLanguage::Japanese},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_TW", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::Chinese},
      {"pt_BR.UTF-8@euro", SystemLanguage::Portuguese},
      {"be_BY", SystemLanguage::Belarusian},
      {"C", SystemLanguage::English},
      {"", SystemLanguage::English},
      {"xx_YY", SystemLanguage::Unknown},
  };
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(Engine::LanguageFromLocale(locale), language) << locale;
  }
}

TEST_F(ApplicationTest, DeviceIdentifierIsStableForOneInstallation) {
  const std::string first = Application::DeviceUniqueIdentifier();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(Application::DeviceUniqueIdentifier(), first);
  Application::SetPersistentDataPath(runner.DataFolder());  // as a new process would
  EXPECT_EQ(Application::DeviceUniqueIdentifier(), first);
  Application::SetPersistentDataPath(runner.DataFolder() / "other-install");
  EXPECT_NE(Application::DeviceUniqueIdentifier(), first);
}

TEST_F(ApplicationTest, PersistentFolderFollowsTheDataHome) {
  Application::ResetForTesting();
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string restore = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(Application::PersistentDataPath(), std::filesystem::path("/data/home/Corvane/Lifter"));
  if (saved) setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  Application::SetPersistentDataPath(runner.DataFolder());
}

TEST_F(ApplicationTest, UrlReachesTheHandlerAsOneArgumentWithoutAShell) {
  const auto folder = runner.DataFolder();
  const auto handler = folder / "handler.sh";
  const auto received = folder / "received.txt";
  const auto injected = folder / "injected";
  {
    std::ofstream script(handler);
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << received.string() << "'\n";
  }
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  Application::SetUrlHandler(handler.string());

  const std::string url = "https://example.org/?a=1&b=$(touch " + injected.string() + ");ls|`id`";
  EXPECT_TRUE(Application::OpenURL(url));
  std::ifstream in(received);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(injected));

  Application::SetUrlHandler((folder / "missing-handler").string());
  EXPECT_FALSE(Application::OpenURL("https://example.org"));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "did not start"));
}

TEST_F(ApplicationTest, PlatformAndVersion) {
  EXPECT_EQ(Application::Platform(), Engine::RuntimePlatform::LinuxPlayer);
  Application::SetPlatform(Engine::RuntimePlatform::Android);
  EXPECT_EQ(Engine::PlatformName(Application::Platform()), "Android");
  EXPECT_FALSE(Application::IsEditor());
  Application::SetPlatform(Engine::RuntimePlatform::WindowsEditor);
  EXPECT_TRUE(Application::IsEditor());
  Application::SetVersion("2.3.0+gabc");
  EXPECT_EQ(Application::Version(), "2.3.0+gabc");
}

}  // namespace

namespace {

class PauseListener : public Engine::Component {
 public:
  std::vector<bool> heard;
  void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

TEST_F(ApplicationTest, PauseReachesActiveEnabledComponentsOnly) {
  runner.CreateScene();
  auto* awake = Engine::SceneObject::Create("Awake")->AddComponent<PauseListener>();
  auto* disabled = Engine::SceneObject::Create("Disabled")->AddComponent<PauseListener>();
  disabled->SetEnabled(false);
  Engine::SceneObject* sleeping = Engine::SceneObject::Create("Sleeping");
  auto* inactive = sleeping->AddComponent<PauseListener>();
  sleeping->SetActive(false);
  Application::SendApplicationPause(true);
  Application::SendApplicationPause(false);
  EXPECT_EQ(awake->heard, (std::vector<bool>{true, false}));
  EXPECT_TRUE(disabled->heard.empty());
  EXPECT_TRUE(inactive->heard.empty());
}

}  // namespace
