#pragma once
// Where the UI's fonts come from. The desktop asks the system's font configuration for the
// families by name; a platform without one (the web) answers from the files it packages.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::internal {

/// A font file and the face inside it (a collection holds several).
struct FontFile {
  std::string path;
  int index = 0;
};

/// Finds installed fonts by family. It reads the system's font configuration on its first
/// look-up and lets it go when destroyed, so one engine run holds it once.
class FontFinder {
 public:
  FontFinder();
  ~FontFinder();
  FontFinder(const FontFinder&) = delete;
  FontFinder& operator=(const FontFinder&) = delete;

  /// The installed file of `family` in its regular or bold weight, or nothing with `error`
  /// saying which family is missing.
  [[nodiscard]] std::optional<FontFile> Find(std::string_view family, bool bold,
                                             std::string& error);

 private:
  struct Configuration;
  std::unique_ptr<Configuration> configuration_;
};

}  // namespace Engine::internal
