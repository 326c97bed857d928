// The level's screens as a player sees them: nothing of a result screen before it appears, every
// caption inside its box on any screen, and the timing bar's time in whole seconds.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/UI/text_typer.h"
#include "Corvane/UI/widgets.h"
#include "Corvane/application_settings_base.h"
#include "TheGame/application_settings.h"
#include "TheGame/character_progress.h"
#include "TheGame/game_data_library.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "content/game_content.h"
#include "content/level_controls.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace {

using Status = TheGame::GameplayManager::GameplayStatus;

// Has no SetUp: a test calls Build itself, because it chooses the screen size and the saved
// progress, and may call it several times. A new Build ends the previous run, so objects fetched
// from the old scene must be fetched again and listeners added again.
class LevelUi : public ::testing::Test {
 protected:
  // Starts a fresh run of the level on a screen of the given size. `progress` is called after the
  // reset and before the scene is built, so the level comes up from the saved state it writes. Two
  // frames have run when Build returns; the frame counts in the tests start from there.
  void Build(int width, int height,
             const std::function<void(TheGame::PersistentDataStorage&)>& progress = {}) {
    // Without this the new runner would be constructed while the old one still exists, since
    // assigning to a unique_ptr destroys the old object last.
    runner.reset();  // one engine run at a time
    runner = std::make_unique<Engine::HeadlessRunner>(
        Engine::HeadlessOptions{.render = true, .width = width, .height = height});
    ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
    TheGame::PersistentDataStorage::Instance()->Reset();
    if (progress) progress(*TheGame::PersistentDataStorage::Instance());
    runner->CreateScene("Level");
    level = Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
    runner->Step(2);
  }

  /// Whether the frame, drawn now, would look the same without `part`.
  static bool DrawsNothing(Engine::SceneObject& part) {
    Engine::PixelTarget with(Engine::Screen::Width(), Engine::Screen::Height());
    Engine::PixelTarget without(Engine::Screen::Width(), Engine::Screen::Height());
    Engine::Graphics::RenderFrame(with);
    part.SetActive(false);
    Engine::Graphics::RenderFrame(without);
    // Switched back on before the comparison, so the early return cannot leave it hidden.
    part.SetActive(true);
    const int pixels = with.Width() * with.Height();
    for (int i = 0; i < pixels; ++i)
      if (with.Pixels()[i] != without.Pixels()[i]) return false;
    return true;
  }

  // Null until the first Build.
  std::unique_ptr<Engine::HeadlessRunner> runner;
  Content::LevelSceneObjects level;
};

// The victory pose, the confetti, the dropped bar and the fall show before their card.
TEST_F(LevelUi, NoPixelOfAResultScreenShowsDuringItsStartDelay) {
  Build(1280, 720);
  struct Case {
    Corvane::UI::MenuBase2* screen;
    Status status;
  };
  // Both screens are tried in one run, which is why the loop body ends by closing the screen and
  // setting the status back.
  for (const Case& c : {Case{level.ui.victoryScreen, Status::Victory},
                        Case{level.ui.defeatScreen, Status::Defeat}}) {
    SCOPED_TRACE(c.screen->Name());
    level.gameplay->SetGameStatus(c.status);
    Engine::Transform* card = c.screen->GetTransform()->Find("Card");
    ASSERT_NE(card, nullptr);
    // The delay is in seconds. A delay of 1.5 would give 90 frames, checked at frames 1, 11, 21
    // and so on up to 81.
    const int delayFrames = static_cast<int>(c.screen->OpenStartDelay * 60);
    for (int frame = 1; frame < delayFrames; frame += 10) {
      // One step and then tens, so that the steps taken since the status change add up to `frame`.
      runner->Step(frame == 1 ? 1 : 10);
      ASSERT_TRUE(DrawsNothing(*card->GetSceneObject())) << "at frame " << frame;
    }
    // The last check lies at most 10 frames before the end of the delay, so 40 more steps reach at
    // least 30 frames beyond it.
    runner->Step(40);
    EXPECT_FALSE(DrawsNothing(*card->GetSceneObject())) << "the card shows once it opens";
    EXPECT_TRUE(Content::FullyShown(*c.screen));
    c.screen->Close(false);
    level.gameplay->SetGameStatus(Status::WaitingForStart);
    runner->Step();
  }
}

struct Screen {
  const char* name;
  int width;
  int height;
};

// Takes the parameter through WithParamInterface, since LevelUi already derives from Test and
// TestWithParam would bring in a second Test base.
class LevelUiScreens : public LevelUi, public ::testing::WithParamInterface<Screen> {};

// Every text of every screen, shown one screen after the other, stays inside its rectangle at
// the pixel size it is drawn at: it is drawn smaller before it would be cut.
// The start prompt and the timing bar's hint name another control on each device: each
// wording stays whole and on the screen.
TEST_P(LevelUiScreens, EveryDevicesHintStaysOnTheScreen) {
  const Screen& s = GetParam();
  Build(s.width, s.height);
  // Started so that the timing bar's hint is on the screen along with the start prompt.
  level.roller->StartRoller();
  auto* settings = Corvane::ApplicationSettingsBase::Instance();
  // The timing bar is looked up through the start screen's parent, as the two are siblings there.
  const Engine::Transform* hints[] = {
      level.ui.startScreen->GetTransform()->Find("Prompt"),
      level.ui.startScreen->GetTransform()->Parent()->Find("Timing Bar")->Find("Hint")};
  for (Corvane::InputType type :
       {Corvane::InputType::Touchscreen, Corvane::InputType::MouseAndKeyboard,
        Corvane::InputType::Controller}) {
    // Setting the type stands for the player picking up another device; the two frames after it
    // let the captions change before they are measured.
    settings->SetCurrentInputType(type);
    runner->Step(2);
    for (const Engine::Transform* hint : hints) {
      ASSERT_NE(hint, nullptr);
      const auto* text = hint->GetSceneObject()->GetComponent<Engine::Text>();
      const Engine::LayoutRect rect = Engine::RectTransform::Of(hint)->ScreenRect();
      SCOPED_TRACE(std::string(s.name) + ": \"" + text->GetText() + "\"");
      // Two separate demands: the text fits its own rectangle, and that rectangle does not run off
      // the left or right edge of the screen.
      EXPECT_TRUE(text->DrawnInside());
      EXPECT_GE(rect.x, 0);
      EXPECT_LE(rect.x + rect.width, static_cast<float>(s.width));
    }
  }
  // The settings are reached through a shared instance, so the device chosen here is put back for
  // whatever runs next.
  settings->SetCurrentInputType(Corvane::InputType::Undefined);
}

TEST_P(LevelUiScreens, NoCaptionIsCutOff) {
  const Screen& s = GetParam();
  Build(s.width, s.height);
  // Waits 40 frames for the screen to come in, then goes through the texts of the whole scene.
  // Empty ones have nothing to cut and are skipped; `checked` makes sure that a moment with no
  // text at all fails instead of passing.
  const auto check = [&](const char* moment) {
    runner->Step(40);
    int checked = 0;
    for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
      for (Engine::TextGraphic* text : root->GetComponentsInChildren<Engine::TextGraphic>(false)) {
        if (text->GetText().empty()) continue;
        ++checked;
        EXPECT_TRUE(text->DrawnInside())
            << s.name << ", " << moment << ": \"" << text->GetText() << "\" is cut off";
      }
    EXPECT_GT(checked, 0) << moment;
  };
  check("start");
  level.roller->StartRoller();
  check("timing bar");
  level.gameplay->SetIsGameplayPaused(true);
  check("paused");
  level.ui.quitScreen->Open();
  check("quit question");
  // Undone in reverse order, the question before the pause and the timing bar after both, so that
  // the victory check starts from a level with nothing left open over it.
  level.ui.quitScreen->Close();
  level.gameplay->SetIsGameplayPaused(false);
  level.roller->StopRoller();
  level.gameplay->SetGameStatus(Status::Victory);
  // The result screens open after a start delay. With the 40 frames inside `check`, the captions
  // are read 140 frames after the win.
  runner->Step(100);
  check("victory");
}

// The names become part of the test names, where gtest accepts letters, digits and underscores, so
// a new size must be named without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Sizes, LevelUiScreens,
                         ::testing::Values(Screen{"small", 320, 240},
                                           Screen{"phone_upright", 720, 1280},
                                           Screen{"phone_on_its_side", 2340, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// A win that unlocks a lifter, reaches a new place or ends the game says so on a card that
// shows who or what it brought: their picture and their name, in the player's language, inside
// the card on the smallest screen.
TEST_F(LevelUi, TheCelebrationCardShowsWhatTheWinBrought) {
  using TheGame::AreaKeys;
  using TheGame::CharacterKeys;
  // One win and the card it should bring. The table is filled before Build loads the content, so
  // `picture` is a function that is called afterwards, when the library can be asked for the
  // sprite.
  struct Case {
    const char* name;
    AreaKeys area;
    int32_t level;
    float womanProgress;
    const char* title;  // nullptr: no card
    const char* shownName;
    const Engine::Sprite* (*picture)(const TheGame::GameDataLibrary&);
  };
  // The saved state is that of the moment before the win. Level 5 brings a new place in Location1,
  // while in Location2, with the woman at 0.7, the same level number brings a new lifter.
  const Case cases[] = {
      {"an ordinary win", AreaKeys::Location1, 0, 0, nullptr, nullptr, nullptr},
      {"a new place", AreaKeys::Location1, 5, 0, "New place!", "Gym",
       [](const TheGame::GameDataLibrary& l) -> const Engine::Sprite* {
         return l[AreaKeys::Location2].Icon.Get();
       }},
      {"a new lifter", AreaKeys::Location2, 5, 0.7f, "New lifter!", "Mia",
       [](const TheGame::GameDataLibrary& l) -> const Engine::Sprite* {
         return l[CharacterKeys::Woman].Icon.Get();
       }},
      // The champion is the lifter worn for the last lift.
      {"the final level", AreaKeys::Location5, 7, 1, "Champion!", "Leo",
       [](const TheGame::GameDataLibrary& l) -> const Engine::Sprite* {
         return l[CharacterKeys::Blackman].Icon.Get();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(320, 240, [&](TheGame::PersistentDataStorage& storage) {
      storage.SetCurrentArea(c.area);
      storage.SetCurrentLevel(c.level);
      // Written in each case, also where it is 0.
      for (TheGame::CharacterProgress& entry : storage.Progression)
        if (entry.Key == CharacterKeys::Woman) entry.SetProgress(c.womanProgress);
      // The last case needs the whole roster at 1 and a chosen lifter; the name and picture
      // expected on the card follow from that choice.
      if (c.area == AreaKeys::Location5) {
        for (TheGame::CharacterProgress& entry : storage.Progression) entry.SetProgress(1);
        storage.SetCurrentCharacter(CharacterKeys::Blackman);
      }
    });
    level.gameplay->SetGameStatus(Status::Victory);
    // Two and a half seconds for the card to come up. The ordinary win waits just as long, so
    // finding the card closed means that it stayed away, not that it was late.
    runner->Step(150);
    Corvane::UI::MenuBase2* card = level.ui.celebrationCard;
    if (c.title == nullptr) {
      EXPECT_EQ(card->CurrentState(), Corvane::UI::MenuBase2::MenuStates::Closed);
      continue;
    }
    ASSERT_TRUE(Content::FullyShown(*card));
    Engine::Transform* face = card->GetTransform()->Find("Card");
    const auto text = [&](const char* part) {
      return face->Find(part)->GetSceneObject()->GetComponent<Engine::Text>();
    };
    EXPECT_EQ(text("Title")->GetText(), c.title);
    EXPECT_EQ(text("Name")->GetText(), c.shownName);
    EXPECT_FALSE(text("Line")->GetText().empty());
    Engine::SceneObject* picture = face->Find("Frame")->Find("Picture")->GetSceneObject();
    EXPECT_EQ(picture->GetComponent<Engine::Image>()->GetSprite(),
              c.picture(*TheGame::GameDataLibrary::Instance()));
    // The comparison above shows that the right sprite is assigned; this shows that it reaches the
    // pixels.
    EXPECT_FALSE(DrawsNothing(*picture)) << "the picture is painted";
    EXPECT_TRUE(runner->Log().Errors().empty()) << runner->Log().Errors().front();

    std::string russianName;
    // The wording changes length with the language, so the fit is measured again in each one on
    // the 320 by 240 screen, one frame after the switch.
    for (Corvane::Localization::Languages language : Corvane::Localization::AllLanguages) {
      TheGame::ApplicationSettings::Instance()->SetLanguage(language);
      runner->Step();
      for (const char* part : {"Title", "Name", "Line"}) {
        EXPECT_FALSE(text(part)->GetText().empty()) << part;
        EXPECT_TRUE(text(part)->DrawnInside())
            << Corvane::Localization::LanguageName(language) << ": \"" << text(part)->GetText()
            << "\" is cut off";
      }
      if (language == Corvane::Localization::Languages::RU) russianName = text("Name")->GetText();
    }
    // The loop would also accept a name left in English, as it asks for text that is not empty and
    // fits. This comparison rules that out for Russian.
    EXPECT_NE(russianName, c.shownName) << "the name is translated";
    // The next case compares its captions with English words.
    TheGame::ApplicationSettings::Instance()->SetLanguage(Corvane::Localization::Languages::EN);
  }
}

TEST_F(LevelUi, TheTimingBarCountsDownInWholeSeconds) {
  Build(640, 360);
  level.roller->StartRoller();
  Engine::RichTextLabel* time = nullptr;
  for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
    for (Engine::RichTextLabel* label : root->GetComponentsInChildren<Engine::RichTextLabel>(true))
      if (label->Name() == "Time") time = label;
  ASSERT_NE(time, nullptr);
  std::vector<std::string> seen;
  // Five seconds of frames. A caption is recorded when it differs from the one before, so six
  // entries mean five changes in 300 frames. A fraction of a second or a jump back would add an
  // entry and fail the comparison.
  for (int frame = 0; frame < 5 * 60; ++frame) {
    runner->Step();
    if (seen.empty() || seen.back() != time->GetText()) seen.push_back(time->GetText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
}

}  // namespace

namespace {

/// The middle of a UI element on the screen, in pixels.
Engine::Vector2 Middle(const Engine::Transform* element) {
  return Engine::RectTransform::Of(element)->ScreenRect().Center();
}

TEST_F(LevelUi, TheCoachsTipIsTypedOutAndEachLevelHasItsOwn) {
  Build(1280, 720);
  Engine::Text* tip = level.ui.coachTip->CachedText();
  EXPECT_EQ(tip->GetText(), "");  // still in its start delay
  runner->Step(20);
  const std::string partly = tip->GetText();
  runner->Step(240);
  EXPECT_EQ(tip->GetText(), "Tap when the marker sits in the green: the middle is safest.");
  EXPECT_LT(partly.size(), tip->GetText().size());
  // `rfind` with position 0 can match at the very start alone, so this asks whether the early text
  // is a prefix of the finished one.
  EXPECT_EQ(tip->GetText().rfind(partly, 0), 0u);

  // The text is copied, because the Build in the loop ends the run that `tip` points into.
  std::vector<std::string> tips{tip->GetText()};
  for (int32_t next : {1, 2}) {
    Build(1280, 720, [&](TheGame::PersistentDataStorage& s) { s.SetCurrentLevel(next); });
    runner->Step(260);
    tips.push_back(level.ui.coachTip->CachedText()->GetText());
    // Compares with the tip just before it: level 1 with level 0, then level 2 with level 1.
    EXPECT_NE(tips.back(), tips[tips.size() - 2]);
  }
}

/// The screen box (pixels, origin bottom left) of the barbell's pictures.
Engine::LayoutRect BarbellOnScreen(Engine::SceneObject& barbell) {
  // The limits start inside out, so the first corner replaces both. If no renderer has bounds, the
  // width comes out as -2e9, which the check for a width above 0 in the panels test catches.
  Engine::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const Engine::Renderer* renderer : barbell.GetComponentsInChildren<Engine::Renderer>()) {
    Engine::Vector2 min, max;
    if (!renderer->WorldBounds(min, max)) continue;
    // Two opposite corners are enough while the camera is not rotated. Minimum and maximum are
    // taken again after the projection, so it does not matter which corner lands lower.
    for (const Engine::Vector2 corner : {min, max}) {
      const Engine::Vector3 p = Engine::Camera::Main()->WorldToScreenPoint({corner.x, corner.y, 0});
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Rectangles that merely touch do not overlap: one from x 0 to 10 and one from 10 to 20 give 10 <
// 10, which is false.
bool Overlap(const Engine::LayoutRect& a, const Engine::LayoutRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The start screen's panels: the coach's tip at the foot and the progress under the title.
TEST_F(LevelUi, TheStartScreensPanelsLeaveTheLiftAndTheButtonsInSightOnAnyScreen) {
  const std::pair<int, int> screens[] = {{1280, 720},  {720, 1280}, {320, 240},   {1920, 1080},
                                         {1080, 1920}, {1024, 768}, {2340, 1080}, {390, 844}};
  for (const auto& [width, height] : screens) {
    Build(width, height);
    const Engine::LayoutRect barbell = BarbellOnScreen(*level.barbell);
    ASSERT_GT(barbell.width, 0);
    for (const char* name : {"Coach Tip", "Progress"}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + name);
      const Engine::LayoutRect panel =
          Engine::RectTransform::Of(level.ui.startScreen->GetTransform()->Find(name))->ScreenRect();
      // With the origin at the bottom left, these three keep the panel from leaving the screen at
      // the left, the foot and the right.
      EXPECT_GE(panel.x, 0);
      EXPECT_GE(panel.y, 0);
      EXPECT_LE(panel.Max().x, static_cast<float>(width));
      EXPECT_FALSE(Overlap(panel, barbell));
      for (const Engine::Button* button :
           {level.ui.startButton, level.ui.rosterButton, level.ui.startSettingsButton})
        EXPECT_FALSE(
            Overlap(panel, Engine::RectTransform::Of(button->GetTransform())->ScreenRect()))
            << button->GetSceneObject()->Name();
    }
  }
}

TEST_F(LevelUi, TheCoachsTipMovesWhenTheScreenTurns) {
  Build(1280, 720);
  Engine::Transform* tip = level.ui.startScreen->GetTransform()->Find("Coach Tip");
  // Kept as a copy, so it still holds the first layout after the screen has turned.
  const Engine::LayoutRect wide = Engine::RectTransform::Of(tip)->ScreenRect();
  Engine::Screen::SetResolution(720, 1280);
  runner->Step(2);
  const Engine::LayoutRect upright = Engine::RectTransform::Of(tip)->ScreenRect();
  EXPECT_FALSE(Overlap(upright, BarbellOnScreen(*level.barbell)));
  EXPECT_GT(upright.y, wide.y);  // above the screen buttons, which now fill the foot
  Engine::Screen::SetResolution(1280, 720);
  runner->Step(2);
  const Engine::LayoutRect back = Engine::RectTransform::Of(tip)->ScreenRect();
  // Compared exactly: turning there and back must leave no trace, so the place has to follow from
  // the screen size and not from where the panel was before.
  EXPECT_EQ(back, wide);
}

TEST_F(LevelUi, ATapOnTheTipFinishesItWithoutStartingTheWalk) {
  Build(1280, 720);
  runner->Step(40);
  Engine::Text* tip = level.ui.coachTip->CachedText();
  // Makes sure there is something left to finish: the whole tip has 60 characters, so the two
  // frames of the tap are not what completes it.
  ASSERT_LT(tip->GetText().size(), 20u);
  const Engine::Vector2 at = Middle(level.ui.startScreen->GetTransform()->Find("Coach Tip"));
  runner->PointerDown(at);
  runner->Step();
  runner->PointerUp(at);
  runner->Step();
  EXPECT_EQ(tip->GetText(), "Tap when the marker sits in the green: the middle is safest.");
  // A tap off the controls would have started the walk, so this shows that the tip kept the tap to
  // itself.
  EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart);
}

TEST_F(LevelUi, TheRoundStartButtonTakesPressesOnlyInsideItsCircle) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 720}, {720, 1280}}) {
    SCOPED_TRACE(width);
    Build(width, height);
    int presses = 0;
    level.ui.startButton->OnClick.AddListener([&] { ++presses; });
    const Engine::LayoutRect square =
        Engine::RectTransform::Of(level.ui.startButton->GetTransform())->ScreenRect();
    // Just inside the square's corner, well outside the circle: the game's, not the button's.
    const Engine::Vector2 corner{square.x + square.width * 0.06f, square.y + square.height * 0.94f};
    // Asks the image directly first, then sends real presses, so a failure tells whether the shape
    // or the handling of the press is at fault.
    EXPECT_TRUE(level.ui.startButton->GetComponent<Engine::Image>()->Raycast(square.Center()));
    EXPECT_FALSE(level.ui.startButton->GetComponent<Engine::Image>()->Raycast(corner));
    runner->PointerDown(corner);
    runner->Step();
    runner->PointerUp(corner);
    runner->Step();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(level.gameplay->GameStatus(), Status::Walking);  // a tap off the controls

    // The tap in the corner has started the walk, so the button is tried on a fresh level.
    // `presses` carries on from 0, but the new button needs its own listener.
    Build(width, height);
    level.ui.startButton->OnClick.AddListener([&] { ++presses; });
    const Engine::Vector2 centre = Middle(level.ui.startButton->GetTransform());
    runner->PointerDown(centre);
    runner->Step();
    // The press alone starts nothing; the click comes with the release.
    EXPECT_EQ(level.gameplay->GameStatus(), Status::WaitingForStart);  // a control's press
    runner->PointerUp(centre);
    runner->Step();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(level.gameplay->GameStatus(), Status::Walking);
  }
}

TEST_F(LevelUi, TheVictoryScreenCountsTheLiftedKilogramsUp) {
  Build(1280, 720);
  const std::string caption = level.ui.startScreen->GetTransform()
                                  ->Find("Weight")
                                  ->GetSceneObject()
                                  ->GetComponent<Engine::Text>()
                                  ->GetText();
  // `stoi` reads the leading digits and stops at the space, so "60 kg" gives 60. It throws when
  // there is no number in front, so the counter below must show one from the first frame.
  const int kilograms = std::stoi(caption);  // "{0} kg"
  ASSERT_GT(kilograms, 1);
  Engine::Text* shown = level.ui.liftedCount->GetComponent<Engine::Text>();
  level.gameplay->SetGameStatus(Status::Victory);
  std::vector<int> seen;
  for (int i = 0; i < 60 * 4; ++i) {
    runner->Step();
    const int now = std::stoi(shown->GetText());
    // Repeats are dropped, which lets the check below ask for strictly rising numbers: the count
    // may skip values but must not go back.
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  ASSERT_GE(seen.size(), 3u);  // 0, numbers on the way, the weight
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), kilograms);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  // The counter has switched itself off by the end of the four seconds.
  EXPECT_FALSE(level.ui.liftedCount->Enabled());
}

/// The selected object of the event system.
Engine::SceneObject* Selected() {
  // Null stands both for no event system and for nothing selected.
  Engine::EventSystem* events = Engine::EventSystem::Current();
  return events != nullptr ? events->CurrentSelectedGameObject() : nullptr;
}

TEST_F(LevelUi, EveryScreenSelectsItsFirstControlOnceShownAndLetsItGoOnClosing) {
  Build(1280, 720);
  using Menu = Corvane::UI::MenuBase2;
  Engine::Transform* settingsCard = level.ui.settingsScreen->GetTransform()->Find("Card");
  Menu* confirm =
      level.ui.settingsScreen->GetTransform()->Find("Reset Confirm")->GetComponent<Menu>();
  struct Case {
    const char* name;
    Menu* under;  // open first, when the screen shows over another
    Menu* screen;
    Engine::SceneObject* first;
  };
  const Case cases[] = {
      {"victory", nullptr, level.ui.victoryScreen, level.ui.nextButton->GetSceneObject()},
      {"defeat", nullptr, level.ui.defeatScreen, level.ui.retryButton->GetSceneObject()},
      {"pause", nullptr, level.ui.pauseScreen, level.ui.resumeButton->GetSceneObject()},
      {"quit", nullptr, level.ui.quitScreen, level.ui.stayButton->GetSceneObject()},
      {"roster", nullptr, level.ui.rosterScreen, level.ui.chooseButton->GetSceneObject()},
      {"settings", nullptr, level.ui.settingsScreen,
       settingsCard->Find("Volume")->Find("Slider")->GetSceneObject()},
      {"reset question", level.ui.settingsScreen, confirm,
       confirm->GetTransform()->Find("Card")->Find("No")->GetSceneObject()},
  };
  // Opened and closed all the way: their last events have run.
  int opened = 0, closedCount = 0;
  for (const Case& c : cases) {
    // Counted for the whole list together, so a screen that opens underneath another raises the
    // same counters.
    c.screen->OnOpenCompleted.AddListener([&] { ++opened; });
    c.screen->OnCloseCompleted.AddListener([&] { ++closedCount; });
  }
  const auto until = [&](const int& count, int target) {
    // `count` is a reference and changes while frames run; `target` is a fixed number, one above
    // the count at the time of the call. By the last case six screens have opened and the settings
    // once more underneath, so the count is 7 and the wait is for 8.
    for (int i = 0; i < 600 && count < target; ++i) runner->Step();
    return count >= target;
  };
  const auto shown = [&](Menu*) { return until(opened, opened + 1); };
  const auto closed = [&](Menu*) { return until(closedCount, closedCount + 1); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.under != nullptr) {
      c.under->Open();
      runner->Step(120);
    }
    // Clears what an earlier screen or the one underneath has selected, so that a selection seen
    // later comes from this screen.
    Engine::EventSystem::Current()->SetSelectedGameObject(nullptr);
    c.screen->Open();
    runner->Step();
    EXPECT_EQ(Selected(), nullptr) << "nothing is pressed by keys while the screen comes in";
    ASSERT_TRUE(shown(c.screen));
    EXPECT_EQ(Selected(), c.first);
    auto* selector = c.first->GetComponent<Corvane::UI::SelectThisOnEnable>();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->Enabled());
    c.screen->Close();
    ASSERT_TRUE(closed(c.screen));
    // Not compared with null, because a screen underneath may take the selection back when this
    // one closes.
    EXPECT_NE(Selected(), c.first);
    EXPECT_FALSE(selector->Enabled());
    if (c.under != nullptr) {
      c.under->Close();
      runner->Step(120);
    }
  }
}

TEST_F(LevelUi, AScreenShownAgainUnderAClosedOneSelectsItsControlAgain) {
  Build(1280, 720);
  using Menu = Corvane::UI::MenuBase2;
  Menu* confirm =
      level.ui.settingsScreen->GetTransform()->Find("Reset Confirm")->GetComponent<Menu>();
  // `again` is the control of the lower screen that must be selected once the upper one has
  // closed. It depends on the upper screen: over the pause, the quit question gives back Resume,
  // but the settings give back the settings button.
  struct Case {
    const char* name;
    Menu* under;
    Menu* over;
    Engine::SceneObject* again;
  };
  const Case cases[] = {
      {"quit over pause", level.ui.pauseScreen, level.ui.quitScreen,
       level.ui.resumeButton->GetSceneObject()},
      {"settings over pause", level.ui.pauseScreen, level.ui.settingsScreen,
       level.ui.pauseSettingsButton->GetSceneObject()},
      {"reset question over settings", level.ui.settingsScreen, confirm,
       level.ui.settingsScreen->GetTransform()
           ->Find("Card")
           ->Find("Reset Progress")
           ->GetSceneObject()},
  };
  // Long enough for any screen to come in or go out all the way.
  const auto settle = [&](Menu* menu, Menu::MenuStates state) {
    runner->Step(120);
    return menu->CurrentState() == state;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.under->Open();
    ASSERT_TRUE(settle(c.under, Menu::MenuStates::Opened));
    c.over->Open();
    ASSERT_TRUE(settle(c.over, Menu::MenuStates::Opened));
    // Shows that the selection had moved away, so finding it on `again` below is the result of
    // closing the upper screen.
    EXPECT_NE(Selected(), c.again);
    c.over->Close();
    ASSERT_TRUE(settle(c.over, Menu::MenuStates::Closed));
    EXPECT_EQ(Selected(), c.again);
    // The pause screen serves two cases in the same run, so it has to be fully closed before it is
    // opened again.
    c.under->Close();
    ASSERT_TRUE(settle(c.under, Menu::MenuStates::Closed));
  }
}

}  // namespace
