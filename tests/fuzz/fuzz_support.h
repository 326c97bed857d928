#pragma once
// What every fuzz target shares: one engine run for the whole session, and a check that stops
// the run with a message when a property does not hold.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/backend/headless_runner.h"
#include "engine/serialization/save_writer.h"

namespace fuzz {

/// Aborts, so that libFuzzer keeps the input, when `holds` is false.
inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

/// The engine run all inputs share; made at the first input.
inline Engine::HeadlessRunner& Runner() {
  static auto* runner = new Engine::HeadlessRunner();  // lives until the process ends
  return *runner;
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Replaces `path` with exactly these bytes, outside the save writer (as an editor would).
inline void PutFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "the input file can be made");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

/// Removes every file of the data folder but the ones the run keeps.
inline void ClearFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzz
