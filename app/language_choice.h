#pragma once
/// The language given on the command line, applied once the settings are loaded.

#include "Corvane/localization.h"

namespace App {

/// Sets the settings' language, announcing the change as the settings screen does, and saves
/// the settings so that later runs keep it.
void ChooseLanguage(Corvane::Localization::Languages language);

/// Adds the start-up hook that chooses `language` after the boot has loaded the settings.
void RegisterLanguageChoice(Corvane::Localization::Languages language);

}  // namespace App
