#pragma once
/// `LevelManager`: builds the saved level on screen and advances the progress after a win.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Engine {
class FieldVisitor;
}

namespace TheGame {

/// Turns `PersistentDataStorage`'s location and level into the sky, the scenery and the two
/// weight plates of `GameDataLibrary`, and moves the progress on after a won level.
class LevelManager : public Engine::Component {
 public:
  LevelManager() = default;
  /// A copy remembers no instances, so that its build leaves the original's level alone.
  LevelManager(const LevelManager& other);

  /// Unlock progress added to the next locked character per won level (spelled as designed).
  float CharacterProgressionReword = 0.1f;
  /// Parent of the scenery; the scenery keeps its authored world placement under it.
  Engine::Ref<Engine::Transform> LocationRoot;
  /// Parent of the left plate, placed by the template's local placement.
  Engine::Ref<Engine::Transform> LeftWeightRoot;
  /// Parent of the right plate, placed by the template's local placement.
  Engine::Ref<Engine::Transform> RightWeightRoot;

  /// Builds the level at creation.
  void Awake() override;

  /// Sets the location's sky, destroys the previous scenery and plates at the end of the frame,
  /// then instantiates the current level's scenery and one plate per barbell end (each only
  /// when its template is set). Throws `Engine::NullReferenceException` when the location has no
  /// levels and `std::out_of_range` when `CurrentLevel` is outside them; the sky is set and the
  /// previous instances are destroyed in both cases.
  void BuildCurrentLevel();

  /// Advances to the next level, or to the first level of the next location, or stays on the
  /// very last level; adds `CharacterProgressionReword` to the first character below 1 (setting
  /// `ApplyLastSkin` once it reaches 1); stores location then level and saves the progress file.
  /// Throws `Engine::NullReferenceException`, changing nothing, when the location has no levels.
  void NextLevel();

  void Serialize(Engine::FieldVisitor& v) override;

 private:
  Engine::Ref<Engine::SceneObject> _locationInstance;
  Engine::Ref<Engine::SceneObject> _leftWeightInstance;
  Engine::Ref<Engine::SceneObject> _rightWeightInstance;
};

}  // namespace TheGame
