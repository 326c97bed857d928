#pragma once
// Whole files as bytes, for tests that check exactly what the game wrote. Reads wait for the
// save writer first, as the game's own loads do.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/json_serializer.h"
#include "engine/serialization/save_writer.h"

namespace test {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

inline std::string ReadBytes(const std::filesystem::path& path) {
  Engine::SaveWriter::Flush();
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

/// The top-level keys of a JSON file that starts with a byte-order mark, in file order; empty
/// when the mark is missing.
inline std::vector<std::string> JsonKeysOf(const std::filesystem::path& path) {
  std::string text = ReadBytes(path);
  if (!text.starts_with(kBom)) return {};
  const Engine::Json parsed = Engine::Json::parse(text.substr(kBom.size()));
  std::vector<std::string> keys;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
  return keys;
}

}  // namespace test
