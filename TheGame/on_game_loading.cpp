/*
 * Registers the start-up hooks and runs the boot that brings settings and progress into memory.
 * The singleton lookups are hooked to an earlier stage than the boot, which uses the same three
 * singletons. On a first load the boot writes the files before the common path reads them, so
 * first and later runs end with the same loading steps. Progress is repaired last, because the
 * repair has to see the loaded values.
 */
#include "TheGame/on_game_loading.h"

#include "Corvane/application_settings_base.h"
#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/core/application.h"
#include "engine/core/text_file.h"

namespace TheGame {
namespace {

using Corvane::Localization;
using Engine::SystemLanguage;

// Several system languages can share one game language, as Belarusian and Ukrainian do with
// Russian; whatever is not listed, English included, falls to `EN`.
Localization::Languages LanguageFor(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Belarusian:
    case SystemLanguage::Russian:
    case SystemLanguage::Ukrainian:
      return Localization::Languages::RU;
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional:
      return Localization::Languages::ZH;
    case SystemLanguage::French:
      return Localization::Languages::FR;
    case SystemLanguage::German:
      return Localization::Languages::DE;
    case SystemLanguage::Portuguese:
      return Localization::Languages::PT;
    case SystemLanguage::Spanish:
      return Localization::Languages::ES;
    default:
      return Localization::Languages::EN;
  }
}

}  // namespace

void OnGameLoading::RegisterStartupHooks() {
  using Engine::StartupStage;
  Engine::Application::AddStartupHook(StartupStage::AfterCodeLoaded,
                                      [] { (void)GameDataLibrary::Instance(); });
  Engine::Application::AddStartupHook(StartupStage::AfterCodeLoaded,
                                      [] { (void)PersistentDataStorage::Instance(); });
  Engine::Application::AddStartupHook(StartupStage::AfterCodeLoaded,
                                      [] { (void)Corvane::ApplicationSettingsBase::Instance(); });
  Engine::Application::AddStartupHook(StartupStage::BeforeSplashScreen, &OnGameLoaded);
}

void OnGameLoading::OnGameLoaded() {
  Corvane::ApplicationSettingsBase* settings = Corvane::ApplicationSettingsBase::Instance();
  // Has to come before `LoadFromFile`, so that the chosen language is already in the file when the
  // settings are read.
  if (settings->FirstLoad()) {
    settings->SetLanguage(LanguageFor(Engine::Application::GetSystemLanguage()));
    settings->SaveToFile(true);
    // A progress file that outlived a lost settings file is the player's: keep it.
    PersistentDataStorage* progress = PersistentDataStorage::Instance();
    if (!Engine::FileExists(progress->FileFullPath())) progress->SaveToFile(true);
  }
  settings->LoadFromFile();
  PersistentDataStorage* progress = PersistentDataStorage::Instance();
  // The result is ignored: when nothing could be loaded, the asset keeps its present values and
  // the repair checks those instead.
  progress->LoadFromFile();
  // Saved progress that the levels cannot play (an edited or foreign file) is brought back
  // into range so that the game starts.
  (void)progress->RepairForPlay(*GameDataLibrary::Instance());
}

}  // namespace TheGame
