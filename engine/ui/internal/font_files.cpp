/*
 * Finds the font file and face index for a family name and a weight. Under Emscripten it opens
 * every face in the page's font folder once and searches the names found there; elsewhere it asks
 * Fontconfig and rejects a substitute from another family. Either way the configuration is built
 * on the first Find and kept for later ones, and a failure returns nothing and fills `error`.
 */
#include "engine/ui/internal/font_files.h"

#ifdef __EMSCRIPTEN__
#include <SDL_ttf.h>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

namespace Engine::internal {
namespace {

#ifndef __EMSCRIPTEN__
using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
#endif

bool SameName(std::string_view a, std::string_view b) {
  // Giving both ends of both ranges makes names of different lengths unequal, so a mere prefix
  // does not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

#ifndef __EMSCRIPTEN__
/// Fontconfig always answers with some font; only one of the asked family will do.
bool HasFamily(FcPattern* font, std::string_view family) {
  FcChar8* name = nullptr;
  // A font may carry several family names, so each index is tried until Fontconfig has no more.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (SameName(reinterpret_cast<const char*>(name), family)) return true;
  return false;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__

// The web page packages its fonts in one folder; each face there is known by the family and
// style names written in it.
struct FontFinder::Configuration {
  struct Face {
    FontFile file;
    std::string family;
    bool bold = false;
  };
  std::vector<Face> faces;

  Configuration() {
    // With the error code passed, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator("/fonts", ec))
      files.push_back(entry.path());
    // Directory order is unspecified, and Find prefers earlier faces, so sorting makes its choice
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
      // One file may hold several faces. They are opened by rising index until one fails, which
      // also passes over files that are not fonts.
      for (int index = 0;; ++index) {
        TTF_Font* font = TTF_OpenFontIndex(path.c_str(), 12, index);
        if (font == nullptr) break;
        const char* family = TTF_FontFaceFamilyName(font);
        const char* style = TTF_FontFaceStyleName(font);
        // The names are copied into strings here because they belong to the font, which is closed
        // right after. Any style containing "Bold" counts as bold, "Bold Italic" included.
        faces.push_back(
            {{path.string(), index},
             family != nullptr ? family : "",
             style != nullptr && std::string_view(style).find("Bold") != std::string_view::npos});
        TTF_CloseFont(font);
      }
    }
  }
};

// Defined here, where Configuration is a complete type, since destroying its owner requires that.
FontFinder::FontFinder() = default;
FontFinder::~FontFinder() = default;

std::optional<FontFile> FontFinder::Find(std::string_view family, bool bold, std::string& error) {
  if (configuration_ == nullptr) configuration_ = std::make_unique<Configuration>();
  const Configuration::Face* regular = nullptr;
  for (const Configuration::Face& face : configuration_->faces) {
    if (!SameName(face.family, family)) continue;
    if (face.bold == bold) return face.file;
    // Remembers the first face of the family in the other weight, whichever that is, as a fallback
    // if no face has the wanted one.
    if (regular == nullptr) regular = &face;
  }
  if (regular != nullptr) return regular->file;
  error = "The font family \"" + std::string(family) +
          "\" is not packaged with the page; text that needs it cannot be drawn.";
  return std::nullopt;
}

#else

// A configuration of our own rather than the library's process-wide default, which is never
// released.
struct FontFinder::Configuration {
  // Null when loading fails. The object is kept even so, and later calls to Find report the same
  // error without loading again.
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
  // The owning pointer releases the pattern on every return path.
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
  // Fontconfig expects both substitutions on a pattern before it is matched: first the configured
  // rules, then defaults for whatever is still unset.
  FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config, wanted.get(), &result), FcPatternDestroy);
  FcChar8* file = nullptr;
  // The family is checked because a match for a missing one comes back as some other font, which
  // would otherwise be used silently.
  if (found == nullptr || !HasFamily(found.get(), family) ||
      FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch) {
    error =
        "The font family \"" + name + "\" is not installed; text that needs it cannot be drawn.";
    return std::nullopt;
  }
  // Stays 0, the first face, if the pattern has no index.
  int index = 0;
  FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
  // `file` points into memory owned by `found`, which is released on return.
  return FontFile{reinterpret_cast<const char*>(file), index};
}

#endif

}  // namespace Engine::internal
