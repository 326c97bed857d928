/*
 * Checks the settings asset: its defaults, clamping and change events, and how it is kept in a
 * JSON file in the runner's data folder. Getters try to load the file until a load succeeds, while
 * setters work on the fields without loading, and a save on an asset not yet loaded reads the file
 * first. Most traps come from that order, so tests write the file, load, change and save in
 * deliberate sequence. Files that cannot be read are moved aside, and failed writes must leave the
 * old file whole. A second, smaller fixture checks the lookup of the single asset.
 */
#include "Corvane/application_settings_base.h"

#include <bit>
#include <cmath>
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
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/serialization/json_serializer.h"
#include "engine/serialization/save_writer.h"

namespace {

namespace fs = std::filesystem;
using Corvane::InputType;
using Languages = Corvane::Localization::Languages;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using test::kBom;

using FloatCalls = std::vector<std::pair<float, float>>;

// Fixture with one settings asset and a runner whose data folder holds its file. No file exists at
// the start, so a test begins with a not loaded asset unless it writes one.
class ApplicationSettingsBase : public ::testing::Test {
 protected:
  // Write faults are set through free functions, not on the fixture, so they are cleared even when
  // a test stops before doing it itself.
  void TearDown() override { Engine::testing::ClearWriteFaults(); }

  [[nodiscard]] fs::path Path() const { return settings->FileFullPath(); }

  // A failed ASSERT leaves only this helper; the failure is recorded, but the calling test runs
  // on.
  void WriteFile(std::string_view bytes) const { ASSERT_TRUE(test::WriteBytes(Path(), bytes)); }

  // Gives the bytes as stored, byte order mark included, so comparisons cover the exact file.
  [[nodiscard]] static std::string RawBytes(const fs::path& path) { return test::ReadBytes(path); }

  /// The keys of the saved file, in file order.
  [[nodiscard]] std::vector<std::string> SavedKeys() const { return test::JsonKeysOf(Path()); }

  // Device identifier, a colon and the platform's name. The platform is read at the time of the
  // call, so a test that changes it must do so before both this and the save.
  [[nodiscard]] static std::string ExpectedAppID() {
    return Engine::Application::DeviceUniqueIdentifier() + ":" +
           std::string(Engine::PlatformName(Engine::Application::Platform()));
  }

  /// Counts every change event of the asset, so a test can say none was raised.
  void CountAllChanges() {
    // Changes made before this method runs are not counted, so a test can prepare values first and
    // then watch a single action.
    settings->OnCurrentInputTypeChange.AddListener([this](InputType, InputType) { ++changes; });
    for (auto* event :
         {&settings->OnMouseSensitivityChange, &settings->OnControllerSensitivityChange,
          &settings->OnMasterVolumeChange, &settings->OnMusicVolumeChange,
          &settings->OnSfxVolumeChange, &settings->OnVoiceVolumeChange}) {
      event->AddListener([this](float, float) { ++changes; });
    }
    for (auto* event : {&settings->OnShowFpsChange, &settings->OnAnimMenusChange,
                        &settings->OnPostProcessingChange}) {
      event->AddListener([this] { ++changes; });
    }
    settings->OnLanguageChange.AddListener([this](Languages, Languages) { ++changes; });
  }

  Engine::HeadlessRunner runner;
  // Declared after the runner, since the asset is created in the engine that the runner starts.
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  int changes = 0;
};

// The plain use: a new asset holds the defaults; with no file it stays not loaded.
TEST_F(ApplicationSettingsBase, NewAssetHoldsTheDefaults) {
  EXPECT_EQ(Corvane::ApplicationSettingsBase::Instance(), settings);
  EXPECT_EQ(settings->FileFullPath(), (runner.DataFolder() / "settings.txt").string());
  EXPECT_TRUE(settings->FirstLoad());
  EXPECT_FALSE(settings->IsLoaded());

  EXPECT_EQ(settings->AppID(), "");
  EXPECT_EQ(settings->CurrentInputType(), InputType::Undefined);
  EXPECT_EQ(settings->MouseSensitivity(), 1.0f);
  EXPECT_EQ(settings->ControllerSensitivity(), 1.0f);
  // This is the bit pattern of 0.55f; comparing bits rules out a default that is merely close.
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->MasterVolume()), 0x3F0CCCCDu);
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->MusicVolume()), 0x3F0CCCCDu);
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->SfxVolume()), 0x3F0CCCCDu);
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->VoiceVolume()), 0x3F0CCCCDu);
  EXPECT_TRUE(settings->ShowFps());
  EXPECT_TRUE(settings->AnimMenus());
  EXPECT_TRUE(settings->PostProcessing());
  EXPECT_EQ(settings->Language(), Languages::EN);

  // The getters above have each looked for a file and found none, so the asset still counts as not
  // loaded.
  EXPECT_FALSE(settings->IsLoaded());
  EXPECT_TRUE(settings->FirstLoad());
  // Reading the defaults must not create the file.
  EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(ApplicationSettingsBase, Constants) {
  EXPECT_STREQ(Corvane::ApplicationSettingsBase::FileName, "settings.txt");
  EXPECT_EQ(std::bit_cast<uint32_t>(Corvane::ApplicationSettingsBase::AudioMin), 0x38D1B717u);
  // Widening a float to double is exact, so the literal spells out the very value stored, the
  // float nearest to 0.0001.
  EXPECT_EQ(static_cast<double>(Corvane::ApplicationSettingsBase::AudioMin),
            9.99999974737875163555145263671875e-05);
  EXPECT_EQ(Corvane::ApplicationSettingsBase::AudioMax, 1.0f);
}

TEST_F(ApplicationSettingsBase, MasterVolumeClampsZeroToAudioMin) {
  FloatCalls calls;
  settings->OnMasterVolumeChange.AddListener(
      [&](float old, float now) { calls.emplace_back(old, now); });
  settings->SetMasterVolume(0.0f);
  EXPECT_EQ(settings->MasterVolume(), Corvane::ApplicationSettingsBase::AudioMin);
  ASSERT_EQ(calls.size(), 1u);
  // The event carries the value held before and the one stored after clamping, not the 0 that was
  // passed in.
  EXPECT_EQ(calls[0].first, 0.55f);
  EXPECT_EQ(calls[0].second, Corvane::ApplicationSettingsBase::AudioMin);

  // Zero clamps to AudioMin again, which equals the stored value, so no second event comes.
  settings->SetMasterVolume(0.0f);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ApplicationSettingsBase, EveryVolumeClampsToTheAudioRange) {
  FloatCalls music, sfx, voice;
  settings->OnMusicVolumeChange.AddListener([&](float o, float n) { music.emplace_back(o, n); });
  settings->OnSfxVolumeChange.AddListener([&](float o, float n) { sfx.emplace_back(o, n); });
  settings->OnVoiceVolumeChange.AddListener([&](float o, float n) { voice.emplace_back(o, n); });

  // One value above the range, one below and one inside: 1.5 becomes 1, -2 becomes AudioMin, and
  // 0.25 stays.
  settings->SetMusicVolume(1.5f);
  settings->SetSfxVolume(-2.0f);
  settings->SetVoiceVolume(0.25f);
  EXPECT_EQ(settings->MusicVolume(), 1.0f);
  EXPECT_EQ(settings->SfxVolume(), Corvane::ApplicationSettingsBase::AudioMin);
  EXPECT_EQ(settings->VoiceVolume(), 0.25f);
  EXPECT_THAT(music, ElementsAre(std::pair(0.55f, 1.0f)));
  EXPECT_THAT(sfx, ElementsAre(std::pair(0.55f, Corvane::ApplicationSettingsBase::AudioMin)));
  EXPECT_THAT(voice, ElementsAre(std::pair(0.55f, 0.25f)));

  // A value that clamps to the stored one is an equal value.
  settings->SetMusicVolume(7.0f);
  settings->SetSfxVolume(Corvane::ApplicationSettingsBase::AudioMin / 2);
  EXPECT_EQ(music.size(), 1u);
  EXPECT_EQ(sfx.size(), 1u);
}

TEST_F(ApplicationSettingsBase, SensitivitiesAreNotClamped) {
  FloatCalls mouse, controller;
  settings->OnMouseSensitivityChange.AddListener(
      [&](float o, float n) { mouse.emplace_back(o, n); });
  settings->OnControllerSensitivityChange.AddListener(
      [&](float o, float n) { controller.emplace_back(o, n); });
  // Both a negative and a large number are stored unchanged, and the events report them as given.
  settings->SetMouseSensitivity(-3.0f);
  settings->SetControllerSensitivity(250.0f);
  EXPECT_EQ(settings->MouseSensitivity(), -3.0f);
  EXPECT_EQ(settings->ControllerSensitivity(), 250.0f);
  EXPECT_THAT(mouse, ElementsAre(std::pair(1.0f, -3.0f)));
  EXPECT_THAT(controller, ElementsAre(std::pair(1.0f, 250.0f)));
}

TEST_F(ApplicationSettingsBase, EqualValuesRaiseNothing) {
  CountAllChanges();
  // Each call passes the default the asset already holds, so a changed default would make this
  // test fail.
  settings->SetCurrentInputType(InputType::Undefined);
  settings->SetMouseSensitivity(1.0f);
  settings->SetControllerSensitivity(1.0f);
  settings->SetMasterVolume(0.55f);
  settings->SetMusicVolume(0.55f);
  settings->SetSfxVolume(0.55f);
  settings->SetVoiceVolume(0.55f);
  settings->SetShowFps(true);
  settings->SetAnimMenus(true);
  settings->SetPostProcessing(true);
  settings->SetLanguage(Languages::EN);
  EXPECT_EQ(changes, 0);
}

TEST_F(ApplicationSettingsBase, SwitchesRaiseTheirEventWithoutArguments) {
  int fps = 0, menus = 0, post = 0;
  bool storedBeforeEvent = true;
  settings->OnShowFpsChange.AddListener([&] {
    ++fps;
    // Reading the getter inside the handler gives the new value false only if the field was
    // written before the event was raised.
    storedBeforeEvent = !settings->ShowFps();
  });
  settings->OnAnimMenusChange.AddListener([&] { ++menus; });
  settings->OnPostProcessingChange.AddListener([&] { ++post; });

  settings->SetShowFps(false);
  EXPECT_EQ(fps, 1);
  EXPECT_TRUE(storedBeforeEvent);
  EXPECT_FALSE(settings->ShowFps());
  settings->SetShowFps(false);
  EXPECT_EQ(fps, 1);

  settings->SetAnimMenus(false);
  settings->SetAnimMenus(true);
  settings->SetPostProcessing(false);
  // Switching off and back on are two changes, although the value ends where it began.
  EXPECT_EQ(menus, 2);
  EXPECT_EQ(post, 1);
  EXPECT_TRUE(settings->AnimMenus());
  EXPECT_FALSE(settings->PostProcessing());
}

TEST_F(ApplicationSettingsBase, EnumerationsPassOldAndNew) {
  std::vector<std::pair<InputType, InputType>> inputs;
  std::vector<std::pair<Languages, Languages>> languages;
  settings->OnCurrentInputTypeChange.AddListener(
      [&](InputType o, InputType n) { inputs.emplace_back(o, n); });
  settings->OnLanguageChange.AddListener(
      [&](Languages o, Languages n) { languages.emplace_back(o, n); });
  settings->SetCurrentInputType(InputType::Controller);
  settings->SetLanguage(Languages::DE);
  settings->SetLanguage(Languages::DE);
  EXPECT_THAT(inputs, ElementsAre(std::pair(InputType::Undefined, InputType::Controller)));
  // The second change to DE is equal to the stored language, so it adds no entry.
  EXPECT_THAT(languages, ElementsAre(std::pair(Languages::EN, Languages::DE)));
}

TEST_F(ApplicationSettingsBase, HandlersRunInSubscriptionOrderAndUnsubscribeOne) {
  std::vector<std::string> order;
  settings->OnMasterVolumeChange.AddListener([&](float, float) { order.push_back("a"); });
  // AddListener returns a handle, and removing by it takes out this listener alone.
  auto b = settings->OnMasterVolumeChange.AddListener([&](float, float) { order.push_back("b"); });
  settings->SetMasterVolume(0.3f);
  settings->OnMasterVolumeChange.RemoveListener(b);
  settings->SetMasterVolume(0.4f);
  // The first change runs both handlers in order; the second, after the removal, runs only the
  // first handler.
  EXPECT_THAT(order, ElementsAre("a", "b", "a"));
}

TEST_F(ApplicationSettingsBase, SelectNextLanguageCyclesAndWrapsToEnglish) {
  std::vector<Languages> seen;
  // Seven steps make one full circle: the six other languages, then English again.
  for (int i = 0; i < 7; ++i) {
    settings->SelectNextLanguage();
    seen.push_back(settings->Language());
  }
  EXPECT_THAT(seen, ElementsAre(Languages::ZH, Languages::RU, Languages::ES, Languages::DE,
                                Languages::PT, Languages::FR, Languages::EN));
}

TEST_F(ApplicationSettingsBase, SelectNextLanguageFromFrenchAndFromEnglish) {
  std::vector<std::pair<Languages, Languages>> calls;
  settings->OnLanguageChange.AddListener(
      [&](Languages o, Languages n) { calls.emplace_back(o, n); });
  // French is the last in the cycle, so the next step must wrap to English instead of counting on.
  settings->SetLanguage(Languages::FR);
  settings->SelectNextLanguage();
  EXPECT_EQ(settings->Language(), Languages::EN);
  settings->SelectNextLanguage();
  EXPECT_EQ(settings->Language(), Languages::ZH);
  EXPECT_THAT(calls, ElementsAre(std::pair(Languages::EN, Languages::FR),
                                 std::pair(Languages::FR, Languages::EN),
                                 std::pair(Languages::EN, Languages::ZH)));
}

TEST_F(ApplicationSettingsBase, SelectNextLanguageFromANumberOutsideTheMembers) {
  // Loading accepts 41 without checking it. Stepping on must then give English, not 42.
  WriteFile(R"({"_language":41})");
  ASSERT_TRUE(settings->LoadFromFile());
  settings->SelectNextLanguage();
  EXPECT_EQ(settings->Language(), Languages::EN);
}

// The membership test reads the stored number without loading; the step itself reads the
// getter, which loads the file first.
TEST_F(ApplicationSettingsBase, SelectNextLanguageStepsFromTheLoadedLanguage) {
  // The file says Russian while the unloaded field still holds English. A step from the field
  // would give Chinese; a step from the loaded value gives Spanish.
  WriteFile(R"({"_language":2})");
  std::vector<std::pair<Languages, Languages>> calls;
  settings->OnLanguageChange.AddListener(
      [&](Languages o, Languages n) { calls.emplace_back(o, n); });
  settings->SelectNextLanguage();
  EXPECT_TRUE(settings->IsLoaded());
  EXPECT_EQ(settings->Language(), Languages::ES);
  // The load that happens on the way from English to Russian raises no change event, so only the
  // step itself is seen.
  EXPECT_THAT(calls, ElementsAre(std::pair(Languages::RU, Languages::ES)));
}

TEST_F(ApplicationSettingsBase, FileWithOnlyTheLanguageLoadsRussianAndKeepsTheRest) {
  // Set before the file exists, so these values live only in memory and show whether a load leaves
  // fields without a key alone.
  settings->SetMasterVolume(0.3f);
  settings->SetShowFps(false);
  WriteFile(R"({"_language":2})");
  // Attached after the setters above, so the count covers the load only.
  CountAllChanges();
  int loaded = 0;
  settings->OnLoaded.AddListener([&] { ++loaded; });

  EXPECT_TRUE(settings->LoadFromFile());
  EXPECT_TRUE(settings->IsLoaded());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(settings->Language(), Languages::RU);
  EXPECT_EQ(settings->MasterVolume(), 0.3f);
  EXPECT_FALSE(settings->ShowFps());
  EXPECT_EQ(settings->MouseSensitivity(), 1.0f);
  EXPECT_EQ(settings->AppID(), "");
  EXPECT_EQ(loaded, 1);  // the getters do not load again
}

TEST_F(ApplicationSettingsBase, ReadsWithTheByteOrderMarkOrWithout) {
  // The mark must be skipped before parsing, as the files the asset saves begin with it.
  WriteFile(std::string(kBom) + R"({"_language":4})");
  EXPECT_TRUE(settings->LoadFromFile());
  EXPECT_EQ(settings->Language(), Languages::DE);
  WriteFile(R"({"_language":5})");
  EXPECT_TRUE(settings->LoadFromFile());
  EXPECT_EQ(settings->Language(), Languages::PT);
}

TEST_F(ApplicationSettingsBase, LoadingWithoutAFileChangesNothing) {
  int loaded = 0;
  settings->OnLoaded.AddListener([&] { ++loaded; });
  settings->SetMusicVolume(0.8f);
  // A missing file is an ordinary case: the call returns false, raises nothing and logs no error.
  EXPECT_FALSE(settings->LoadFromFile());
  EXPECT_FALSE(settings->IsLoaded());
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(settings->MusicVolume(), 0.8f);
  EXPECT_FALSE(settings->IsLoaded());
  EXPECT_FALSE(fs::exists(Path()));
  EXPECT_THAT(runner.Log().Errors(), IsEmpty());
}

TEST_F(ApplicationSettingsBase, ReadsWithoutAFileTestAgainEachTime) {
  EXPECT_EQ(settings->Language(), Languages::EN);
  EXPECT_FALSE(settings->IsLoaded());
  WriteFile(R"({"_language":6})");
  // The earlier read found no file and left the asset not loaded, so this read looks again and
  // picks up the new one.
  EXPECT_EQ(settings->Language(), Languages::FR);
  EXPECT_TRUE(settings->IsLoaded());
}

TEST_F(ApplicationSettingsBase, LazyLoadHappensOnceAndOnLoadedOnEveryLoad) {
  WriteFile(R"({"_mouseSensitivity":2.5})");
  int loaded = 0;
  settings->OnLoaded.AddListener([&] { ++loaded; });
  EXPECT_EQ(settings->MouseSensitivity(), 2.5f);
  WriteFile(R"({"_mouseSensitivity":4})");
  EXPECT_EQ(settings->MouseSensitivity(), 2.5f);  // already loaded: no new read
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(settings->LoadFromFile());  // an explicit load reads again
  EXPECT_EQ(settings->MouseSensitivity(), 4.0f);
  // One load came from the first getter and one from the explicit call; the getter in between
  // added none.
  EXPECT_EQ(loaded, 2);
}

TEST_F(ApplicationSettingsBase, EveryGetterLoads) {
  using Getter = void (*)(Corvane::ApplicationSettingsBase*);
  const std::vector<std::pair<const char*, Getter>> getters = {
      {"AppID", [](Corvane::ApplicationSettingsBase* s) { (void)s->AppID(); }},
      {"CurrentInputType",
       [](Corvane::ApplicationSettingsBase* s) { (void)s->CurrentInputType(); }},
      {"MouseSensitivity",
       [](Corvane::ApplicationSettingsBase* s) { (void)s->MouseSensitivity(); }},
      {"ControllerSensitivity",
       [](Corvane::ApplicationSettingsBase* s) { (void)s->ControllerSensitivity(); }},
      {"MasterVolume", [](Corvane::ApplicationSettingsBase* s) { (void)s->MasterVolume(); }},
      {"MusicVolume", [](Corvane::ApplicationSettingsBase* s) { (void)s->MusicVolume(); }},
      {"SfxVolume", [](Corvane::ApplicationSettingsBase* s) { (void)s->SfxVolume(); }},
      {"VoiceVolume", [](Corvane::ApplicationSettingsBase* s) { (void)s->VoiceVolume(); }},
      {"ShowFps", [](Corvane::ApplicationSettingsBase* s) { (void)s->ShowFps(); }},
      {"AnimMenus", [](Corvane::ApplicationSettingsBase* s) { (void)s->AnimMenus(); }},
      {"PostProcessing", [](Corvane::ApplicationSettingsBase* s) { (void)s->PostProcessing(); }},
      {"Language", [](Corvane::ApplicationSettingsBase* s) { (void)s->Language(); }},
  };
  WriteFile(R"({"_language":3})");
  for (const auto& [name, get] : getters) {
    // Every getter gets an asset of its own, because the first load would otherwise hide a later
    // getter that does not load.
    auto* asset = Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>(name);
    EXPECT_FALSE(asset->IsLoaded()) << name;
    get(asset);
    EXPECT_TRUE(asset->IsLoaded()) << name;
  }
  // Being loaded belongs to each asset: the others read the same file, yet the fixture's own was
  // not touched.
  EXPECT_FALSE(settings->IsLoaded());
}

TEST_F(ApplicationSettingsBase, FileFullPathFirstLoadAndIsLoadedDoNotLoad) {
  WriteFile(R"({"_language":3})");
  // The answer depends on whether the file exists, not on whether the asset has been loaded, so it
  // is already false here.
  EXPECT_FALSE(settings->FirstLoad());
  (void)settings->FileFullPath();
  EXPECT_FALSE(settings->IsLoaded());
  EXPECT_EQ(settings->Language(), Languages::ES);
}

TEST_F(ApplicationSettingsBase, LoadingTakesValuesAsTheyAreWithoutClamping) {
  // Volumes of 0 and 3 lie outside the range the setters allow, and the key that matches no field
  // is passed over.
  WriteFile(R"({"_masterVolume":0,"_musicVolume":3,"_currentInputType":3,"_unknown":[1,2]})");
  CountAllChanges();
  EXPECT_TRUE(settings->LoadFromFile());
  EXPECT_EQ(settings->MasterVolume(), 0.0f);
  EXPECT_EQ(settings->MusicVolume(), 3.0f);
  EXPECT_EQ(settings->CurrentInputType(), InputType::Touchscreen);
  EXPECT_EQ(changes, 0);
  // The next setter clamps.
  settings->SetMusicVolume(3.0f);
  // The stored 3 differs from the clamped 1, so passing 3 again still counts as a change and
  // brings the volume back into range.
  EXPECT_EQ(settings->MusicVolume(), 1.0f);
  EXPECT_EQ(changes, 1);
}

TEST_F(ApplicationSettingsBase, FirstSaveCreatesTheAppIDAndWritesCompactly) {
  // Must come before the save, which builds the identifier from the current platform.
  Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
  settings->SetLanguage(Languages::RU);
  settings->SaveToFile(true);
  EXPECT_FALSE(settings->IsLoaded());  // the save found no file to load
  EXPECT_FALSE(settings->FirstLoad());
  EXPECT_EQ(ExpectedAppID(), Engine::Application::DeviceUniqueIdentifier() + ":Android");

  // Fixes the whole format: the byte order mark, the key order, enumerations as numbers, whole
  // floats with ".0" and others in their short form.
  const std::string expected =
      std::string(kBom) + R"({"_appID":")" + ExpectedAppID() +
      R"(","_currentInputType":0,"_mouseSensitivity":1.0,"_controllerSensitivity":1.0,)"
      R"("_masterVolume":0.55,"_musicVolume":0.55,"_sfxVolume":0.55,"_voiceVolume":0.55,)"
      R"("_showFps":true,"_animMenus":true,"_postProcessing":true,"_language":2})";
  EXPECT_EQ(RawBytes(Path()), expected);

  int loaded = 0;
  settings->OnLoaded.AddListener([&] { ++loaded; });
  // Saving did not mark the asset as loaded, so this explicit load is what changes the state and
  // raises the event.
  EXPECT_TRUE(settings->LoadFromFile());
  EXPECT_TRUE(settings->IsLoaded());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(settings->Language(), Languages::RU);
  EXPECT_EQ(settings->AppID(), ExpectedAppID());
}

TEST_F(ApplicationSettingsBase, IndentedSaveHoldsTheSameKeysInTheSameOrder) {
  settings->SaveToFile(true);
  const std::vector<std::string> compact = SavedKeys();
  settings->SaveToFile(false);
  const std::string indented = RawBytes(Path());
  // Four spaces before the key and one after the colon set the indented form apart from the
  // compact one.
  EXPECT_THAT(indented, HasSubstr("\n    \"_appID\": \""));
  EXPECT_EQ(SavedKeys(), compact);
  EXPECT_THAT(compact, ElementsAre("_appID", "_currentInputType", "_mouseSensitivity",
                                   "_controllerSensitivity", "_masterVolume", "_musicVolume",
                                   "_sfxVolume", "_voiceVolume", "_showFps", "_animMenus",
                                   "_postProcessing", "_language"));
}

TEST_F(ApplicationSettingsBase, SerializeWritesNeitherIsLoadedNorEvents) {
  // An empty object is a valid file without values, so the load succeeds and the flag is true in
  // memory when the text is made.
  WriteFile("{}");
  ASSERT_TRUE(settings->LoadFromFile());
  const std::string json = Engine::JsonSerializer::ToJson(*settings);
  EXPECT_THAT(json, ::testing::Not(HasSubstr("_isLoaded")));
  // The match is case sensitive, so the lower-case "on" in the controller's key does not count.
  EXPECT_THAT(json, ::testing::Not(HasSubstr("On")));
}

TEST_F(ApplicationSettingsBase, FloatsReadBackToTheSameBits) {
  // The float directly above 0.55f; text with too few digits would read back as 0.55f itself.
  const float odd = std::nextafter(0.55f, 1.0f);
  const float third = 1.0f / 3.0f;
  const float tiny = 1.17549435e-38f;
  settings->SetMouseSensitivity(odd);
  settings->SetControllerSensitivity(tiny);
  settings->SetMasterVolume(Corvane::ApplicationSettingsBase::AudioMin);
  settings->SetMusicVolume(third);
  settings->SaveToFile(true);

  ASSERT_TRUE(settings->LoadFromFile());
  // Other values go in before the second load, so the bits compared below can only have come from
  // the file.
  settings->SetMouseSensitivity(0);
  settings->SetControllerSensitivity(0);
  settings->SetMasterVolume(0.9f);
  settings->SetMusicVolume(0.9f);
  ASSERT_TRUE(settings->LoadFromFile());
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->MouseSensitivity()), std::bit_cast<uint32_t>(odd));
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->ControllerSensitivity()),
            std::bit_cast<uint32_t>(tiny));
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->MasterVolume()), 0x38D1B717u);
  EXPECT_EQ(std::bit_cast<uint32_t>(settings->MusicVolume()), std::bit_cast<uint32_t>(third));
}

TEST_F(ApplicationSettingsBase, AppIDOfSpacesIsReplacedAndKeptOverTwoSaves) {
  WriteFile(R"({"_appID":"   "})");
  ASSERT_TRUE(settings->LoadFromFile());
  // Loading leaves the blank identifier as it is; only the save replaces it.
  EXPECT_EQ(settings->AppID(), "   ");
  settings->SaveToFile(true);
  const std::string first = settings->AppID();
  EXPECT_EQ(first, ExpectedAppID());
  // The identifier is no longer blank, so a second save has to keep it.
  settings->SaveToFile(true);
  EXPECT_EQ(settings->AppID(), first);
  ASSERT_TRUE(settings->LoadFromFile());
  EXPECT_EQ(settings->AppID(), first);
}

TEST_F(ApplicationSettingsBase, AppIDOfUnicodeWhiteSpaceIsReplaced) {
  // The doubled backslashes leave the escapes to the JSON reader, which turns them into a tab, a
  // no-break space, an ideographic space and a line separator. A test for ASCII blanks alone would
  // take these for an identifier.
  WriteFile("{\"_appID\":\"\\t\\u00a0\\u3000\\u2028\"}");
  ASSERT_TRUE(settings->LoadFromFile());
  settings->SaveToFile(true);
  EXPECT_EQ(settings->AppID(), ExpectedAppID());
}

TEST_F(ApplicationSettingsBase, AnExistingAppIDStays) {
  WriteFile(R"({"_appID":" kept:Android "})");
  // Nothing was loaded before, so the save reads the file first and finds the identifier; without
  // that it would write a new one over it.
  settings->SaveToFile(false);
  EXPECT_TRUE(settings->IsLoaded());
  // Spaces around other text are kept: just an identifier made up entirely of white space counts
  // as missing.
  EXPECT_EQ(settings->AppID(), " kept:Android ");
}

// A setter used before the asset is loaded, while a file exists, is lost by the next save: the
// save loads the file first, which overwrites the field, and writes the file's values back.
TEST_F(ApplicationSettingsBase, ChangeBeforeTheFirstLoadIsLostBySaving) {
  WriteFile(R"({"_appID":"id:Android","_masterVolume":0.2})");
  settings->SetMasterVolume(0.9f);
  EXPECT_FALSE(settings->IsLoaded());
  settings->SaveToFile(true);
  EXPECT_TRUE(settings->IsLoaded());
  EXPECT_EQ(settings->MasterVolume(), 0.2f);
  EXPECT_THAT(RawBytes(Path()), HasSubstr(R"("_masterVolume":0.2,)"));
}

TEST_F(ApplicationSettingsBase, ChangeAfterLoadingReachesTheFile) {
  settings->SaveToFile(true);
  // The first save leaves the asset not loaded. Without this load the next save would read the
  // file again and overwrite the 0.9, as in the test above.
  ASSERT_TRUE(settings->LoadFromFile());
  settings->SetMasterVolume(0.9f);
  settings->SaveToFile(true);
  EXPECT_THAT(RawBytes(Path()), HasSubstr(R"("_masterVolume":0.9,)"));
}

TEST_F(ApplicationSettingsBase, GarbageFileIsMovedAsideAndTheValuesKept) {
  WriteFile("this is not JSON");
  // Changed in memory first, so the test can tell a kept value from one reset to the default.
  settings->SetVoiceVolume(0.7f);
  int loaded = 0;
  settings->OnLoaded.AddListener([&] { ++loaded; });

  EXPECT_FALSE(settings->LoadFromFile());
  EXPECT_FALSE(settings->IsLoaded());
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(settings->VoiceVolume(), 0.7f);
  EXPECT_FALSE(fs::exists(Path()));
  EXPECT_EQ(RawBytes(Path().string() + ".bad"), "this is not JSON");
  // With the broken file renamed, no settings file is left, and the asset reports a first load
  // again.
  EXPECT_TRUE(settings->FirstLoad());
  ASSERT_EQ(runner.Log().Errors().size(), 1u);
  // The one error must name both the file that failed and the place it was moved to.
  EXPECT_THAT(runner.Log().Errors()[0], HasSubstr(Path().string()));
  EXPECT_THAT(runner.Log().Errors()[0], HasSubstr("settings.txt.bad"));
}

TEST_F(ApplicationSettingsBase, FileWithAWrongTypeIsMovedAsideAndNothingChanges) {
  settings->SaveToFile(true);
  ASSERT_TRUE(settings->LoadFromFile());
  // The language is valid and comes before the bad volume. It must still not be taken over: a load
  // applies all of the file or none of it.
  WriteFile(R"({"_language":1,"_masterVolume":"loud"})");
  EXPECT_FALSE(settings->LoadFromFile());
  EXPECT_TRUE(settings->IsLoaded());  // stays as it was
  EXPECT_EQ(settings->Language(), Languages::EN);
  EXPECT_EQ(settings->MasterVolume(), 0.55f);
  EXPECT_TRUE(fs::exists(Path().string() + ".bad"));
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "_masterVolume"));
}

TEST_F(ApplicationSettingsBase, GetterOverAGarbageFileStaysNotLoaded) {
  // An opened but unclosed object fails to parse, here reached through a getter instead of an
  // explicit load.
  WriteFile("{");
  EXPECT_EQ(settings->Language(), Languages::EN);
  EXPECT_FALSE(settings->IsLoaded());
  EXPECT_TRUE(settings->FirstLoad());
  // The next save writes the values in force over the moved file.
  settings->SaveToFile(true);
  EXPECT_FALSE(settings->FirstLoad());
  // The new save goes to the usual name and leaves the moved file as it was.
  EXPECT_EQ(RawBytes(Path().string() + ".bad"), "{");
}

TEST_F(ApplicationSettingsBase, FailedWriteKeepsTheOldFile) {
  settings->SaveToFile(true);
  const std::string before = RawBytes(Path());
  // Marks the asset as loaded, so that the save below keeps the change to French instead of
  // reading the old file over it.
  ASSERT_TRUE(settings->LoadFromFile());
  settings->SetLanguage(Languages::FR);

  // Lets the mark and five more bytes through, so the write breaks off inside the JSON text and
  // not before it starts.
  Engine::testing::FailWritesAfter(kBom.size() + 5);
  settings->SaveToFile(true);
  Engine::SaveWriter::Flush();  // the fault must hold while the writer writes
  Engine::testing::ClearWriteFaults();

  EXPECT_EQ(RawBytes(Path()), before);
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, Path().string()));
  // The failure concerns the file alone; the value in memory stays changed and can be saved later.
  EXPECT_EQ(settings->Language(), Languages::FR);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(runner.DataFolder()))
    names.push_back(entry.path().filename().string());
  // Listing the whole folder shows that neither a half-written file nor a moved copy is left
  // behind.
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("settings.txt", "device-id"));
}

// Separate fixture that creates no settings asset, because the lookup tests need to start from
// none and choose the number themselves.
class ApplicationSettingsBaseInstance : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
};

TEST_F(ApplicationSettingsBaseInstance, NoneThrowsThenOneIsFoundAndCached) {
  // Caught by hand because the text of the exception is checked as well as its type.
  try {
    (void)Corvane::ApplicationSettingsBase::Instance();
    // Reached only if the lookup returned without throwing.
    FAIL() << "no settings asset was accepted";
  } catch (const Engine::Exception& e) {
    EXPECT_STREQ(e.what(),
                 "There cannot be more or less than single ApplicationSettings asset. Something "
                 "went wrong...");
    // The literal above fixes the wording, and this ties the shared constant to the same text.
    EXPECT_STREQ(e.what(), Corvane::Exceptions::ApplicationSettingsMustBeUnique);
  }
  auto* asset = Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  // The earlier failure must not be remembered: an asset created after the throw is found.
  EXPECT_EQ(Corvane::ApplicationSettingsBase::Instance(), asset);
  EXPECT_EQ(Corvane::ApplicationSettingsBase::Instance(), asset);
}

TEST_F(ApplicationSettingsBaseInstance, TwoThrow) {
  (void)Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("One");
  (void)Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Two");
  // The inner handler checks the message and throws again, so that the macro still sees the
  // exception and can check its type.
  EXPECT_THROW(
      {
        try {
          (void)Corvane::ApplicationSettingsBase::Instance();
        } catch (const Engine::Exception& e) {
          EXPECT_STREQ(e.what(), Corvane::Exceptions::ApplicationSettingsMustBeUnique);
          throw;
        }
      },
      Engine::Exception);
}

}  // namespace
