#pragma once
/// Localization tables: translated texts by key and language.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/serialization/field_visitor.h"

namespace Corvane {

class Localization : public Engine::DataAsset {
 public:
  enum class Languages : int32_t { EN = 0, ZH = 1, RU = 2, ES = 3, DE = 4, PT = 5, FR = 6 };

  struct LocalizationEntry {
    std::string Key;
    Languages Language = Languages::EN;
    std::string Value;

    void Serialize(Engine::FieldVisitor& v) {
      Engine::Field(v, "Key", Key);
      Engine::Field(v, "Language", Language);
      Engine::Field(v, "Value", Value);
    }
  };

  void Serialize(Engine::FieldVisitor& v) override { Engine::Field(v, "_entries", _entries); }

 private:
  std::vector<LocalizationEntry> _entries;
};

}  // namespace Corvane
