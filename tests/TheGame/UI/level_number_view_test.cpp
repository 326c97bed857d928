/*
 * Checks the text that numbers levels continuously across locations. The shown number is the sum
 * of the level counts of the earlier locations plus the zero-based current level plus one. It is
 * worked out on enabling, so tests set the storage first or toggle the view afterwards.
 */
#include "TheGame/UI/level_number_view.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "progress_views.h"

#include "engine/core/scene_object.h"

namespace {

using TheGame::AreaKeys;

class LevelNumberView : public test::ProgressViews {
 protected:
  TheGame::UI::LevelNumberView* Make() {
    Engine::SceneObject* object = Engine::SceneObject::Create("Level number");
    object->SetActive(false);
    auto* view = object->AddComponent<TheGame::UI::LevelNumberView>();
    view->TargetText = object->AddComponent<Engine::RichTextLabel>();
    object->SetActive(true);
    return view;
  }
};

// The plain use: enabling shows the level counted across every location before this one.
TEST_F(LevelNumberView, CountsTheLevelsOfEveryEarlierLocation) {
  Author({10, 12, 3, 3, 3});
  struct Case {
    AreaKeys area;
    int level;
    const char* shown;
  };
  // With counts 10, 12, 3, 3, 3, level 4 of the third location gives 10 + 12 + 4 + 1 = 27, and
  // level 2 of the fifth gives 28 + 2 + 1 = 31.
  for (const Case& c : {Case{AreaKeys::Location1, 0, "1"}, Case{AreaKeys::Location1, 9, "10"},
                        Case{AreaKeys::Location2, 0, "11"}, Case{AreaKeys::Location3, 4, "27"},
                        Case{AreaKeys::Location5, 2, "31"}}) {
    storage->SetCurrentArea(c.area);
    storage->SetCurrentLevel(c.level);
    // A new view per case, since an existing one would keep its old number.
    EXPECT_EQ(Make()->TargetText->GetText(), c.shown)
        << "location " << static_cast<int>(c.area) << " level " << c.level;
  }
}

TEST_F(LevelNumberView, ShowsTheProgressOfTheLastEnableOnly) {
  Author({6, 6, 6, 6, 6});
  TheGame::UI::LevelNumberView* view = Make();
  storage->SetCurrentLevel(3);
  EXPECT_EQ(view->TargetText->GetText(), "1");
  // Toggling the component is enough to refresh the text: level 3 now shows as 4.
  view->SetEnabled(false);
  view->SetEnabled(true);
  EXPECT_EQ(view->TargetText->GetText(), "4");
}

}  // namespace
