// The roster screen of the level: opened from the start screen, its pages turn by swipe, drag,
// keys and controller, and its choice dresses the lifter at once and is saved.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"

#include "Corvane/UI/menu_base2.h"
#include "Corvane/UI/text_localizator.h"
#include "Corvane/system_dependent_object_activator.h"
#include "TheGame/UI/characters_view.h"
#include "TheGame/character.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/on_game_loading.h"
#include "TheGame/persistent_data_storage.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/input/input_events.h"
#include "engine/input/key_code.h"
#include "engine/serialization/save_writer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_snap.h"
#include "engine/ui/selectable.h"

namespace {

using TheGame::CharacterKeys;
using Menu = Corvane::UI::MenuBase2;

// Every test starts with the roster already open, since the setup ends by tapping its button.
// Tests then act mostly through pointer, key and controller events, and read results from the
// objects in `level` and from the storage.
class RosterScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Application::ClearStartupHooksForTesting();
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::OnGameLoading::RegisterStartupHooks();
    Menu::RegisterStartupHooks();
    Corvane::SystemDependentObjectActivator::RegisterStartupHooks();
    Engine::Application::RunStartupHooks();
    // Three characters unlocked, the first one worn.
    TheGame::PersistentDataStorage* storage = Storage();
    // Done before the scene loads, so the screen is built with these unlocked. Indices 0 to 2 are
    // open and index 3 is the first locked one, which later tests rely on.
    for (int i = 0; i < 3; ++i) storage->Progression[static_cast<std::size_t>(i)].SetProgress(1);
    Content::RegisterLevelScene({},
                                [this](const Content::LevelSceneObjects& built) { level = built; });
    Engine::SceneManager::LoadSceneNow(Content::kLevelScene);
    runner.Step();
    Open();
  }
  void TearDown() override { Engine::Application::ClearStartupHooksForTesting(); }

  static TheGame::PersistentDataStorage* Storage() {
    return TheGame::PersistentDataStorage::Instance();
  }
  Engine::ScrollSnap& Scroll() const { return *level.ui.characters->CharactersScroll.Get(); }

  // Press and release fall in separate frames, so the game sees the pointer down in one and up in
  // the next.
  void TapAt(Engine::Vector2 at) {
    runner.PointerDown(at);
    runner.Step();
    runner.PointerUp(at);
    runner.Step();
  }
  void Open() {
    const auto at = Content::PressablePoint(level.ui.rosterButton);
    ASSERT_TRUE(at);
    TapAt(*at);
    // Running out of the 60 frames is no failure by itself; the state check below decides. As this
    // is the last call of the setup, a fatal failure here also keeps the test body from running.
    for (int i = 0; i < 60 && !Content::PressablePoint(level.ui.chooseButton); ++i) runner.Step();
    ASSERT_EQ(level.ui.rosterScreen->CurrentState(), Menu::MenuStates::Opened);
  }
  // The key is down for one frame; the 30 frames after its release let the page settle before a
  // test reads it.
  void Press(Engine::KeyCode key) {
    Engine::InputEvents::KeyDown(key);
    runner.Step();
    Engine::InputEvents::KeyUp(key);
    runner.Step(30);
  }
  /// Moves the pointer across the list from its centre by `dx` pixels in `steps` frames.
  void Drag(float dx, int steps) {
    const Engine::Vector2 from =
        level.ui.characters->GetComponent<Engine::RectTransform>()->ScreenRect().Center();
    runner.PointerDown(from);
    runner.Step();
    for (int i = 1; i <= steps; ++i) {
      // Moves in equal parts and ends exactly at `dx`: -300 in 3 steps gives offsets -100, -200
      // and -300, while 200 in 12 steps moves about 17 pixels a frame. The step count therefore
      // sets the speed.
      runner.PointerMove({from.x + dx * static_cast<float>(i) / static_cast<float>(steps), from.y});
      runner.Step();
    }
    runner.PointerUp();
    runner.Step(60);
  }
  // Returns the localization key, not the shown text, so the checks hold in any language.
  [[nodiscard]] std::string ChooseCaption() const {
    return level.ui.chooseButton->GetComponentInChildren<Corvane::UI::TextLocalizatorPlain>()
        ->Key();
  }

  Engine::HeadlessRunner runner;
  Content::LevelSceneObjects level;
};

// The plain use: the list opens on the worn character; its control reads "chosen".
TEST_F(RosterScreen, OpensOnTheWornCharacter) {
  ASSERT_EQ(Storage()->CurrentCharacter(), CharacterKeys::Thinman);
  EXPECT_EQ(Scroll().StartingPage, 0);
  EXPECT_EQ(Scroll().CurrentPage(), 0);
  EXPECT_EQ(ChooseCaption(), "roster.worn");
  EXPECT_FALSE(level.ui.chooseButton->IsInteractable());
  // Index 3 is the first character to which the setup gave no progress.
  EXPECT_EQ(level.ui.characters->CharacterViews[3].PortraitImage->GetColor(),
            (Engine::Color{0, 0, 0, 1}))
      << "a locked character shows black";
}

TEST_F(RosterScreen, ArrowKeysAndADTurnThePages) {
  Press(Engine::KeyCode::RightArrow);
  EXPECT_EQ(Scroll().CurrentPage(), 1);
  Press(Engine::KeyCode::D);
  EXPECT_EQ(Scroll().CurrentPage(), 2);
  Press(Engine::KeyCode::LeftArrow);
  EXPECT_EQ(Scroll().CurrentPage(), 1);
}

TEST_F(RosterScreen, AControllersStickAndPadTurnThePages) {
  Engine::InputEvents::ControllerConnected(0, "Pad");
  // Full deflection of axis 0. It returns to 0 before the page is read, so the check covers both
  // the hold and the release.
  Engine::InputEvents::ControllerAxis(0, 0, 1.0f);
  runner.Step(10);  // held: one page, not one per frame
  Engine::InputEvents::ControllerAxis(0, 0, 0.0f);
  runner.Step(30);
  EXPECT_EQ(Scroll().CurrentPage(), 1);
  Engine::InputEvents::ControllerButton(0, 14, true);  // d-pad right
  runner.Step();
  Engine::InputEvents::ControllerButton(0, 14, false);
  runner.Step(30);
  EXPECT_EQ(Scroll().CurrentPage(), 2);
  Engine::InputEvents::ControllerButton(0, 13, true);  // d-pad left
  runner.Step();
  Engine::InputEvents::ControllerButton(0, 13, false);
  runner.Step(30);
  EXPECT_EQ(Scroll().CurrentPage(), 1);
}

// The two drags differ in direction, length and speed, and the second must undo the first: page 0
// to 1 and back to 0.
TEST_F(RosterScreen, ASwipeOrADragTurnsThePage) {
  Drag(-300, 3);  // a quick swipe to the left shows the next page
  EXPECT_EQ(Scroll().CurrentPage(), 1);
  Drag(200, 12);  // a slow drag back
  EXPECT_EQ(Scroll().CurrentPage(), 0);
}

TEST_F(RosterScreen, TheArrowButtonsTurnThePages) {
  TapAt(*Content::PressablePoint(level.ui.nextPageButton));
  runner.Step(30);
  EXPECT_EQ(Scroll().CurrentPage(), 1);
  // Looked up only after the first turn has settled, as the point is dereferenced unchecked and
  // this button must be pressable by then.
  TapAt(*Content::PressablePoint(level.ui.previousPageButton));
  runner.Step(30);
  EXPECT_EQ(Scroll().CurrentPage(), 0);
}

TEST_F(RosterScreen, ChoosingAnUnlockedCharacterDressesTheLifterAndSaves) {
  const std::filesystem::path saved = Storage()->FileFullPath();
  // Removes a file left by an earlier save, so its existence below proves that this choice wrote
  // it. A file that is not there is no error.
  std::filesystem::remove(saved);
  // Two presses lead from page 0 to page 2, the last unlocked character; the same 2 is looked for
  // in the saved file.
  Press(Engine::KeyCode::RightArrow);
  Press(Engine::KeyCode::RightArrow);
  EXPECT_EQ(ChooseCaption(), "roster.wear");
  // Checked first because the next line dereferences the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(Content::PressablePoint(level.ui.chooseButton));
  TapAt(*Content::PressablePoint(level.ui.chooseButton));
  EXPECT_EQ(Storage()->CurrentCharacter(), CharacterKeys::Blackman);
  // Goes through all skins, so the one worn before must be switched off as well as the new one
  // switched on.
  for (const auto& skin : level.character->Skins)
    EXPECT_EQ(skin.SkinGO->ActiveSelf(), skin.Key == CharacterKeys::Blackman);
  Engine::SaveWriter::Flush();  // the save is written off the main thread
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_NE(test::ReadBytes(saved).find("\"_currentCharacter\":2"), std::string::npos);
  // The caption is read after one more frame, which gives the screen a chance to refresh it.
  runner.Step();
  EXPECT_EQ(ChooseCaption(), "roster.worn");
}

TEST_F(RosterScreen, ALockedCharacterCannotBeChosen) {
  // Three presses reach page 3; a locked character can be looked at, just not chosen.
  for (int i = 0; i < 3; ++i) Press(Engine::KeyCode::RightArrow);
  EXPECT_EQ(Scroll().CurrentPage(), 3);
  EXPECT_EQ(ChooseCaption(), "roster.locked");
  EXPECT_FALSE(Content::PressablePoint(level.ui.chooseButton));
  // Called directly because the button offers no point to tap. The refusal must therefore come
  // from the method itself, and the character worn at the start stays.
  level.ui.characters->UseNewSkin();
  EXPECT_EQ(Storage()->CurrentCharacter(), CharacterKeys::Thinman);
}

TEST_F(RosterScreen, BackClosesTheRosterWithoutStartingTheLift) {
  TapAt(*Content::PressablePoint(level.ui.rosterBackButton));
  runner.Step(30);
  EXPECT_EQ(level.ui.rosterScreen->CurrentState(), Menu::MenuStates::Closed);
  // The tap on the back button must not also count as the one that starts the lift.
  EXPECT_EQ(level.gameplay->GameStatus(),
            TheGame::GameplayManager::GameplayStatus::WaitingForStart);
}

}  // namespace
