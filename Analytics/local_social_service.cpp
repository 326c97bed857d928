/*
 * Keeps the unlocked ids in memory and mirrors them to a JSON file. The first `Initialize` loads
 * that file; until then unlocking is refused, and a successful unlock writes the whole list again.
 */
#include "Analytics/local_social_service.h"

#include <algorithm>

#include "Corvane/save_load_file.h"
#include "engine/core/log.h"

namespace Analytics {
namespace {

std::string FilePath() {
  return Corvane::SaveLoadFile::PathInPersistentFolder(LocalSocialService::kFileName);
}

}  // namespace

void LocalSocialService::Initialize(Callback onComplete, Callback /*onVisibility*/) {
  if (!initialized_) {
    initialized_ = true;
    if (const auto text = Corvane::SaveLoadFile::Read(FilePath())) {
      // With exceptions off, malformed text gives a discarded value, which is not an object and so
      // ends in the move-aside branch.
      const Engine::Json root = Engine::Json::parse(*text, nullptr, false);
      const auto ids = root.is_object() ? root.find("achievements") : root.end();
      // One entry that is not a string rejects the whole list; nothing is loaded in part.
      if (ids == root.end() || !ids->is_array() ||
          !std::all_of(ids->begin(), ids->end(), [](const auto& id) { return id.is_string(); })) {
        Corvane::SaveLoadFile::MoveAsideUnreadable(
            FilePath(), "it is not an object with an \"achievements\" list of names");
      } else {
        // Repeated ids are kept once: a, b, a loads as a, b.
        for (const auto& id : *ids)
          if (!IsUnlocked(id.template get<std::string>()))
            unlocked_.push_back(id.template get<std::string>());
      }
    }
  }
  if (onComplete) onComplete(true);
}

bool LocalSocialService::UnlockAchievement(std::string_view id) {
  if (!initialized_ || id.empty() || IsUnlocked(id)) return false;
  unlocked_.emplace_back(id);
  (void)Corvane::SaveLoadFile::Write(FilePath(), Engine::Json{{"achievements", unlocked_}}.dump(2));
  return true;
}

bool LocalSocialService::IsUnlocked(std::string_view id) const {
  return std::find(unlocked_.begin(), unlocked_.end(), id) != unlocked_.end();
}

}  // namespace Analytics
