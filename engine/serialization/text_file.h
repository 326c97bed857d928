#pragma once
/// Whole-file UTF-8 text: reading, crash-safe replacing, moving aside. No exceptions escape;
/// failures come back as a message naming the path.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The whole file, without its leading UTF-8 byte-order mark if it has one; nullopt and `error`
/// set when the file is missing or cannot be read.
[[nodiscard]] std::optional<std::string> ReadAllText(const std::filesystem::path& path,
                                                     std::string& error);

/// Replaces the file with a UTF-8 byte-order mark followed by `text`. The text goes to a
/// temporary file in the same folder, is flushed to disk and renamed over the target, so after
/// a crash or a failure the file holds either the old or the new text, never a mix. On failure
/// the old file is untouched, no temporary file remains, and `error` says why.
[[nodiscard]] bool WriteAllText(const std::filesystem::path& path, std::string_view text,
                                std::string& error);

/// Whether `path` names a regular file (following links).
[[nodiscard]] bool FileExists(const std::filesystem::path& path);

/// Renames `from` to `to`, replacing `to` if it exists.
[[nodiscard]] bool MoveAside(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::string& error);

namespace testing {
/// Test hook: every following WriteAllText fails once it has written `bytes` bytes of its
/// temporary file (byte-order mark included), as a full disk or a crash part-way would.
void FailWritesAfter(std::size_t bytes);
/// Test hook: ends FailWritesAfter.
void ClearWriteFaults();
}  // namespace testing

}  // namespace Engine
