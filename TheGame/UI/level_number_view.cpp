/*
 * Turns the current area and the level index within it into one running number across areas,
 * refreshed on each enable.
 */
#include "TheGame/UI/level_number_view.h"

#include <string>

#include "TheGame/game_data_library.h"
#include "TheGame/persistent_data_storage.h"
#include "engine/core/field_visitor.h"

namespace TheGame::UI {

void LevelNumberView::Refresh() {
  const PersistentDataStorage* progress = PersistentDataStorage::Instance();
  const GameDataLibrary* library = GameDataLibrary::Instance();
  const AreaKeys current = progress->CurrentArea();
  int32_t sum = 0;
  for (int32_t area = 0; area <= static_cast<int32_t>(AreaKeys::Location5); ++area) {
    // The current area adds its zero-based level and ends the loop: after areas of 5 and 4 levels,
    // level 3 gives 5 + 4 + 3, shown as 13.
    if (area == static_cast<int32_t>(current)) {
      sum += progress->CurrentLevel();
      break;
    }
    sum += static_cast<int32_t>((*library)[static_cast<AreaKeys>(area)].Levels.size());
  }
  TargetText.Required("LevelNumberView.TargetText").SetText(std::to_string(sum + 1));
}

void LevelNumberView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "TargetText", TargetText);
}

}  // namespace TheGame::UI
