/*
 * Holds the player's progress, saves and loads it as one file, and repairs loaded values that the
 * game data cannot play. The setters store a change and then raise an event, whereas loading,
 * `Reset` and the repair write the fields directly and stay silent. The repair works on local
 * copies and assigns them together at the end, so an exception on the way leaves the progress as
 * it was. The helpers at the top check enum ranges and collect the repairs into one log message.
 */
#include "TheGame/persistent_data_storage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Corvane/asset_singleton.h"
#include "TheGame/exceptions.h"
#include "TheGame/game_data_library.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"

namespace TheGame {
namespace {

// Relies on the enum's values running without gaps from 0 to `LastValue`. A loaded number can lie
// outside that range, as the cast from an integer does not check it.
template <class EnumType>
bool IsMember(EnumType value) {
  const auto raw = static_cast<int32_t>(value);
  return raw >= 0 && raw <= static_cast<int32_t>(LastValue<EnumType>);
}

template <class EnumType>
std::string Number(EnumType value) {
  return std::to_string(static_cast<int32_t>(value));
}

/// The repairs of one load, by kind: the first few of a kind are named and the rest counted, so
/// that a file with a hundred thousand bad entries still gives one short log line.
class RepairList {
 public:
  enum Kind { Area, Level, Character, UnknownEntry, DuplicateEntry, NotANumber, Order, Missing };

  // `describe` is called just for the first `kNamed` repairs of a kind, so the text of later ones
  // is never built.
  template <class Describe>
  void Add(Kind kind, Describe describe) {
    // A linear search is enough for the handful of kinds, and appending new groups keeps the log
    // in the order in which kinds first appeared.
    auto it =
        std::find_if(kinds_.begin(), kinds_.end(), [&](const Group& g) { return g.kind == kind; });
    if (it == kinds_.end()) it = kinds_.insert(kinds_.end(), Group{kind, {}, 0});
    if (it->named.size() < kNamed) it->named.push_back(describe());
    ++it->count;
  }

  [[nodiscard]] bool Empty() const { return kinds_.empty(); }

  [[nodiscard]] std::string Text() const {
    std::string text;
    for (const Group& group : kinds_) {
      for (const std::string& repair : group.named) text += (text.empty() ? "" : "; ") + repair;
      // With 10 duplicates, 3 are named and the text ends in "and 7 more like it".
      if (group.count > group.named.size())
        text += " and " + std::to_string(group.count - group.named.size()) + " more like it";
    }
    return text;
  }

 private:
  static constexpr std::size_t kNamed = 3;
  struct Group {
    Kind kind;
    std::vector<std::string> named;
    std::size_t count;
  };
  std::vector<Group> kinds_;
};

}  // namespace

Engine::Ref<PersistentDataStorage> PersistentDataStorage::_instance;

PersistentDataStorage* PersistentDataStorage::Instance() {
  return Corvane::ResolveSingleAsset(_instance, Exceptions::PersistentDataStorageMustBeUnique);
}

std::string PersistentDataStorage::FileFullPath() const {
  return Corvane::SaveLoadFile::PathInPersistentFolder(FileName);
}

void PersistentDataStorage::SaveToFile(bool compressed) {
  (void)Corvane::SaveLoadFile::Save(*this, FileFullPath(), compressed);
}

bool PersistentDataStorage::LoadFromFile() {
  return Corvane::SaveLoadFile::Load(*this, FileFullPath());
}

void PersistentDataStorage::SetCurrentArea(AreaKeys value) {
  // Setting the same value again raises no event. The field is assigned before `Invoke`, so a
  // listener that reads the getter sees the new value.
  if (value == _currentArea) return;
  _currentArea = value;
  OnCurrentAreaChange.Invoke(value);
}

void PersistentDataStorage::SetCurrentLevel(int32_t value) {
  if (value == _currentLevel) return;
  _currentLevel = value;
  OnCurrentLevelChange.Invoke(value);
}

void PersistentDataStorage::SetCurrentCharacter(CharacterKeys value) {
  if (value == _currentCharacter) return;
  _currentCharacter = value;
  OnCurrentCharacterChange.Invoke(value);
}

void PersistentDataStorage::Reset() {
  // Looked up before any field is changed, so a failing lookup leaves the old progress whole.
  const CharacterKeys defaultCharacter = GameDataLibrary::Instance()->DefaultCharacter();
  _currentArea = AreaKeys::Location1;
  _currentLevel = 0;
  _currentCharacter = defaultCharacter;
  Progression.clear();
  ApplyLastSkin = false;
  // The bound is inclusive because `LastValue` is itself a character: keys 0 to 4 give five
  // entries.
  for (int32_t i = 0; i <= static_cast<int32_t>(LastValue<CharacterKeys>); ++i) {
    CharacterProgress& entry = Progression.emplace_back();
    entry.Key = static_cast<CharacterKeys>(i);
    entry._progress = entry.Key == _currentCharacter ? 1.0f : 0.0f;
  }
}

bool PersistentDataStorage::RepairForPlay(const GameDataLibrary& library) {
  RepairList repairs;

  const AreaKeys area = IsMember(_currentArea) ? _currentArea : AreaKeys::Location1;
  if (area != _currentArea)
    repairs.Add(RepairList::Area, [&] {
      return std::string("_currentArea " + Number(_currentArea) + " is no location, set to 0");
    });

  // Read before anything is assigned, so that a library without this location changes nothing.
  const auto levelCount = static_cast<int32_t>(library[area].Levels.size());
  // With 3 levels, 7 becomes 2 and -1 becomes 0. An empty location is handled apart, since
  // `std::clamp` is undefined when the upper bound, here -1, is below the lower one.
  const int32_t level = levelCount == 0 ? 0 : std::clamp(_currentLevel, 0, levelCount - 1);
  if (level != _currentLevel) {
    repairs.Add(RepairList::Level, [&] {
      return std::string("_currentLevel " + std::to_string(_currentLevel) + " is outside the " +
                         std::to_string(levelCount) + " levels of location " + Number(area) +
                         ", set to " + std::to_string(level));
    });
  }

  CharacterKeys fallback = library.DefaultCharacter();
  // The library's own default may be out of range too, and `fallback` must be a real key because
  // it also decides which missing entry starts at 1.
  if (!IsMember(fallback)) fallback = CharacterKeys::Thinman;
  const CharacterKeys character = IsMember(_currentCharacter) ? _currentCharacter : fallback;
  if (character != _currentCharacter) {
    repairs.Add(RepairList::Character, [&] {
      return std::string("_currentCharacter " + Number(_currentCharacter) +
                         " is no character, set to " + Number(character));
    });
  }

  // One slot per character; the first entry of a key wins, as it is the one the game reads.
  std::vector<std::optional<CharacterProgress>> slots(
      static_cast<std::size_t>(LastValue<CharacterKeys>) + 1);
  bool reordered = false;
  int32_t previousKey = -1;
  for (const CharacterProgress& entry : Progression) {
    const std::string key = Number(entry.Key);
    if (!IsMember(entry.Key)) {
      repairs.Add(RepairList::UnknownEntry, [&] {
        return std::string("Progression entry of unknown character " + key + " dropped");
      });
      continue;
    }
    // The membership check above keeps this index inside `slots`, which has one place for each
    // valid key.
    std::optional<CharacterProgress>& slot = slots[static_cast<std::size_t>(entry.Key)];
    if (slot) {
      repairs.Add(RepairList::DuplicateEntry, [&] {
        return std::string("duplicate Progression entry of character " + key + " dropped");
      });
      continue;
    }
    slot = entry;
    // Catches NaN and both infinities; a finite value is kept as it is, even outside 0 to 1.
    if (!std::isfinite(slot->_progress)) {
      repairs.Add(RepairList::NotANumber, [&] {
        return std::string("progress of character " + key + " was not a number, set to 0");
      });
      slot->_progress = 0.0f;
    }
    // Compares neighbours among the kept entries: keys 0, 2, 1 set the flag at 1, since 1 is below
    // 2. Dropped entries skip this step and do not count as disorder.
    reordered = reordered || static_cast<int32_t>(entry.Key) < previousKey;
    previousKey = static_cast<int32_t>(entry.Key);
  }
  if (reordered)
    repairs.Add(RepairList::Order,
                [&] { return std::string("Progression put in character order"); });

  std::vector<CharacterProgress> progression;
  progression.reserve(slots.size());
  // Walking the slots by index yields key order by itself, so no sort is needed.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i]) {
      progression.push_back(*slots[i]);
      continue;
    }
    CharacterProgress& added = progression.emplace_back();
    added.Key = static_cast<CharacterKeys>(i);
    // The fallback character is added as unlocked, so that a file with an empty list still gives
    // the player one usable character.
    added._progress = added.Key == fallback ? 1.0f : 0.0f;
    repairs.Add(RepairList::Missing, [&] {
      return std::string("missing Progression entry of character " + std::to_string(i) +
                         " added at " + (added._progress == 1.0f ? "1" : "0"));
    });
  }

  // No repair means that the locals equal the fields, so nothing needs to be assigned or logged.
  if (repairs.Empty()) return false;
  _currentArea = area;
  _currentLevel = level;
  _currentCharacter = character;
  Progression = std::move(progression);

  std::string message =
      std::string("The progress (") + FileName + ") could not be played and was repaired: ";
  Engine::Log::Warning(message + repairs.Text() + ".");
  return true;
}

// The events and the cached `_instance` are left out, as they belong to the running program and
// not to the progress.
void PersistentDataStorage::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "_currentArea", _currentArea);
  Engine::Field(v, "_currentLevel", _currentLevel);
  Engine::Field(v, "_currentCharacter", _currentCharacter);
  Engine::Field(v, "Progression", Progression);
  Engine::Field(v, "ApplyLastSkin", ApplyLastSkin);
}

}  // namespace TheGame
