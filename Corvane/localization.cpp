/*
 * Edits and searches one flat list of translations by linear scan. Methods that take a key fold
 * its case first and compare it exactly with the stored keys, whereas restoring missing entries
 * and listing keys use stored keys unchanged. List order carries meaning: lookups stop at the
 * first match, and a replaced entry keeps its position.
 */
#include "Corvane/localization.h"

#include <algorithm>
#include <set>

#include "Corvane/internal/text.h"
#include "engine/core/log.h"

namespace Corvane {
namespace {

using Entry = Localization::LocalizationEntry;

// Both arrays are indexed by the language number, so their order must follow the enumeration: DE
// is 4 and finds "DE" and "de". A new language needs an entry in each, and in `AllLanguages`.
constexpr const char* kNames[] = {"EN", "ZH", "RU", "ES", "DE", "PT", "FR"};
constexpr const char* kCodes[] = {"en", "zh", "ru", "es", "de", "pt", "fr"};

std::string LowerKey(std::string_view key) { return internal::FoldCase(key); }

}  // namespace

std::string Localization::LanguageName(Languages language) {
  const auto number = static_cast<int32_t>(language);
  if (number >= 0 && number < static_cast<int32_t>(std::size(kNames))) return kNames[number];
  return std::to_string(number);
}

std::optional<Localization::Languages> Localization::LanguageFromCode(std::string_view code) {
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    // The match is exact, so "DE" or "de-DE" finds nothing.
    if (code == kCodes[i]) return static_cast<Languages>(i);
  }
  return std::nullopt;
}

void Localization::Clear() { _entries.clear(); }

void Localization::RestoreMissingEntries() {
  for (Languages lang : AllLanguages) RestoreMissingEntries(lang);
}

void Localization::RestoreMissingEntries(Languages lang) {
  std::set<std::string> present;
  for (const Entry& entry : _entries) {
    if (entry.Language == lang) present.insert(entry.Key);
  }
  // Keys are collected before anything is appended, because growing `_entries` while iterating
  // over it would invalidate the iterators.
  std::vector<std::string> others;
  std::set<std::string> seen;
  for (const Entry& entry : _entries) {
    // `insert` reports whether the key was new, which drops repeats and keeps first-occurrence
    // order.
    if (entry.Language != lang && seen.insert(entry.Key).second) others.push_back(entry.Key);
  }
  for (const std::string& key : others) {
    if (!present.contains(key)) _entries.push_back({key, lang, {}});
  }
}

bool Localization::AddEntry(const LocalizationEntry& entry, bool rewrite) {
  if (entry.Key.empty()) return false;
  Entry added = entry;
  added.Key = LowerKey(entry.Key);
  auto at = _entries.end();
  for (auto it = _entries.begin(); it != _entries.end(); ++it) {
    if (it->Key == added.Key && it->Language == added.Language) {
      if (!rewrite) return false;
      // `erase` returns the position after the removed entry, and inserting there restores the
      // place: replacing b in a, b, c erases it, then inserts before c. Without a match, `at`
      // stays at the end.
      at = _entries.erase(it);
      break;
    }
  }
  _entries.insert(at, std::move(added));
  return true;
}

bool Localization::RemoveEntry(std::string_view key, Languages lang) {
  if (key.empty()) return false;
  const std::string lower = LowerKey(key);
  const auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) {
    return e.Key == lower && e.Language == lang;
  });
  if (it == _entries.end()) return false;
  _entries.erase(it);
  return true;
}

std::vector<Localization::LocalizationEntry> Localization::GetEntries(
    std::string_view key, std::optional<Languages> lang) const {
  const std::string lower = LowerKey(key);
  std::vector<Entry> found;
  for (const Entry& entry : _entries) {
    // An empty key switches this filter off.
    if (!key.empty() && entry.Key != lower) continue;
    if (lang && entry.Language != *lang) continue;
    found.push_back(entry);
  }
  return found;
}

void Localization::AddKey(std::string_view key) {
  if (key.empty()) return;
  const std::string lower = LowerKey(key);
  std::set<Languages> present;
  for (const Entry& entry : _entries) {
    if (entry.Key == lower) present.insert(entry.Language);
  }
  for (Languages lang : AllLanguages) {
    // The new value is empty, so a later lookup finds an empty text instead of reporting the key
    // as missing.
    if (!present.contains(lang)) _entries.push_back({lower, lang, {}});
  }
}

void Localization::RemoveKey(std::string_view key) {
  if (key.empty()) return;
  const std::string lower = LowerKey(key);
  std::erase_if(_entries, [&](const Entry& e) { return e.Key == lower; });
}

std::vector<std::string> Localization::GetKeys(std::optional<Languages> lang) const {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const Entry& entry : _entries) {
    // The key is recorded before the language test. If "ok" appears first in EN and then in RU,
    // asking for RU leaves it out.
    if (!seen.insert(entry.Key).second) continue;  // only a key's first entry decides
    if (lang && entry.Language != *lang) continue;
    keys.push_back(entry.Key);
  }
  return keys;
}

std::string Localization::GetValue(std::string_view key, Languages lang, bool logError) const {
  const std::string* value = FindValue(key, lang, logError);
  // Returns a copy, which stays valid when the table is edited later.
  return value != nullptr ? *value : std::string();
}

// The returned pointer leads into `_entries`, so adding or removing entries can invalidate it; use
// it before the table changes.
const std::string* Localization::FindValue(std::string_view key, Languages lang,
                                           bool logError) const {
  // Texts are translated as their menus open: the folded key's room is kept.
  thread_local std::string lower;
  internal::FoldCase(key, lower);
  for (const Entry& entry : _entries) {
    if (entry.Key == lower && entry.Language == lang) return &entry.Value;
  }
  if (logError) {
    // The message shows the folded key, which may differ in case from what the caller passed.
    Engine::Log::Error("Localization failure: key[" + lower + "] lang [" + LanguageName(lang) +
                       "] not found in [" + Name() + "];");
  }
  return nullptr;
}

}  // namespace Corvane
