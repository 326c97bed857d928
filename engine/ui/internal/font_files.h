#pragma once
// Where the UI's fonts come from. The desktop asks the system's font configuration for the
// families by name; a platform without one (the web) answers from the files it packages.

#include <optional>
#include <string>
#include <string_view>

namespace Engine::internal {

/// A font file and the face inside it (a collection holds several).
struct FontFile {
  std::string path;
  int index = 0;
};

/// The installed file of `family` in its regular or bold weight, or nothing with `error`
/// saying which family is missing.
[[nodiscard]] std::optional<FontFile> FindFontFile(std::string_view family, bool bold,
                                                   std::string& error);

}  // namespace Engine::internal
