/*
 * Keeps one analytics and one social service in an engine subsystem; the accessors and both
 * replacements reach them through the same room.
 */
#include "Analytics/analytics_services.h"

#include "Analytics/local_analytics_service.h"
#include "Analytics/local_social_service.h"
#include "engine/core/runtime.h"

namespace Analytics {
namespace {

class ServicesRoom final : public Engine::Subsystem {
 public:
  std::unique_ptr<IAnalyticsService> analytics = std::make_unique<LocalAnalyticsService>();
  std::unique_ptr<ISocialService> social = std::make_unique<LocalSocialService>();
};

ServicesRoom& Room() { return Engine::Runtime::Get<ServicesRoom>(); }

}  // namespace

// The reference points at the object the room owns, so it dangles once `Use` replaces that
// service.
IAnalyticsService& Services::Analytics() { return *Room().analytics; }
ISocialService& Services::Social() { return *Room().social; }
void Services::Use(std::unique_ptr<IAnalyticsService> service) {
  Room().analytics = std::move(service);
}
void Services::Use(std::unique_ptr<ISocialService> service) { Room().social = std::move(service); }

}  // namespace Analytics
