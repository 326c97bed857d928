/*
 * Turns events into single JSON lines for a line appender, whose presence doubles as the started
 * flag: without it, recording and flushing do nothing.
 */
#include "Analytics/local_analytics_service.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/time.h"

namespace Analytics {

LocalAnalyticsService::~LocalAnalyticsService() {
  if (appender_) Record("quit", Engine::Json::object());
}

void LocalAnalyticsService::Initialize() {
  if (appender_) return;
  appender_ = std::make_unique<Engine::LineAppender>(Engine::LineAppender::Settings{
      .path = Engine::Application::PersistentDataPath() / settings_.fileName,
      .rotateAt = settings_.rotateAt});
  // Must follow the creation of the appender, or `Record` would drop this event.
  Record("run_start",
         {{"version", Engine::Application::Version()},
          {"platform", std::string(Engine::PlatformName(Engine::Application::Platform()))}});
}

void LocalAnalyticsService::Record(std::string_view name, const Engine::Json& fields) {
  if (!appender_) return;
  Engine::Json line = {{"event", name},
                       {"time", std::round(Engine::Time::Unscaled() * 1000.0) / 1000.0}};
  // Copied after the fixed keys, so a field named "event" or "time" replaces the fixed value.
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  // Invalid UTF-8 is replaced here; the default handler would throw.
  appender_->Append(line.dump(-1, ' ', false, Engine::Json::error_handler_t::replace));
}

void LocalAnalyticsService::Flush() {
  if (appender_) appender_->Flush();
}

}  // namespace Analytics
