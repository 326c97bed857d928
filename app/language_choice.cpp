#include "app/language_choice.h"

#include "Corvane/application_settings_base.h"
#include "engine/core/application.h"

namespace App {

void ChooseLanguage(Corvane::Localization::Languages language) {
  Corvane::ApplicationSettingsBase* settings = Corvane::ApplicationSettingsBase::Instance();
  settings->SetLanguage(language);
  settings->SaveToFile(true);
}

void RegisterLanguageChoice(Corvane::Localization::Languages language) {
  // The boot reads the settings before the splash screen; the choice must come after it.
  Engine::Application::AddStartupHook(Engine::StartupStage::BeforeSceneLoad,
                                      [language] { ChooseLanguage(language); });
}

}  // namespace App
