#include "Corvane/save_load_file.h"

#include <system_error>

#include "engine/core/application.h"
#include "engine/serialization/save_writer.h"

namespace Corvane::SaveLoadFile {
namespace {

/// How many unreadable copies are kept: `.bad` is the newest, `.bad.2` the oldest.
constexpr int kKeptUnreadable = 3;

std::string KeptName(const std::string& path, int age) {
  return path + ".bad" + (age == 0 ? "" : "." + std::to_string(age));
}

}  // namespace

std::string PathInPersistentFolder(const std::string& fileName) {
  return (Engine::Application::PersistentDataPath() / fileName).string();
}

bool Write(const std::string& path, const std::string& json) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return Engine::SaveWriter::Write(path, json);
}

std::optional<std::string> Read(const std::string& path) {
  // A save still on its way must be read back, not the file it replaces.
  if (Engine::SaveWriter::Busy()) Engine::SaveWriter::Flush();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return std::nullopt;
  if (!std::filesystem::is_regular_file(status)) {
    MoveAsideUnreadable(
        path, std::filesystem::is_directory(status) ? "it is a folder" : "it is not a file");
    return std::nullopt;
  }
  std::string error;
  std::optional<std::string> text = Engine::ReadAllText(path, error);
  if (!text) MoveAsideUnreadable(path, error);
  return text;
}

void MoveAsideUnreadable(const std::string& path, const std::string& why) {
  // The oldest kept copy goes; the others age by one. A missing one leaves a gap, no error.
  std::error_code ec;
  std::filesystem::remove_all(KeptName(path, kKeptUnreadable - 1), ec);
  for (int age = kKeptUnreadable - 2; age >= 0; --age) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(KeptName(path, age), ec)))
      continue;
    std::string ignored;
    (void)Engine::MoveAside(KeptName(path, age), KeptName(path, age + 1), ignored);
  }
  const std::string aside = KeptName(path, 0);
  std::string error;
  if (Engine::MoveAside(path, aside, error)) {
    Engine::Log::Error("Could not read " + path + " (" + why + "); kept it as " + aside +
                       " and went on with the values in force.");
    return;
  }
  Engine::Log::Error("Could not read " + path + " (" + why + ") nor move it aside (" + error +
                     "); went on with the values in force.");
  // A folder in the file's place would make every save fail: say it once, and keep the run's
  // data in memory instead.
  std::error_code statusError;
  if (!std::filesystem::is_regular_file(path, statusError) &&
      std::filesystem::exists(path, statusError))
    Engine::SaveWriter::Refuse(path, "a folder or other non-file of that name is in the way");
}

}  // namespace Corvane::SaveLoadFile
