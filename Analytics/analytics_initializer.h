#pragma once
/// `AnalyticsInitializer`: placed in the first scene, it starts the analytics and the social
/// services of the run.

#include "engine/core/component.h"
#include "engine/core/object.h"

class AnalyticsInitializer : public Engine::Component {
 public:
  /// The first instance of the run; a destroyed one reads as empty, so a later scene's copy
  /// takes its place. Never cleared otherwise.
  static inline Engine::Ref<AnalyticsInitializer> instance;

  /// Becomes `instance` when it is empty, else destroys its own scene object at the end of the
  /// frame; either way asks both services to initialise (they ignore a repeated request).
  void Awake() override;
};
