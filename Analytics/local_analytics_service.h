#pragma once
/// `LocalAnalyticsService`: a private record of how the game is played, kept as JSON lines in the
/// data folder and never sent anywhere. `lifter --stats` reads it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Analytics/analytics_services.h"
#include "engine/serialization/line_appender.h"

namespace Analytics {

class LocalAnalyticsService final : public IAnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  struct Settings {
    /// In the persistent data folder.
    std::string fileName = kFileName;
    /// The file moves to `<file>.1` before it grows past this many bytes.
    std::size_t rotateAt = std::size_t{1} << 20;
  };

  LocalAnalyticsService() = default;
  explicit LocalAnalyticsService(Settings settings) : settings_(std::move(settings)) {}
  /// Records "quit" when it was initialized, and writes what is queued.
  ~LocalAnalyticsService() override;

  /// Opens the file in the data folder and records "run_start" with the version and the
  /// platform. A repeated call is ignored: the run keeps its one file.
  void Initialize() override;
  [[nodiscard]] bool IsInitialized() const override { return appender_ != nullptr; }
  /// Appends `{"event":name,"time":<seconds since start>,...fields}` as one line; the frame
  /// does not wait for the disk.
  void Record(std::string_view name, const Engine::Json& fields) override;
  /// Waits until every recorded event is in the file.
  void Flush();

 private:
  Settings settings_;
  std::unique_ptr<Engine::LineAppender> appender_;
};

}  // namespace Analytics
