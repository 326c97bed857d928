#pragma once
/// Localization tables: translated texts by key and language.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/core/field_visitor.h"

namespace Corvane {

/// A flat list of (key, language, value) entries. The editing operations keep keys lower-case
/// and at most one entry per (key, language); authored data is taken as it is, and lookups let
/// the first entry in list order win. Every operation that takes a key lower-cases it first and
/// then compares exactly, so an entry stored with capitals is never found.
class Localization : public Engine::DataAsset {
 public:
  enum class Languages : int32_t { EN = 0, ZH = 1, RU = 2, ES = 3, DE = 4, PT = 5, FR = 6 };
  /// Every language, in numeric order.
  static constexpr Languages AllLanguages[] = {Languages::EN, Languages::ZH, Languages::RU,
                                               Languages::ES, Languages::DE, Languages::PT,
                                               Languages::FR};

  struct LocalizationEntry {
    std::string Key;
    Languages Language = Languages::EN;
    std::string Value;

    void Serialize(Engine::FieldVisitor& v) {
      Engine::Field(v, "Key", Key);
      Engine::Field(v, "Language", Language);
      Engine::Field(v, "Value", Value);
    }
    bool operator==(const LocalizationEntry&) const = default;
  };

  /// The member name of `language` ("RU"), or its number when it is no member.
  [[nodiscard]] static std::string LanguageName(Languages language);
  /// The language whose lower-case code is `code` ("de"), or nothing.
  [[nodiscard]] static std::optional<Languages> LanguageFromCode(std::string_view code);

  /// Removes all entries.
  void Clear();
  /// Gives every key that has an entry in some language an entry in every language.
  void RestoreMissingEntries();
  /// Appends an empty `lang` entry for each key that has entries in other languages only, in
  /// order of the key's first occurrence. Keys are taken as stored.
  void RestoreMissingEntries(Languages lang);
  /// Adds `entry` with its key lower-cased. An entry of the same key and language is replaced
  /// in place when `rewrite` is set; otherwise the call returns false and changes nothing, as it
  /// does for an empty key. New entries go to the end.
  bool AddEntry(const LocalizationEntry& entry, bool rewrite);
  /// Removes the first entry of this key and language; false when there is none.
  bool RemoveEntry(std::string_view key, Languages lang);
  /// The entries of `key` (all keys when empty), of `lang` when given, in list order.
  [[nodiscard]] std::vector<LocalizationEntry> GetEntries(
      std::string_view key, std::optional<Languages> lang = std::nullopt) const;
  /// Appends an empty entry of `key` for every language that lacks one.
  void AddKey(std::string_view key);
  /// Removes every entry of `key`, in all languages.
  void RemoveKey(std::string_view key);
  /// The distinct keys in order of first occurrence; with `lang`, only the keys whose first
  /// entry in the list is in that language.
  [[nodiscard]] std::vector<std::string> GetKeys(
      std::optional<Languages> lang = std::nullopt) const;
  /// The value of the first entry of this key and language (which may be empty). When there is
  /// none: the empty string, and with `logError` the error
  /// "Localization failure: key[k] lang [L] not found in [table];" in the log. No fallback to
  /// another language happens here.
  [[nodiscard]] std::string GetValue(std::string_view key, Languages lang, bool logError) const;
  /// The same without a copy: the table's own value, or nullptr when there is none.
  [[nodiscard]] const std::string* FindValue(std::string_view key, Languages lang,
                                             bool logError) const;

  void Serialize(Engine::FieldVisitor& v) override { Engine::Field(v, "_entries", _entries); }

 private:
  std::vector<LocalizationEntry> _entries;
};

}  // namespace Corvane
