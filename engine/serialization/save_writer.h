#pragma once
/// The save writer: one thread that puts the bytes the main thread serialized on disk, so that
/// no frame waits for a disk. Writes are crash-safe (see `WriteAllText`) and happen in the
/// order they were asked for; a save of a file that is still waiting replaces the waiting bytes.
/// Failures are logged on the main thread, at the next frame or `Flush`.

#include <cstddef>
#include <filesystem>
#include <string>

namespace Engine {

class SaveWriter {
 public:
  /// Queues `text` to replace the file at `path` (with a UTF-8 byte-order mark) and returns at
  /// once. False, without queueing, when the path was refused for this run (`Refuse`): the
  /// first such refusal is logged.
  static bool Write(const std::filesystem::path& path, std::string text);
  /// Waits until every queued write has finished, then logs the failures. Quitting (the
  /// engine's shutdown) and a scene load call it.
  static void Flush();
  /// Whether some write is queued or in progress.
  [[nodiscard]] static bool Busy();
  /// Whether a write of `path` is queued or in progress: the file is on its way.
  [[nodiscard]] static bool Pending(const std::filesystem::path& path);

  /// Every following `Write` to `path` is refused for this run; `why` is said once, at the
  /// first refused write, with the note that the run's data stays in memory.
  static void Refuse(const std::filesystem::path& path, std::string why);
  [[nodiscard]] static bool Refused(const std::filesystem::path& path);
};

namespace testing {
/// Test hook: the writer waits before each following write until `ResumeSaveWriter`, as a
/// stalled disk would; the main thread goes on.
void StallSaveWriter();
void ResumeSaveWriter();
/// How many files the writer has written (or failed to write) since the engine started.
[[nodiscard]] std::size_t SaveWriterWrites();
}  // namespace testing

}  // namespace Engine
