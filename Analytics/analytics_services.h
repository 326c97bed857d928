#pragma once
/// The analytics and social services the game reports to, behind interfaces of ours, and the
/// room that holds the pair used in this run.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/serialization/json_serializer.h"

namespace Analytics {

/// Records how the game is played.
class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;
  /// Starts the service with its project settings. A repeated call is ignored.
  virtual void Initialize() = 0;
  [[nodiscard]] virtual bool IsInitialized() const = 0;
  /// Records the event `name` with `fields` (a JSON object); ignored before `Initialize`.
  virtual void Record(std::string_view name, const Engine::Json& fields) = 0;
};

/// Keeps the player's achievements.
class ISocialService {
 public:
  /// Told whether the service started / whether its own screens are showing.
  using Callback = std::function<void(bool)>;
  virtual ~ISocialService() = default;
  /// Starts the service; `onComplete` (when set) hears whether it did. A repeated call is
  /// ignored apart from `onComplete`, which hears true.
  virtual void Initialize(Callback onComplete, Callback onVisibility) = 0;
  [[nodiscard]] virtual bool IsInitialized() const = 0;
  /// Unlocks the achievement `id`; true the first time, false when it already was unlocked or
  /// the service has not started.
  virtual bool UnlockAchievement(std::string_view id) = 0;
  [[nodiscard]] virtual bool IsUnlocked(std::string_view id) const = 0;
};

/// An analytics service that records nothing: the player switched analytics off.
class NoAnalyticsService final : public IAnalyticsService {
 public:
  void Initialize() override { initialized_ = true; }
  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  void Record(std::string_view, const Engine::Json&) override {}

 private:
  bool initialized_ = false;
};

/// The services of this run: the local ones unless others were put in their place. Dropped,
/// with whatever they still hold, by the engine's shutdown.
class Services {
 public:
  Services() = delete;
  [[nodiscard]] static IAnalyticsService& Analytics();
  [[nodiscard]] static ISocialService& Social();
  /// Puts `service` in place of the present one, which is dropped.
  static void Use(std::unique_ptr<IAnalyticsService> service);
  static void Use(std::unique_ptr<ISocialService> service);
};

}  // namespace Analytics
