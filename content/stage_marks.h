#pragma once
/// What the lifts leave behind: the stage's floor as a tile map per location, whose mask keeps
/// the marks on it; the chalk and sweat effects with their decal pictures; and the component
/// that spawns them while the lifter grips and presses.

#include "Corvane/VFX/vfx_particles.h"
#include "TheGame/mass_spawner.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Content {

/// Template names of the two effects.
inline constexpr const char* kChalkPuffTemplate = "Chalk Puff";
inline constexpr const char* kSweatDropsTemplate = "Sweat Drops";

/// Floor materials of the stage, one per location.
enum class StageFloor { Planks, Mats, Stone };
[[nodiscard]] StageFloor FloorOfLocation(int location);

/// Makes the decal pictures, the floor atlases and the two effect templates. Idempotent.
void BuildMarkTemplates();
/// Adds the stage's floor to a location's scenery: a tile map across the stage's face and the
/// mask that clips the marks to it.
void AddStageFloor(Engine::Transform* scenery, int location);
/// Puts the decal canvas on the stage (the object that the particles hit) and returns the
/// object whose renderer shows the marks.
Engine::SceneObject* AddStageCanvas(Engine::SceneObject& stage);

/// Chalk from the hands when the lifter grips the bar; sweat from the head while the press
/// goes on. The effects come from the mass spawner's pools and paint the stage where they land.
class LiftMarks : public Engine::Component {
 public:
  Engine::Ref<TheGame::MassSpawner> Spawner;
  Engine::Ref<Engine::Transform> LeftHand;
  Engine::Ref<Engine::Transform> RightHand;
  Engine::Ref<Engine::Transform> Head;
  /// Where the effects attach and sort above: the stage's marks.
  Engine::Ref<Engine::SceneObject> Surface;
  /// Seconds between two sweat drops while pressing.
  float SweatInterval = 0.45f;

  /// A puff of chalk at each hand.
  void Chalk();
  void StartSweating() { _sweating = true; }
  void StopSweating() { _sweating = false; }

  void Update() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void Spawn(const char* templateName, Engine::Vector3 at);

  bool _sweating = false;
  float _untilSweat = 0;
};

}  // namespace Content
