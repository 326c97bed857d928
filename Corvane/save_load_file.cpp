#include "Corvane/save_load_file.h"

#include "engine/core/application.h"

namespace Corvane::SaveLoadFile {

std::string PathInPersistentFolder(const std::string& fileName) {
  return (Engine::Application::PersistentDataPath() / fileName).string();
}

bool Write(const std::string& path, const std::string& json) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string error;
  if (Engine::WriteAllText(path, json, error)) return true;
  Engine::Log::Error("Could not save " + path + "; the previous file is kept. " + error);
  return false;
}

std::optional<std::string> Read(const std::string& path) {
  if (!Engine::FileExists(path)) return std::nullopt;
  std::string error;
  std::optional<std::string> text = Engine::ReadAllText(path, error);
  if (!text) MoveAsideUnreadable(path, error);
  return text;
}

void MoveAsideUnreadable(const std::string& path, const std::string& why) {
  const std::string aside = path + ".bad";
  std::string error;
  if (Engine::MoveAside(path, aside, error)) {
    Engine::Log::Error("Could not read " + path + " (" + why + "); kept it as " + aside +
                       " and went on with the values in force.");
  } else {
    Engine::Log::Error("Could not read " + path + " (" + why + ") nor move it aside (" + error +
                       "); went on with the values in force.");
  }
}

}  // namespace Corvane::SaveLoadFile
