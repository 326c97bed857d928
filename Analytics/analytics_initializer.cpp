/*
 * Settles which copy is kept, then starts both services, analytics first; the social one is given
 * no callbacks.
 */
#include "Analytics/analytics_initializer.h"

#include "Analytics/analytics_services.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"

void AnalyticsInitializer::Awake() {
  if (!instance)
    instance = this;
  else
    Engine::Destroy(GetSceneObject());
  Analytics::Services::Analytics().Initialize();
  Analytics::Services::Social().Initialize(nullptr, nullptr);
}
