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

/// As `WriteAllText`, without the byte-order mark: the file holds exactly `bytes`.
[[nodiscard]] bool WriteAllBytes(const std::filesystem::path& path, std::string_view bytes,
                                 std::string& error);

/// Replaces or creates the file in place with `bytes` (no temporary file, no rename), checking
/// every write and the close. For outputs such as pictures, which may be devices or pipes.
[[nodiscard]] bool WriteFileInPlace(const std::filesystem::path& path, std::string_view bytes,
                                    std::string& error);

/// Whether `name` is one of the temporary files `WriteAllText` makes
/// ("<target>.<process>-<count>.tmp").
[[nodiscard]] bool IsWriterTemporary(std::string_view name);

/// Removes the writer's temporary files left in `folder` by a process that was killed part-way
/// through a write. Only call it while no other process may write there (hold the folder's
/// lock). Returns how many were removed.
std::size_t RemoveWriterTemporaries(const std::filesystem::path& folder);

/// Whether `path` names a regular file (following links).
[[nodiscard]] bool FileExists(const std::filesystem::path& path);

/// Renames `from` to `to`, replacing `to` if it exists.
[[nodiscard]] bool MoveAside(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::string& error);

namespace testing {
/// Test hook: every following WriteAllText fails once it has written `bytes` bytes of its
/// temporary file (byte-order mark included), as a full disk or a crash part-way would.
void FailWritesAfter(std::size_t bytes);
/// Test hook: ends FailWritesAfter and WriteStepHook.
void ClearWriteFaults();

/// The steps of a crash-safe write, in order; `Write` comes once per chunk written.
enum class WriteStep { Create, Write, Sync, Close, Rename, SyncFolder };
/// Test hook: called before each step of every following write (on the thread that writes),
/// so that a test can stop or kill the process at a chosen step. Null ends it.
void SetWriteStepHook(void (*hook)(WriteStep step));
}  // namespace testing

}  // namespace Engine
