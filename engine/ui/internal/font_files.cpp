#include "engine/ui/internal/font_files.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace Engine::internal {
namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

/// Fontconfig always answers with some font; only one of the asked family will do.
bool HasFamily(FcPattern* font, std::string_view family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (SameName(reinterpret_cast<const char*>(name), family)) return true;
  return false;
}

}  // namespace

// A configuration of our own rather than the library's process-wide default, which is never
// released.
struct FontFinder::Configuration {
  FcConfig* config = FcInitLoadConfigAndFonts();
  ~Configuration() {
    if (config != nullptr) FcConfigDestroy(config);
  }
};

FontFinder::FontFinder() = default;
FontFinder::~FontFinder() = default;

std::optional<FontFile> FontFinder::Find(std::string_view family, bool bold, std::string& error) {
  const std::string name(family);
  if (configuration_ == nullptr) configuration_ = std::make_unique<Configuration>();
  FcConfig* config = configuration_->config;
  Pattern wanted(FcPatternCreate(), FcPatternDestroy);
  if (wanted == nullptr || config == nullptr) {
    error = "The font configuration could not be read, so the font family \"" + name +
            "\" cannot be found.";
    return std::nullopt;
  }
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(wanted.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(wanted.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config, wanted.get(), &result), FcPatternDestroy);
  FcChar8* file = nullptr;
  if (found == nullptr || !HasFamily(found.get(), family) ||
      FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch) {
    error =
        "The font family \"" + name + "\" is not installed; text that needs it cannot be drawn.";
    return std::nullopt;
  }
  int index = 0;
  FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
  return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace Engine::internal
