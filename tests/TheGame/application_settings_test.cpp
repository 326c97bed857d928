/*
 * Checks the game's settings asset: its values and change events, the exact text it saves, how it
 * loads, and how the single instance is found. Setters change memory and raise events, SaveToFile
 * writes the file, and LoadFromFile or a first getter call reads it back without change events.
 * The main fixture owns one settings asset and works on the real file at its path, while a second
 * fixture starts with no asset so that the uniqueness rule can be tested.
 */
#include "TheGame/application_settings.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/files.h"

#include "Corvane/exceptions.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/exceptions.h"
#include "engine/core/text_file.h"
#include "engine/serialization/json_serializer.h"
#include "engine/serialization/save_writer.h"

namespace {

namespace fs = std::filesystem;
using Corvane::ApplicationSettingsBase;
using Languages = Corvane::Localization::Languages;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using test::kBom;

// The order matters, since the tests compare it with the order in the file. The game's own field
// comes after all the others.
const std::vector<std::string> kFileKeys = {
    "_appID",        "_currentInputType", "_mouseSensitivity", "_controllerSensitivity",
    "_masterVolume", "_musicVolume",      "_sfxVolume",        "_voiceVolume",
    "_showFps",      "_animMenus",        "_postProcessing",   "_language",
    "_demoProperty"};

class ApplicationSettings : public ::testing::Test {
 protected:
  // Runs even when a test stops early at a failed ASSERT, so an injected write fault cannot leak
  // into the next test.
  void TearDown() override { Engine::testing::ClearWriteFaults(); }

  [[nodiscard]] fs::path Path() const { return settings->FileFullPath(); }

  void WriteFile(std::string_view bytes) const { ASSERT_TRUE(test::WriteBytes(Path(), bytes)); }

  // Nothing is stripped: the byte order mark stays in the result, and expected texts have to start
  // with kBom.
  [[nodiscard]] static std::string RawBytes(const fs::path& path) { return test::ReadBytes(path); }

  /// The keys of the saved file, in file order.
  [[nodiscard]] std::vector<std::string> SavedKeys() const { return test::JsonKeysOf(Path()); }

  // Builds the id as device identifier, colon, platform name, for example "<device>:LinuxPlayer".
  [[nodiscard]] static std::string ExpectedAppID() {
    return Engine::Application::DeviceUniqueIdentifier() + ":" +
           std::string(Engine::PlatformName(Engine::Application::Platform()));
  }

  // Members are built in declaration order, so the runner has to stay above the settings: the
  // asset is created with the engine already up and the runner is destroyed last.
  Engine::HeadlessRunner runner;
  TheGame::ApplicationSettings* settings =
      Engine::AssetDatabase::Create<TheGame::ApplicationSettings>("Settings");
};

// The plain use: the game reaches its settings through TheGame::ApplicationSettings::Instance().
TEST_F(ApplicationSettings, InstanceIsTheGameSettingsAsset) {
  EXPECT_EQ(TheGame::ApplicationSettings::Instance(), settings);
  EXPECT_EQ(ApplicationSettingsBase::Instance(), settings);
  // A getter may trigger a load, but there is no file yet, so the defaults stand and the asset
  // does not count as loaded.
  EXPECT_EQ(settings->DemoProperty(), 0.0f);
  EXPECT_EQ(settings->MasterVolume(), 0.55f);
  EXPECT_FALSE(settings->IsLoaded());
}

TEST_F(ApplicationSettings, DemoPropertyAcceptsAnyValueAndAnnouncesIt) {
  std::vector<std::pair<float, float>> calls;
  settings->OnDemoPropertyChange.AddListener([&](float o, float n) { calls.emplace_back(o, n); });
  settings->SetDemoProperty(-5.0f);
  // Setting the same value again raises nothing, so three calls give two events, each with the old
  // value and then the new one. The negative value shows that this property has no lower limit at
  // zero.
  settings->SetDemoProperty(-5.0f);
  settings->SetDemoProperty(12.5f);
  EXPECT_EQ(settings->DemoProperty(), 12.5f);
  EXPECT_THAT(calls, ElementsAre(std::pair(0.0f, -5.0f), std::pair(-5.0f, 12.5f)));
}

TEST_F(ApplicationSettings, DemoPropertyGetterLoads) {
  WriteFile(R"({"_demoProperty":7.25})");
  int changes = 0;
  settings->OnDemoPropertyChange.AddListener([&](float, float) { ++changes; });
  // Reading the property is enough to load the file. The listener stays silent because loading is
  // not a change made through the setter.
  EXPECT_EQ(settings->DemoProperty(), 7.25f);
  EXPECT_TRUE(settings->IsLoaded());
  EXPECT_EQ(changes, 0);
}

TEST_F(ApplicationSettings, CompactFileText) {
  settings->SetDemoProperty(0.55f);
  settings->SetLanguage(Languages::FR);
  settings->SetMouseSensitivity(2.0f);
  settings->SaveToFile(true);
  // Pins the number formats as well as the keys: the language enum is written as its number, so FR
  // is 6, whole floats keep a decimal as in 2.0, and 0.55f is written in its short form.
  const std::string expected =
      std::string(kBom) + R"({"_appID":")" + ExpectedAppID() +
      R"(","_currentInputType":0,"_mouseSensitivity":2.0,"_controllerSensitivity":1.0,)"
      R"("_masterVolume":0.55,"_musicVolume":0.55,"_sfxVolume":0.55,"_voiceVolume":0.55,)"
      R"("_showFps":true,"_animMenus":true,"_postProcessing":true,"_language":6,)"
      R"("_demoProperty":0.55})";
  EXPECT_EQ(RawBytes(Path()), expected);
  // Fixes the platform part as literal text, since ExpectedAppID alone would follow any change of
  // the platform name.
  EXPECT_EQ(ExpectedAppID(), Engine::Application::DeviceUniqueIdentifier() + ":LinuxPlayer");
}

TEST_F(ApplicationSettings, CompactAndIndentedHoldTheThirteenKeysInOrder) {
  settings->SaveToFile(true);
  const std::string compact = RawBytes(Path());
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  // The search covers values as well as layout, so the device identifier must not contain a space
  // either.
  EXPECT_EQ(compact.find(' '), std::string::npos);
  EXPECT_THAT(SavedKeys(), ElementsAreArray(kFileKeys));

  settings->SaveToFile(false);
  const std::string indented = RawBytes(Path());
  EXPECT_TRUE(indented.starts_with(std::string(kBom) + "{\n    \"_appID\": \""));
  EXPECT_THAT(indented, HasSubstr("\n    \"_demoProperty\": 0.0\n}"));
  EXPECT_THAT(SavedKeys(), ElementsAreArray(kFileKeys));
}

TEST_F(ApplicationSettings, LoadingOverwritesTheGameFieldWithoutEvents) {
  // The file holds only two known keys and one unknown key, which is ignored. Language 2 reads
  // back as RU.
  WriteFile(R"({"_demoProperty":-1.5,"_language":2,"_extra":true})");
  int changes = 0, loaded = 0;
  settings->OnDemoPropertyChange.AddListener([&](float, float) { ++changes; });
  settings->OnLanguageChange.AddListener([&](Languages, Languages) { ++changes; });
  settings->OnLoaded.AddListener([&] { ++loaded; });
  EXPECT_TRUE(settings->LoadFromFile());
  EXPECT_EQ(settings->DemoProperty(), -1.5f);
  EXPECT_EQ(settings->Language(), Languages::RU);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(loaded, 1);
}

TEST_F(ApplicationSettings, SavedFileReadsBackIntoAFreshAsset) {
  // The next float above 0.55f, whose bits end in CD. Writing it with too few digits would read
  // back as 0.55f, so comparing the bits proves that the text keeps full precision.
  const float odd = std::bit_cast<float>(0x3F0CCCCEu);
  settings->SetDemoProperty(odd);
  settings->SetSfxVolume(0.0f);
  settings->SetAnimMenus(false);
  settings->SetCurrentInputType(Corvane::InputType::Touchscreen);
  settings->SaveToFile(false);

  // Both assets use the same file whatever their names are. With two of them alive Instance()
  // would throw, so the test keeps to direct references.
  TheGame::ApplicationSettings& copy =
      *Engine::AssetDatabase::Create<TheGame::ApplicationSettings>("Fresh");
  EXPECT_TRUE(copy.LoadFromFile());
  EXPECT_EQ(std::bit_cast<uint32_t>(copy.DemoProperty()), 0x3F0CCCCEu);
  // These bits are 0.0001f: a volume set to zero comes back as a small positive floor, not as
  // zero.
  EXPECT_EQ(std::bit_cast<uint32_t>(copy.SfxVolume()), 0x38D1B717u);
  EXPECT_FALSE(copy.AnimMenus());
  EXPECT_EQ(copy.CurrentInputType(), Corvane::InputType::Touchscreen);
  EXPECT_EQ(copy.AppID(), settings->AppID());
}

// The boot sequence's use on a first run.
TEST_F(ApplicationSettings, FirstRunSeedsTheLanguageSavesAndLoads) {
  TheGame::ApplicationSettings* game = TheGame::ApplicationSettings::Instance();
  ASSERT_TRUE(game->FirstLoad());
  int loaded = 0;
  game->OnLoaded.AddListener([&] { ++loaded; });
  // The language is set before the save so that the first file already holds it. Saving does not
  // count as loading: IsLoaded stays false and OnLoaded stays silent until LoadFromFile runs.
  game->SetLanguage(Languages::RU);
  game->SaveToFile(true);
  EXPECT_FALSE(game->IsLoaded());
  EXPECT_EQ(loaded, 0);
  EXPECT_TRUE(game->LoadFromFile());
  EXPECT_TRUE(game->IsLoaded());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(game->Language(), Languages::RU);
  EXPECT_EQ(game->AppID(), ExpectedAppID());
  EXPECT_FALSE(game->FirstLoad());
}

TEST_F(ApplicationSettings, GarbageFileIsMovedAsideWithTheValuesKept) {
  // Not JSON at all, so the load has to fail as a whole. The unreadable file is renamed with
  // ".bad" added, which frees the normal path for the next save.
  WriteFile("\x01\x02 nonsense");
  settings->SetDemoProperty(3.0f);
  EXPECT_FALSE(settings->LoadFromFile());
  EXPECT_EQ(settings->DemoProperty(), 3.0f);
  EXPECT_FALSE(settings->IsLoaded());
  EXPECT_TRUE(fs::exists(Path().string() + ".bad"));
  EXPECT_FALSE(fs::exists(Path()));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "settings.txt"));
}

TEST_F(ApplicationSettings, FailedWriteKeepsTheOldFile) {
  settings->SaveToFile(true);
  // A complete file has to exist before the fault is armed, so that there is something to keep and
  // compare with byte for byte.
  const std::string before = RawBytes(Path());
  ASSERT_TRUE(settings->LoadFromFile());
  settings->SetDemoProperty(9.0f);
  Engine::testing::FailWritesAfter(20);
  settings->SaveToFile(false);
  Engine::SaveWriter::Flush();  // the fault must hold while the writer writes
  Engine::testing::ClearWriteFaults();
  EXPECT_EQ(RawBytes(Path()), before);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "the previous file is kept"));
  // The failed save did not touch the value in memory, so a second save with the fault cleared
  // writes 9.0.
  settings->SaveToFile(true);
  EXPECT_THAT(RawBytes(Path()), HasSubstr(R"("_demoProperty":9.0})"));
}

// Holds only the engine, so each test decides how many settings assets exist and of which type.
class ApplicationSettingsInstance : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(ApplicationSettingsInstance, PlainBaseAssetIsNotTheGameSettings) {
  auto* base = Engine::AssetDatabase::Create<ApplicationSettingsBase>("Settings");
  // One asset satisfies the uniqueness rule, so nothing is thrown. It has the wrong type for the
  // game's accessor, which answers null, so a caller has to be ready for that.
  EXPECT_EQ(TheGame::ApplicationSettings::Instance(), nullptr);
  EXPECT_EQ(ApplicationSettingsBase::Instance(), base);
}

TEST_F(ApplicationSettingsInstance, NoneOrTwoThrowTheFrameworkMessage) {
  try {
    (void)TheGame::ApplicationSettings::Instance();
    FAIL() << "no settings asset was accepted";
  } catch (const Engine::Exception& e) {
    EXPECT_STREQ(e.what(), Corvane::Exceptions::ApplicationSettingsMustBeUnique);
  }
  (void)Engine::AssetDatabase::Create<ApplicationSettingsBase>("Base");
  (void)Engine::AssetDatabase::Create<TheGame::ApplicationSettings>("Game");
  // A base asset and a game asset count together, so one of each is already too many, even though
  // only one has the game's type.
  try {
    (void)TheGame::ApplicationSettings::Instance();
    FAIL() << "two settings assets were accepted";
  } catch (const Engine::Exception& e) {
    // Compares with the literal text, so a change to the shared message constant is noticed here.
    EXPECT_STREQ(e.what(),
                 "There cannot be more or less than single ApplicationSettings asset. Something "
                 "went wrong...");
  }
}

}  // namespace
