#pragma once
/// `LocalSocialService`: the player's achievements, kept in the data folder.

#include <string>
#include <string_view>
#include <vector>

#include "Analytics/analytics_services.h"

namespace Analytics {

class LocalSocialService final : public ISocialService {
 public:
  static constexpr const char* kFileName = "achievements.json";

  /// Reads the achievements already in the data folder; a damaged file is logged and put aside,
  /// and the player starts with none. A repeated call keeps what is unlocked.
  void Initialize(Callback onComplete, Callback onVisibility) override;
  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  /// Adds `id` and saves the file (off the main thread).
  bool UnlockAchievement(std::string_view id) override;
  [[nodiscard]] bool IsUnlocked(std::string_view id) const override;
  /// In the order they were unlocked.
  [[nodiscard]] const std::vector<std::string>& Unlocked() const { return unlocked_; }

 private:
  bool initialized_ = false;
  std::vector<std::string> unlocked_;
};

}  // namespace Analytics
