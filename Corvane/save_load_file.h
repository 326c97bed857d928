#pragma once
/// File-backed assets: the object's serialized fields as one JSON object in the persistent data
/// folder, UTF-8 with a byte-order mark, compact or indented.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/serialization/json_serializer.h"

namespace Corvane {

class ISaveLoadFile {
 public:
  virtual ~ISaveLoadFile() = default;
  /// The full path of the backing file.
  [[nodiscard]] virtual std::string FileFullPath() const = 0;
  virtual void SaveToFile(bool compressed) = 0;
  /// True when the file existed and was read.
  virtual bool LoadFromFile() = 0;
};

namespace SaveLoadFile {

/// `fileName` inside the persistent data folder.
[[nodiscard]] std::string PathInPersistentFolder(const std::string& fileName);

/// Hands the object's fields to the save writer, which replaces the file crash-safely off the
/// main thread; a failed write is logged and leaves the previous file as it was. Returns whether
/// the save was queued (false when this run cannot save the file: see `MoveAsideUnreadable`).
bool Write(const std::string& path, const std::string& json);

/// Reads the file's text, after the saves still on their way; nullopt when there is no file. A
/// file that cannot be read, or a folder in its place, is logged and moved aside (see
/// `MoveAsideUnreadable`).
[[nodiscard]] std::optional<std::string> Read(const std::string& path);

/// Keeps an unreadable file as `<path>.bad` so that the next save does not destroy the only
/// copy, and logs why it was put aside. The last three are kept (`.bad`, `.bad.1`, `.bad.2`,
/// newest first). When a folder in the file's place cannot be moved, saves of the file are
/// refused for the run, which keeps its data in memory.
void MoveAsideUnreadable(const std::string& path, const std::string& why);

template <class T>
bool Save(T& object, const std::string& path, bool compressed) {
  return Write(path, Engine::JsonSerializer::ToJson(object, !compressed));
}

/// Overwrites the object's fields from the file: absent keys keep their values, unknown keys are
/// ignored. False when there is no file, or when it cannot be used (then nothing changes).
template <class T>
bool Load(T& object, const std::string& path) {
  std::optional<std::string> text = Read(path);
  if (!text) return false;
  if (auto error = Engine::JsonSerializer::FromJsonOverwrite(*text, object)) {
    MoveAsideUnreadable(path, *error);
    return false;
  }
  return true;
}

}  // namespace SaveLoadFile
}  // namespace Corvane
