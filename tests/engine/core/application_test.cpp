#include "engine/core/application.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/backend/headless_runner.h"

using Engine::SystemLanguage;

namespace {

class Application : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(Application, LocaleNamesMapToLanguages) {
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

TEST_F(Application, DeviceIdentifierIsStableForOneInstallation) {
  const std::string first = Engine::Application::DeviceUniqueIdentifier();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(Engine::Application::DeviceUniqueIdentifier(), first);
  Engine::Application::SetPersistentDataPath(runner.DataFolder());  // as a new process would
  EXPECT_EQ(Engine::Application::DeviceUniqueIdentifier(), first);
  Engine::Application::SetPersistentDataPath(runner.DataFolder() / "other-install");
  EXPECT_NE(Engine::Application::DeviceUniqueIdentifier(), first);
}

TEST_F(Application, PersistentFolderFollowsTheDataHome) {
  Engine::Application::ResetForTesting();
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string restore = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(Engine::Application::PersistentDataPath(),
            std::filesystem::path("/data/home/Corvane/Lifter"));
  if (saved) setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  Engine::Application::SetPersistentDataPath(runner.DataFolder());
}

TEST_F(Application, UrlReachesTheHandlerAsOneArgumentWithoutAShell) {
  const auto folder = runner.DataFolder();
  const auto handler = folder / "handler.sh";
  const auto received = folder / "received.txt";
  const auto injected = folder / "injected";
  {
    std::ofstream script(handler);
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << received.string() << "'\n";
  }
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  Engine::Application::SetUrlHandler(handler.string());

  const std::string url = "https://example.org/?a=1&b=$(touch " + injected.string() + ");ls|`id`";
  EXPECT_TRUE(Engine::Application::OpenURL(url));
  std::ifstream in(received);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(injected));

  Engine::Application::SetUrlHandler((folder / "missing-handler").string());
  EXPECT_FALSE(Engine::Application::OpenURL("https://example.org"));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "did not start"));
}

TEST_F(Application, PlatformAndVersion) {
  EXPECT_EQ(Engine::Application::Platform(), Engine::RuntimePlatform::LinuxPlayer);
  Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
  EXPECT_EQ(Engine::PlatformName(Engine::Application::Platform()), "Android");
  EXPECT_FALSE(Engine::Application::IsEditor());
  Engine::Application::SetPlatform(Engine::RuntimePlatform::WindowsEditor);
  EXPECT_TRUE(Engine::Application::IsEditor());
  Engine::Application::SetVersion("2.3.0+gabc");
  EXPECT_EQ(Engine::Application::Version(), "2.3.0+gabc");
}

}  // namespace

namespace {

class PauseListener : public Engine::Component {
 public:
  std::vector<bool> heard;
  void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

TEST_F(Application, PauseReachesActiveEnabledComponentsOnly) {
  runner.CreateScene();
  auto* awake = Engine::SceneObject::Create("Awake")->AddComponent<PauseListener>();
  auto* disabled = Engine::SceneObject::Create("Disabled")->AddComponent<PauseListener>();
  disabled->SetEnabled(false);
  Engine::SceneObject* sleeping = Engine::SceneObject::Create("Sleeping");
  auto* inactive = sleeping->AddComponent<PauseListener>();
  sleeping->SetActive(false);
  Engine::Application::SendApplicationPause(true);
  Engine::Application::SendApplicationPause(false);
  EXPECT_EQ(awake->heard, (std::vector<bool>{true, false}));
  EXPECT_TRUE(disabled->heard.empty());
  EXPECT_TRUE(inactive->heard.empty());
}

}  // namespace
