#pragma once
/// The version of this build of the game.

namespace App {

/// The project's version, plus "+g" and the commit when built from a git checkout (and
/// ".dirty" when that checkout had uncommitted changes), e.g. "0.1.0+g5537dc2a1b3c".
[[nodiscard]] const char* Version();

}  // namespace App
