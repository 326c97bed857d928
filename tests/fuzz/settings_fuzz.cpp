// Any bytes as the settings file: an unreadable one is logged, moved aside and leaves the
// settings in force; a readable one saves and loads back as the same fields.

#include <cstdint>
#include <string>

#include "fuzz_support.h"

#include "Corvane/application_settings_base.h"
#include "engine/assets/asset_database.h"
#include "engine/serialization/json_serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::HeadlessRunner& runner = fuzz::Runner();
  static auto* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  const std::filesystem::path file = settings->FileFullPath();
  fuzz::ClearFolder(runner.DataFolder());
  runner.Log().Clear();

  // Known values in force, unlike any default.
  fuzz::Check(!Engine::JsonSerializer::FromJsonOverwrite(
                  R"({"_appID":"id:LinuxPlayer","_masterVolume":0.25,"_language":3})", *settings),
              "the values in force are set");
  const std::string inForce = Engine::JsonSerializer::ToJson(*settings);
  fuzz::PutFile(file, fuzz::AsText(data, size));

  if (!settings->LoadFromFile()) {
    fuzz::Check(Engine::JsonSerializer::ToJson(*settings) == inForce,
                "an unreadable file leaves the values in force");
    fuzz::Check(!std::filesystem::exists(file) && std::filesystem::exists(file.string() + ".bad"),
                "an unreadable file is moved aside");
    fuzz::Check(runner.Log().Errors().size() == 1, "an unreadable file is logged once");
    return 0;
  }
  // A save fills an empty identifier first, so the fields to compare are the ones it wrote.
  settings->SaveToFile(false);
  const std::string saved = Engine::JsonSerializer::ToJson(*settings);
  fuzz::Check(settings->LoadFromFile(), "the saved settings load");
  fuzz::Check(Engine::JsonSerializer::ToJson(*settings) == saved,
              "save then load gives the same fields");
  return 0;
}
