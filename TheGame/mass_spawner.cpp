/*
 * Creates the pool collection in `Awake` and fills it from the preload list in `Start`, which
 * dereferences the optional collection unchecked and therefore needs `Awake` to have run.
 */
#include "TheGame/mass_spawner.h"

#include "engine/core/field_visitor.h"

namespace TheGame {

void MassSpawner::PreloadRecord::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Template", Template);
  Engine::Field(v, "Count", Count);
}

void MassSpawner::Awake() {
  Singleton::Awake();
  _pools.emplace();
}

void MassSpawner::Start() {
  for (const PreloadRecord& record : Preload)
    (void)_pools->GetPool(record.Template, GetTransform(), record.Count);
}

void MassSpawner::Serialize(Engine::FieldVisitor& v) { Engine::Field(v, "Preload", Preload); }

}  // namespace TheGame
