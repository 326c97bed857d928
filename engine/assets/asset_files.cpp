/*
 * Turns a folder of JSON text into live assets in two passes. The first pass reads the files,
 * builds an empty named asset for each entry through the class's registered factory and hands it
 * to the asset database. The second fills in the fields, by which time a name can resolve to an
 * asset from a later file, or to one that refers back. Classes must be registered before the
 * folder is loaded.
 */
#include "engine/assets/asset_files.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/lifetime.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/serialization/json_serializer.h"

namespace Engine {
namespace {

// Each room registers its own classes; the table stays for the program, like the code.
std::map<std::string, AssetFiles::Factory, std::less<>>& Factories() {
  // Built on the first call, so a class may register during static initialisation, whichever
  // source file runs first.
  static std::map<std::string, AssetFiles::Factory, std::less<>> factories;
  return factories;
}

DataAsset* CreateFromEntry(const std::string& file, const Json& entry) {
  const auto cls = entry.is_object() ? entry.find("class") : entry.end();
  const auto name = entry.is_object() ? entry.find("name") : entry.end();
  // The object test comes first: for a non-object entry both iterators are just `end()` and are
  // never dereferenced.
  if (!entry.is_object() || cls == entry.end() || !cls->is_string() || name == entry.end() ||
      !name->is_string()) {
    Log::Error("Asset file " + file + ": each asset needs a \"class\" and a \"name\" text.");
    return nullptr;
  }
  const auto factory = Factories().find(cls->get<std::string>());
  if (factory == Factories().end()) {
    Log::Error("Asset file " + file + " names the unknown class \"" + cls->get<std::string>() +
               "\".");
    return nullptr;
  }
  std::unique_ptr<DataAsset> asset = factory->second();
  // Named before it is added and long before it is filled, because `FindByName` must already match
  // it when other assets' fields are read.
  asset->SetName(name->get<std::string>());
  return AssetDatabase::Add(std::move(asset));
}

struct Pending {
  std::string file;
  DataAsset* asset;
  Json fields;
};

}  // namespace

void AssetFiles::Register(const std::string& className, Factory factory) {
  // Registering a name again replaces its earlier factory.
  Factories()[className] = std::move(factory);
}

// When several assets fit, the first in load order wins.
Object* AssetFiles::FindByName(const std::string& name, const ObjectClass& target) {
  for (DataAsset* asset : AssetDatabase::All()) {
    if (asset->Name() == name && target.IsInstance(asset)) return asset;
  }
  return nullptr;
}

std::size_t AssetFiles::LoadFolder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // The `error_code` overloads end the walk on an error instead of throwing; files found up to
  // then still load.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file() && name.ends_with(".asset.json")) files.push_back(it->path());
  }
  if (ec) Log::Error("Could not list the asset folder " + folder.string() + ": " + ec.message());
  // Directory order is unspecified; sorting fixes the load order, and with it which of two assets
  // with the same name is found.
  std::sort(files.begin(), files.end());

  std::vector<Pending> pending;
  for (const auto& path : files) {
    const std::string file = path.string();
    std::string error;
    std::optional<std::string> text = ReadAllText(path, error);
    Json json;
    if (!text) {
      Log::Error(error);
      continue;
    }
    if (auto parseError = internal::ParseObject(*text, json)) {
      Log::Error("Asset file " + file + ": " + *parseError);
      continue;
    }
    // A file holds one asset, or several under "assets".
    std::vector<const Json*> entries;
    if (const auto many = json.find("assets"); many != json.end() && many->is_array()) {
      for (const Json& entry : *many) entries.push_back(&entry);
    } else {
      entries.push_back(&json);
    }
    for (const Json* entry : entries) {
      if (DataAsset* asset = CreateFromEntry(file, *entry)) {
        const auto fields = entry->find("fields");
        // The fields are copied because `json`, which `entry` points into, dies at the end of this
        // file's turn.
        pending.push_back({file, asset, fields != entry->end() ? *fields : Json::object()});
      }
    }
  }

  JsonReferences byName;
  byName.find = &AssetFiles::FindByName;
  std::size_t loaded = 0;
  for (Pending& p : pending) {
    if (auto error = JsonSerializer::FromJsonValueOverwrite(p.fields, *p.asset, &byName)) {
      Log::Error("Asset file " + p.file + ": " + *error + "; the asset is left out.");
      // The asset is already in the database, so a failed fill must destroy it; the file's other
      // entries are kept.
      DestroyImmediate(p.asset);
      continue;
    }
    ++loaded;
  }
  return loaded;
}

}  // namespace Engine
