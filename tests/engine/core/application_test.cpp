/*
 * Exercises the static application services against a headless runner, which supplies a data
 * folder and captures the log. Much of what the tests set, such as the data path, the URL handler
 * and the platform, is static state that later calls read, so setup has to come before the call it
 * affects. The URL tests install a small shell script as the handler and judge the engine by the
 * file the script leaves behind, which is complete only after the handlers have been waited for.
 * The folder tests look at the files on disk in the same way.
 */
#include "engine/core/application.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/headless_runner.h"
#include "engine/core/text_file.h"

using Engine::SystemLanguage;

namespace {

class Application : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(Application, LocaleNamesMapToLanguages) {
  // The encoding and the modifier are ignored, and a hyphen separates as well as an underscore
  // does. Chinese needs the second part to choose a script, so plain "zh" stays general. "C" and
  // the empty locale fall back to English, while a well-formed but unlisted code gives Unknown.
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
  // The identifier belongs to the folder, not to the machine: a folder without a stored one gets a
  // new one.
  Engine::Application::SetPersistentDataPath(runner.DataFolder() / "other-install");
  EXPECT_NE(Engine::Application::DeviceUniqueIdentifier(), first);
}

TEST_F(Application, PersistentFolderFollowsTheDataHome) {
  Engine::Runtime::Shutdown();  // forget the runner's folder, as a new run would
  const char* saved = std::getenv("XDG_DATA_HOME");
  // The value is copied because setenv may invalidate the pointer getenv returned. Later the
  // pointer is only compared with null, to tell an unset variable from an empty one.
  const std::string restore = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  // The names come from the program; the engine has none of its own to put there.
  EXPECT_EQ(Engine::Application::PersistentDataPath(), std::filesystem::path("/data/home"));
  // Company and product become two nested folders under the data home. The path asked for before
  // the names were set must not have been kept, or the check below would still see /data/home.
  Engine::Application::SetProductNames("Studio", "Some Game");
  EXPECT_EQ(Engine::Application::CompanyName(), "Studio");
  EXPECT_EQ(Engine::Application::ProductName(), "Some Game");
  EXPECT_EQ(Engine::Application::PersistentDataPath(),
            std::filesystem::path("/data/home/Studio/Some Game"));
  if (saved)
    setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  // The shutdown at the top dropped the runner's folder, so it is put back for whatever runs after
  // this test.
  Engine::Application::SetPersistentDataPath(runner.DataFolder());
}

TEST_F(Application, UrlReachesTheHandlerAsOneArgumentWithoutAShell) {
  const auto folder = runner.DataFolder();
  const auto handler = folder / "handler.sh";
  const auto received = folder / "received.txt";
  const auto injected = folder / "injected";
  {
    // The inner scope closes the stream before the handler starts. That flushes the text, and
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream script(handler);
    // The script records its argument count, a bar and its first argument. A URL split into words
    // would change the count, and one expanded by a shell would change the text.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << received.string() << "'\n";
  }
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  Engine::Application::SetUrlHandler(handler.string());

  // The URL holds characters a shell acts on. If one parsed it, the touch command would create the
  // "injected" file, whose absence is checked below.
  const std::string url = "https://example.org/?a=1&b=$(touch " + injected.string() + ");ls|`id`";
  EXPECT_TRUE(Engine::Application::OpenURL(url));
  // OpenURL returns while the handler may still be running, so the file can be read only after
  // this wait.
  Engine::Application::WaitForUrlHandlers();
  std::ifstream in(received);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(injected));

  // A handler that cannot be started is known at once: the call itself returns false, besides
  // logging the error.
  Engine::Application::SetUrlHandler((folder / "missing-handler").string());
  EXPECT_FALSE(Engine::Application::OpenURL("https://example.org"));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "did not start"));
}

TEST_F(Application, PlatformAndVersion) {
  EXPECT_EQ(Engine::Application::Platform(), Engine::RuntimePlatform::LinuxPlayer);
  // IsEditor follows the platform that was set: false for Android, true for WindowsEditor.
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
  // Two separate ways to be left out are covered: here the component is disabled on an active
  // object, below the object itself is inactive.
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

namespace device_id_steps {
// The hook is a plain function with no place for state of its own, so the count lives here and the
// test resets it before use.
int renames = 0;
void Count(Engine::testing::WriteStep step) {
  if (step == Engine::testing::WriteStep::Rename) ++renames;
}
}  // namespace device_id_steps

TEST_F(Application, DeviceIdentifierIsWrittenCrashSafely) {
  device_id_steps::renames = 0;
  // The hook goes in before the identifier is first asked for, because that request is what writes
  // the file.
  Engine::testing::SetWriteStepHook(device_id_steps::Count);
  const std::string id = Engine::Application::DeviceUniqueIdentifier();
  Engine::testing::SetWriteStepHook(nullptr);

  EXPECT_EQ(device_id_steps::renames, 1);  // a temporary file renamed over the target
  std::ifstream in(runner.DataFolder() / "device-id");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, id);
}

TEST_F(Application, ClaimingTheDataFolderLocksItAndRemovesOnlyOurTemporaries) {
  const auto folder = runner.DataFolder() / "install";
  std::filesystem::create_directories(folder);
  // Only the first two names fit the pattern of a name, a dot, two numbers joined by a hyphen, and
  // .tmp. The others each miss part of it and must survive, since they may be the user's files.
  for (const char* name : {"perstData.txt.4242-0.tmp", "settings.txt.17-3.tmp", "perstData.txt",
                           "notes.tmp", "x.1-2.tmp.bak", ".1-2.tmp", "a.b-2.tmp"})
    std::ofstream(folder / name) << "left";
  Engine::Application::SetPersistentDataPath(folder);

  std::string error;
  ASSERT_TRUE(Engine::Application::ClaimPersistentDataFolder(error)) << error;

  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  // The lock file is new and stays in the folder after the claim.
  EXPECT_EQ(names, (std::set<std::string>{Engine::Application::kLockFileName, "perstData.txt",
                                          "notes.tmp", "x.1-2.tmp.bak", ".1-2.tmp", "a.b-2.tmp"}));
}

TEST_F(Application, TheWritersTemporaryNamesAreRecognised) {
  for (const char* ours : {"perstData.txt.4242-0.tmp", "a.1-99.tmp"})
    EXPECT_TRUE(Engine::IsWriterTemporary(ours)) << ours;
  // Near misses, such as an empty name, a missing first or second number, a missing dot, a letter
  // for a number, or text after the ending.
  for (const char* other : {"notes.tmp", ".1-2.tmp", "a.1-.tmp", "a.-2.tmp", "a1-2.tmp",
                            "a.1-2.tmpx", "a.b-2.tmp", "perstData.txt"})
    EXPECT_FALSE(Engine::IsWriterTemporary(other)) << other;
}

TEST_F(Application, OnlyWebAndMailAddressesAreOpened) {
  const auto folder = runner.DataFolder();
  const auto handler = folder / "handler.sh";
  const auto received = folder / "received.txt";
  {
    std::ofstream script(handler);
    // The script appends, so one file collects every address that got through. A refused address
    // that still reached the handler would show up as an extra line.
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << received.string() << "'\n";
  }
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  Engine::Application::SetUrlHandler(handler.string());

  // The first two would look like options to a handler, and the last two have no scheme followed
  // by a colon.
  for (const char* url : {"-x", "--help", "file:///etc/passwd", "javascript:alert(1)",
                          "/usr/bin/id", "ftp://example.org", "https", "example.org"}) {
    // Without clearing, the error from the previous address would satisfy the check for this one.
    runner.Log().Clear();
    EXPECT_FALSE(Engine::Application::OpenURL(url)) << url;
    EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "only http, https and mailto"))
        << url;
  }
  // The upper-case scheme is accepted and must arrive with its spelling unchanged.
  for (const char* url : {"https://example.org/a", "HTTP://example.org", "mailto:a@example.org"}) {
    EXPECT_TRUE(Engine::Application::OpenURL(url)) << url;
    Engine::Application::WaitForUrlHandlers();  // one at a time, so the lines keep their order
  }

  std::ifstream in(received);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"https://example.org/a", "HTTP://example.org",
                                             "mailto:a@example.org"}));
}

TEST_F(Application, OpeningAUrlDoesNotWaitForTheHandler) {
  const auto folder = runner.DataFolder();
  const auto gate = folder / "gate";
  const auto done = folder / "done";
  // Opening a named pipe for reading blocks until someone opens it for writing, so the test
  // decides when the handler may finish.
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  const auto handler = folder / "handler.sh";
  {
    // Blocks until the test opens the gate; gives up after a while so a failure cannot hang.
    std::ofstream script(handler);
    // The nonzero exit status at the end gives the engine a failure to report.
    script << "#!/bin/sh\ntimeout 30 cat '" << gate.string() << "' > /dev/null\n"
           << "echo done > '" << done.string() << "'\nexit 3\n";
  }
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  Engine::Application::SetUrlHandler(handler.string());

  EXPECT_TRUE(Engine::Application::OpenURL("https://example.org"));
  // Frames must go on while the handler is still blocked; "done" cannot exist until the gate is
  // written to.
  runner.Step(3);

  EXPECT_FALSE(std::filesystem::exists(done));
  { std::ofstream(gate) << "go"; }
  // The handler's exit status is known only now, so its failure appears in the log rather than in
  // the result of OpenURL.
  Engine::Application::WaitForUrlHandlers();
  EXPECT_TRUE(std::filesystem::exists(done));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "the handler ended with a failure"));
}

}  // namespace
