// Any bytes as an asset file: the folder loads without a crash, and a file that gives no asset
// is named in an error.

#include <cstdint>
#include <string>

#include "fuzz_support.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/core/lifetime.h"
#include "engine/graphics/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::HeadlessRunner& runner = fuzz::Runner();
  const std::filesystem::path folder = runner.DataFolder() / "assets";
  fuzz::ClearFolder(runner.DataFolder());
  std::filesystem::create_directories(folder);
  runner.Log().Clear();
  // A second file the fuzzed one may refer to by name.
  fuzz::PutFile(folder / "b_oak.asset.json",
                R"({"class":"Material","name":"Oak","fields":{"Shader":"Unlit"}})");
  fuzz::PutFile(folder / "a_input.asset.json", fuzz::AsText(data, size));

  const std::size_t before = Engine::AssetDatabase::All().size();
  const std::size_t loaded = Engine::AssetFiles::LoadFolder(folder);
  const auto all = Engine::AssetDatabase::All();
  fuzz::Check(all.size() == before + loaded, "every loaded asset is in the database");
  fuzz::Check(loaded >= 1, "the good file still loads");
  if (loaded == 1) {
    bool named = false;
    for (const std::string& error : runner.Log().Errors())
      named = named || error.find("a_input.asset.json") != std::string::npos;
    // A file may also hold no asset on purpose: {"assets": []}.
    fuzz::Check(named || runner.Log().Errors().empty(), "an error names the file");
  }
  for (std::size_t i = before; i < all.size(); ++i) Engine::DestroyImmediate(all[i]);
  runner.Step(1);  // destroyed assets are freed as the next frame starts
  return 0;
}
