#pragma once
/// The shipped game content: object templates built in code and the data files under content/.

#include <filesystem>

namespace Content {

/// The content folder beside the running program: `share/lifter` next to the `bin` folder of
/// an installed game, and the same place in the build tree.
[[nodiscard]] std::filesystem::path DefaultFolder();

/// Registers the data classes, builds the object templates and loads the data files of
/// `folder`. Call once per engine run, before the start-up hooks run. Returns false when the
/// data could not be loaded (the log says why).
bool Load(const std::filesystem::path& folder);

}  // namespace Content
