#include "content/level_ui.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/load_scene.h"
#include "TheGame/UI/roller_view.h"
#include "TheGame/UI/tapper_view.h"
#include "TheGame/character_progress.h"
#include "TheGame/game_data_library.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/level_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/level_input.h"
#include "content/level_scene.h"
#include "content/menu_animations.h"
#include "content/settings_screen.h"
#include "content/ui_kit.h"
#include "content/weak_listener.h"
#include "content/weight_plate.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace Content {
namespace {

using Engine::Color;
using Engine::Vector2;
using Status = TheGame::GameplayManager::GameplayStatus;
using Menu = Corvane::UI::MenuBase2;

// The palette: deep ink panels, warm gold for success, coral for failure.
const Color kPanel{0.09f, 0.11f, 0.20f, 0.88f};
const Color kInk{0.09f, 0.11f, 0.20f, 1};
const Color kText{1, 1, 1, 1};
const Color kGold{1.0f, 0.78f, 0.22f, 1};
const Color kGreen{0.30f, 0.80f, 0.42f, 1};
const Color kCoral{0.95f, 0.36f, 0.32f, 1};
const Color kShade{0, 0, 0, 0.45f};
const Color kOutline{0.05f, 0.06f, 0.12f, 0.9f};
const Color kZone{0.42f, 0.95f, 0.55f, 1};
const Color kZoneStripe{0.80f, 1.0f, 0.84f, 1};
const Color kMiss{0.62f, 0.20f, 0.20f, 1};

// Every text a player reads on the level's screens, one place each.
namespace Texts {
constexpr const char* kTitle = "LIFTER";
constexpr const char* kTapToLift = "tap to lift";
constexpr const char* kTimingHint = "Tap in the green!";
constexpr const char* kTappingHint = "Tap fast to press it up!";
constexpr const char* kLifted = "Lifted!";
constexpr const char* kLiftedLine = "The crowd goes wild.";
constexpr const char* kNext = "Next";
constexpr const char* kDropped = "Dropped it!";
constexpr const char* kDroppedLine = "Shake it off and go again.";
constexpr const char* kRetry = "Retry";
constexpr const char* kPaused = "Paused";
constexpr const char* kResume = "Resume";
constexpr const char* kQuit = "Quit";
constexpr const char* kQuitQuestion = "Quit the game?";
constexpr const char* kStay = "Stay";
constexpr const char* kNewLifter = "New lifter!";
constexpr const char* kNewLifterLine = "Lifter {0} of {1} is yours: you play as them next.";
constexpr const char* kNewPlace = "New place!";
constexpr const char* kNewPlaceLine = "Next stop: {0}";
constexpr const char* kFinale = "Champion!";
constexpr const char* kFinaleLine = "Every weight lifted. The crowd is yours.";
}  // namespace Texts

/// `pattern` with "{0}" and "{1}" replaced by `first` and `second`.
std::string WithValues(std::string pattern, const std::string& first,
                       const std::string& second = {}) {
  for (const auto& [mark, value] : {std::pair{"{0}", first}, std::pair{"{1}", second}})
    if (const auto at = pattern.find(mark); at != std::string::npos) pattern.replace(at, 3, value);
  return pattern;
}

/// A caption over the scene: outlined, so it reads on a light wall as on the sky.
Engine::Text* Caption(Engine::RectTransform* rect, const std::string& text, float size,
                      Color color);

}  // namespace

/// A UI element under `parent`: anchored at `anchor` (both corners), `size` canvas units.
Engine::RectTransform* Element(const std::string& name, Engine::Transform* parent, Vector2 anchor,
                               Vector2 position, Vector2 size) {
  auto* rect = Engine::SceneObject::Create(name, parent)->AddComponent<Engine::RectTransform>();
  rect->SetAnchorMin(anchor);
  rect->SetAnchorMax(anchor);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

Engine::RectTransform* Stretched(const std::string& name, Engine::Transform* parent) {
  auto* rect = Engine::SceneObject::Create(name, parent)->AddComponent<Engine::RectTransform>();
  rect->StretchToParent();
  return rect;
}

Engine::Image* Fill(Engine::RectTransform* rect, Color color, bool raycast) {
  auto* image = rect->GetSceneObject()->AddComponent<Engine::Image>();
  image->SetColor(color);
  image->SetRaycastTarget(raycast);
  return image;
}

Engine::Text* Label(Engine::RectTransform* rect, const std::string& text, float size, Color color,
                    bool bold) {
  auto* label = rect->GetSceneObject()->AddComponent<Engine::Text>();
  label->SetText(text);
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetAlignment(Engine::TextAnchor::MiddleCenter);
  label->SetRaycastTarget(false);
  if (bold) label->SetFontStyle(Engine::FontStyle::Bold);
  return label;
}

Engine::Button* MakeButton(const std::string& name, Engine::Transform* parent, Vector2 anchor,
                           Vector2 position, Vector2 size, const std::string& caption,
                           Color color) {
  Engine::RectTransform* rect = Element(name, parent, anchor, position, size);
  Engine::Image* face = Fill(rect, color, true);
  auto* button = rect->GetSceneObject()->AddComponent<Engine::Button>();
  button->SetTargetGraphic(face);
  Label(Stretched("Caption", rect), caption, size.y * 0.45f, kInk, true);
  return button;
}

namespace {
/// A caption over the scene: outlined, so it reads on a light wall as on the sky.
Engine::Text* Caption(Engine::RectTransform* rect, const std::string& text, float size,
                      Color color) {
  Engine::Text* label = Label(rect, text, size, color, true);
  label->SetOutline(kOutline, std::max(2.0f, size * 0.07f));
  return label;
}

Engine::AnimatorController* Controller(const std::string& name, bool scale) {
  if (auto* existing = Engine::AssetDatabase::Find<Engine::AnimatorController>(name))
    return existing;
  if (!scale) return MenuAnimations::CreateFade(name, FadeOptions{.seconds = 0.2f, .path = {}});
  return MenuAnimations::CreateScale(
      name, ScaleOptions{.seconds = 0.22f, .path = "Card", .closedScale = 0.6f});
}

}  // namespace

/// A screen-wide menu with a canvas group, its own animator and `MenuBase2`.
Menu* MakeMenu(const std::string& name, Engine::Transform* canvas, Menu::MenuStates initial,
               bool pop) {
  Engine::RectTransform* rect = Stretched(name, canvas);
  Engine::SceneObject* object = rect->GetSceneObject();
  object->AddComponent<Engine::CanvasGroup>();
  auto* animator = object->AddComponent<Engine::Animator>();
  animator->SetController(Controller(pop ? "Screen Pop" : "Screen Fade", pop));
  animator->SetUpdateMode(Engine::AnimatorUpdateMode::UnscaledTime);
  auto* menu = object->AddComponent<Menu>();
  menu->InitialState = initial;
  return menu;
}

namespace {

/// The theme name of a location, from its first level's scenery.
std::string PlaceName(TheGame::AreaKeys key) {
  const TheGame::AreaDefinition area = (*TheGame::GameDataLibrary::Instance())[key];
  if (!area.Levels.empty())
    if (const auto* scenery = area.Levels.front().LocationTemplate.Get())
      if (const auto* look = scenery->Root()->GetComponent<Scenery>()) return look->Theme;
  return "Location " + std::to_string(static_cast<int>(key) + 1);
}

std::string LevelCaption() {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const TheGame::AreaDefinition area =
      (*TheGame::GameDataLibrary::Instance())[storage->CurrentArea()];
  std::string place = "Location " + std::to_string(static_cast<int>(storage->CurrentArea()) + 1);
  const int level = storage->CurrentLevel();
  if (level >= 0 && level < static_cast<int>(area.Levels.size())) {
    if (const auto* scenery = area.Levels[level].LocationTemplate.Get())
      if (const auto* look = scenery->Root()->GetComponent<Scenery>()) place = look->Theme;
  }
  return place + "  \u00b7  Level " + std::to_string(level + 1);
}

std::string WeightCaption() {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const TheGame::AreaDefinition area =
      (*TheGame::GameDataLibrary::Instance())[storage->CurrentArea()];
  const int level = storage->CurrentLevel();
  if (level < 0 || level >= static_cast<int>(area.Levels.size())) return {};
  const auto* plate = area.Levels[level].WeightTemplate.Get();
  const auto* weight = plate ? plate->Root()->GetComponent<WeightPlate>() : nullptr;
  // Two plates on a 20 kg bar.
  return weight ? std::to_string(static_cast<int>(2 * weight->Kilograms + 20)) + " kg"
                : std::string();
}

void BuildTimingBar(Menu& menu, TheGame::Roller& roller) {
  Engine::Transform* root = menu.GetTransform();
  constexpr float kWidth = 640;
  Engine::RectTransform* bar = Element("Bar", root, {0.5f, 0.1f}, {0, 0}, {kWidth, 52});
  Fill(bar, kMiss);
  // The good zone is brighter and striped, with marks at its edges: it reads without colour.
  const TheGame::Roller::RollerZone& sweet = roller.Zones.front();
  const float zoneWidth = kWidth * (sweet.Value.Max - sweet.Value.Min);
  const float zoneX = kWidth * ((sweet.Value.Min + sweet.Value.Max) / 2 - 0.5f);
  Engine::RectTransform* zone =
      Element("Sweet Spot", bar, {0.5f, 0.5f}, {zoneX, 0}, {zoneWidth, 52});
  Fill(zone, kZone);
  constexpr int kStripes = 5;
  for (int i = 0; i < kStripes; ++i) {
    const float x = zoneWidth * ((static_cast<float>(i) + 0.5f) / kStripes - 0.5f);
    Fill(Element("Stripe", zone, {0.5f, 0.5f}, {x, 0}, {zoneWidth / (3 * kStripes), 52}),
         kZoneStripe);
  }
  for (float side : {-1.0f, 1.0f})
    Fill(Element("Edge Mark", bar, {0.5f, 0.5f}, {zoneX + side * zoneWidth / 2, 0}, {6, 76}), kInk);
  Engine::RectTransform* marker = Element("Marker", bar, {0.5f, 0.5f}, {0, 0}, {14, 84});
  Fill(marker, kText);
  Engine::RectTransform* timer = Element("Time", root, {0.5f, 0.1f}, {0, 78}, {300, 56});
  auto* time = timer->GetSceneObject()->AddComponent<Engine::RichTextLabel>();
  time->SetFontSize(40);
  time->SetAlignment(Engine::TextAnchor::MiddleCenter);
  time->SetRaycastTarget(false);
  time->SetOutline(kOutline, 3);
  Caption(Element("Hint", root, {0.5f, 0.1f}, {0, 136}, {700, 56}), Texts::kTimingHint, 38, kText);
  auto* view = menu.GetSceneObject()->AddComponent<TheGame::UI::RollerView>();
  view->PlayerRoller = &roller;
  view->MarkerTransform = marker;
  view->TimerText = time;
  view->StartXOffset = -kWidth / 2;
  view->FinishXOffset = kWidth / 2;
  view->Format = "0";  // whole seconds: a countdown, not a clock
}

Engine::Slider* BarSlider(const std::string& name, Engine::Transform* parent, float height,
                          Color fill, Color back) {
  Engine::RectTransform* rect = Element(name, parent, {0.5f, 0.5f}, {0, 0}, {640, height});
  if (back.a > 0) Fill(rect, back);
  Engine::RectTransform* area = Stretched("Fill Area", rect);
  Engine::RectTransform* fillRect = Stretched("Fill", area);
  Fill(fillRect, fill);
  auto* slider = rect->GetSceneObject()->AddComponent<Engine::Slider>();
  slider->SetFillRect(fillRect);
  slider->SetInteractable(false);  // it shows the lift; taps anywhere drive it
  return slider;
}

void BuildTappingBar(Menu& menu, TheGame::Tapper& tapper) {
  Engine::RectTransform* holder =
      Element("Bars", menu.GetTransform(), {0.5f, 0.1f}, {0, 0}, {640, 52});
  auto* view = menu.GetSceneObject()->AddComponent<TheGame::UI::TapperView>();
  view->PlayerTapper = &tapper;
  view->ValueSlider = BarSlider("Value", holder, 52, kGold, kPanel);
  view->TargetValueSlider = BarSlider("Target", holder, 10, {1, 1, 1, 0.85f}, {0, 0, 0, 0});
  Caption(Element("Hint", menu.GetTransform(), {0.5f, 0.1f}, {0, 90}, {700, 56}),
          Texts::kTappingHint, 38, kText);
}

/// A screen's canvas group keeps it out of sight while it waits to appear, and out of reach
/// of presses and keys until it has fully appeared.
void ShowOnlyWhenOpening(Menu& menu) {
  auto* group = menu.GetComponent<Engine::CanvasGroup>();
  const auto hide = [](Engine::CanvasGroup& g) {
    g.SetAlpha(0);
    g.SetInteractable(false);
    g.SetBlocksRaycasts(false);
  };
  hide(*group);
  menu.OnBeforeOpen.AddListener(WhileAlive(hide, group));
  menu.OnOpenStarted.AddListener(WhileAlive([](Engine::CanvasGroup& g) { g.SetAlpha(1); }, group));
  menu.OnOpenCompleted.AddListener(WhileAlive(
      [](Engine::CanvasGroup& g) {
        g.SetInteractable(true);
        g.SetBlocksRaycasts(true);
      },
      group));
  menu.OnBeforeClose.AddListener(WhileAlive(
      [](Engine::CanvasGroup& g) {
        g.SetInteractable(false);
        g.SetBlocksRaycasts(false);
      },
      group));
}

/// Keys and controllers press the selected button: a screen selects its own once it has fully
/// appeared, and lets it go when it closes.
void SelectWhenShown(Menu& menu, Engine::Button* button) {
  menu.OnOpenCompleted.AddListener(WhileAlive(
      [](Engine::Button& chosen) {
        if (Engine::EventSystem* events = Engine::EventSystem::Current())
          events->SetSelectedGameObject(chosen.GetSceneObject());
      },
      button));
  menu.OnBeforeClose.AddListener(WhileAlive(
      [](Engine::Button& chosen) {
        Engine::EventSystem* events = Engine::EventSystem::Current();
        if (events != nullptr && events->CurrentSelectedGameObject() == chosen.GetSceneObject())
          events->SetSelectedGameObject(nullptr);
      },
      button));
}

Menu* BuildResultScreen(const std::string& name, Engine::Transform* canvas,
                        const std::string& title, Color titleColor, const std::string& line,
                        const std::string& caption, Color buttonColor, Engine::Button*& button) {
  Menu* menu = MakeMenu(name, canvas, Menu::MenuStates::Closed, true);
  // Low on the screen, below the lifter's feet, so the pose or the fall stays in sight; narrow
  // enough for a tall phone held upright.
  Engine::RectTransform* card =
      Element("Card", menu->GetTransform(), {0.5f, 0}, {0, 16 + 115}, {680, 230});
  Fill(card, kPanel, true);
  Label(Element("Title", card, {0.5f, 1}, {0, -42}, {640, 72}), title, 60, titleColor, true);
  Label(Element("Line", card, {0.5f, 0.5f}, {0, 4}, {640, 40}), line, 30, kText);
  button = MakeButton(caption, card, {0.5f, 0}, {0, 56}, {300, 84}, caption, buttonColor);
  // Next and retry load the level again, which builds it from the saved progress.
  auto* loader = button->GetSceneObject()->AddComponent<Corvane::LoadScene>();
  loader->SceneToLoad.SceneName = kLevelScene;
  button->OnClick.AddListener(loader, &Corvane::LoadScene::Load);
  ShowOnlyWhenOpening(*menu);
  SelectWhenShown(*menu, button);
  return menu;
}

/// Keys navigate the buttons only while a screen that has fully appeared shows them; during the
/// walk and the lift space and enter only tap.
void NavigateOnlyOnScreens(std::vector<Menu*> screens) {
  std::vector<Engine::Ref<Menu>> refs(screens.begin(), screens.end());
  const auto update = [refs] {
    Engine::EventSystem* events = Engine::EventSystem::Current();
    if (events == nullptr) return;
    bool shown = false;
    for (const Engine::Ref<Menu>& menu : refs)
      if (const Menu* m = menu.Get(); m != nullptr && FullyShown(*m)) shown = true;
    events->SendNavigationEvents = shown;
  };
  for (Menu* screen : screens) {
    screen->OnOpenCompleted.AddListener(update);
    screen->OnBeforeClose.AddListener(update);
    screen->OnCloseCompleted.AddListener(update);
  }
}

/// What a won level brought, from the progress before and after the win.
struct Celebration {
  std::string title;
  std::string line;
};

/// The progress as the level was built, to tell afterwards what its win unlocked.
struct ProgressBefore {
  TheGame::AreaKeys area = TheGame::AreaKeys::Location1;
  int32_t level = 0;
  std::vector<bool> unlocked;

  static ProgressBefore Now() {
    const auto* storage = TheGame::PersistentDataStorage::Instance();
    ProgressBefore before{storage->CurrentArea(), storage->CurrentLevel(), {}};
    for (const TheGame::CharacterProgress& entry : storage->Progression)
      before.unlocked.push_back(!(entry.Progress() < 1.0f));
    return before;
  }
};

std::optional<Celebration> WhatTheWinBrought(const ProgressBefore& before) {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const auto last = TheGame::LastValue<TheGame::AreaKeys>;
  const auto levels = (*TheGame::GameDataLibrary::Instance())[before.area].Levels.size();
  if (before.area == last && before.level + 1 == static_cast<int32_t>(levels))
    return Celebration{Texts::kFinale, Texts::kFinaleLine};
  const auto& progression = storage->Progression;
  for (std::size_t i = 0; i < progression.size() && i < before.unlocked.size(); ++i)
    if (!before.unlocked[i] && !(progression[i].Progress() < 1.0f))
      return Celebration{Texts::kNewLifter, WithValues(Texts::kNewLifterLine, std::to_string(i + 1),
                                                       std::to_string(progression.size()))};
  if (storage->CurrentArea() != before.area)
    return Celebration{Texts::kNewPlace,
                       WithValues(Texts::kNewPlaceLine, PlaceName(storage->CurrentArea()))};
  return std::nullopt;
}

/// A card over the top of the screen, in the sky above the lifter, that appears with the
/// victory screen when the win unlocked a lifter or a place, or finished the game.
Menu* BuildCelebrationCard(Engine::Transform* canvas, Menu& victory, Engine::Text& levelCaption) {
  Menu* card = MakeMenu("Celebration Card", canvas, Menu::MenuStates::Closed, true);
  card->OpenStartDelay = victory.OpenStartDelay;
  Engine::RectTransform* face =
      Element("Card", card->GetTransform(), {0.5f, 1}, {0, -96}, {680, 168});
  Fill(face, kPanel, true);
  Engine::Text* title =
      Label(Element("Title", face, {0.5f, 1}, {0, -52}, {640, 80}), "", 64, kGold, true);
  Engine::Text* line = Label(Element("Line", face, {0.5f, 0}, {0, 40}, {640, 48}), "", 30, kText);
  ShowOnlyWhenOpening(*card);
  const ProgressBefore before = ProgressBefore::Now();
  victory.OnBeforeOpen.AddListener(WhileAlive(
      [before](Menu& menu, Engine::Text& t, Engine::Text& l, Engine::Text& caption) {
        const std::optional<Celebration> news = WhatTheWinBrought(before);
        if (!news) return;
        t.SetText(news->title);
        l.SetText(news->line);
        caption.SetText("");  // the card takes the caption's place
        menu.Open();
      },
      card, title, line, &levelCaption));
  victory.OnBeforeClose.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, card));
  return card;
}

}  // namespace

LevelUi BuildLevelUi(const LevelSceneObjects& level) {
  LevelUi ui;
  // Keys tap during the walk and the lift; they navigate only on a screen that has appeared.
  Engine::SceneObject::Create("Event System")
      ->AddComponent<Engine::EventSystem>()
      ->SendNavigationEvents = false;
  Engine::SceneObject* canvasObject = Engine::SceneObject::Create("Canvas");
  canvasObject->AddComponent<Engine::RectTransform>();
  canvasObject->AddComponent<Engine::Canvas>();
  auto* scaler = canvasObject->AddComponent<Engine::CanvasScaler>();
  // Scaled by the screen's area, so type reads alike on a portrait phone and a landscape desk.
  scaler->UiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->ReferenceResolution = {1080, 1080};
  scaler->MatchWidthOrHeight = 0.5f;
  Engine::Transform* canvas = canvasObject->GetTransform();

  TheGame::GameplayManager* gameplay = level.gameplay;

  // Always there: where the lifter is, and the pause button.
  Engine::Text* levelCaption =
      Caption(Element("Level", canvas, {0.5f, 1}, {0, -56}, {900, 60}), LevelCaption(), 40, kText);
  ui.pauseButton = MakeButton("Pause", canvas, {1, 1}, {-70, -70}, {96, 96}, "II", kText);

  ui.startScreen = MakeMenu("Start Screen", canvas, Menu::MenuStates::Opened, false);
  Engine::Transform* start = ui.startScreen->GetTransform();
  Caption(Element("Title", start, {0.5f, 0.78f}, {0, 0}, {900, 140}), Texts::kTitle, 120, kGold);
  Caption(Element("Weight", start, {0.5f, 0.78f}, {0, -100}, {900, 70}), WeightCaption(), 48,
          kText);
  Caption(Element("Prompt", start, {0.5f, 0.2f}, {0, 0}, {900, 80}), Texts::kTapToLift, 60, kText);
  gameplay->OnStartWalking.AddListener(
      WhileAlive([](Menu& menu) { menu.Close(); }, ui.startScreen));

  Menu* timing = MakeMenu("Timing Bar", canvas, Menu::MenuStates::Closed, false);
  BuildTimingBar(*timing, *level.roller);
  level.roller->OnStarted.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, timing));
  level.roller->OnStopped.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, timing));

  Menu* tapping = MakeMenu("Tapping Bar", canvas, Menu::MenuStates::Closed, false);
  BuildTappingBar(*tapping, *level.tapper);
  level.tapper->OnStarted.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, tapping));
  level.tapper->OnSuccess.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, tapping));
  level.tapper->OnFail.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, tapping));

  ui.victoryScreen = BuildResultScreen("Victory Screen", canvas, Texts::kLifted, kGold,
                                       Texts::kLiftedLine, Texts::kNext, kGold, ui.nextButton);
  ui.victoryScreen->OpenStartDelay = 1.6f;
  ui.celebrationCard = BuildCelebrationCard(canvas, *ui.victoryScreen, *levelCaption);
  gameplay->OnVictory.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.victoryScreen));
  ui.defeatScreen = BuildResultScreen("Defeat Screen", canvas, Texts::kDropped, kCoral,
                                      Texts::kDroppedLine, Texts::kRetry, kText, ui.retryButton);
  ui.defeatScreen->OpenStartDelay = 1.4f;
  gameplay->OnDefeat.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.defeatScreen));
  for (Menu* result : {ui.victoryScreen, ui.defeatScreen})
    result->OnBeforeOpen.AddListener(WhileAlive(
        [](Engine::Button& pause) { pause.GetSceneObject()->SetActive(false); }, ui.pauseButton));

  // Pausing stops the game's clock; the menus run on real time.
  ui.pauseScreen = MakeMenu("Pause Screen", canvas, Menu::MenuStates::Closed, false);
  Engine::Transform* pause = ui.pauseScreen->GetTransform();
  Fill(Stretched("Shade", pause), kShade, true);
  Caption(Element("Title", pause, {0.5f, 0.66f}, {0, 0}, {900, 130}), Texts::kPaused, 96, kText);
  ui.resumeButton =
      MakeButton("Resume", pause, {0.5f, 0.48f}, {0, 0}, {340, 104}, Texts::kResume, kGold);
  ui.quitButton =
      MakeButton("Quit", pause, {0.5f, 0.48f}, {0, -260}, {340, 104}, Texts::kQuit, kText);
  ui.pauseButton->OnClick.AddListener(gameplay, &TheGame::GameplayManager::SwitchGameplayPause);
  ui.resumeButton->OnClick.AddListener(gameplay, &TheGame::GameplayManager::SwitchGameplayPause);
  gameplay->OnPause.AddListener(WhileAlive(
      [](Menu& menu) {
        Engine::Time::SetTimeScale(0);
        menu.Open();
      },
      ui.pauseScreen));
  ShowOnlyWhenOpening(*ui.pauseScreen);
  SelectWhenShown(*ui.pauseScreen, ui.resumeButton);

  // Quit asks first: a stray press must not end the game.
  ui.quitScreen = MakeMenu("Quit Screen", canvas, Menu::MenuStates::Closed, true);
  Engine::Transform* quit = ui.quitScreen->GetTransform();
  Fill(Stretched("Shade", quit), kShade, true);
  Engine::RectTransform* card = Element("Card", quit, {0.5f, 0.5f}, {0, 0}, {680, 300});
  Fill(card, kPanel, true);
  Label(Element("Question", card, {0.5f, 1}, {0, -70}, {640, 80}), Texts::kQuitQuestion, 56, kText,
        true);
  ui.quitConfirmButton =
      MakeButton("Quit", card, {0.5f, 0}, {-170, 80}, {280, 96}, Texts::kQuit, kCoral);
  ui.stayButton = MakeButton("Stay", card, {0.5f, 0}, {170, 80}, {280, 96}, Texts::kStay, kGold);
  ShowOnlyWhenOpening(*ui.quitScreen);
  SelectWhenShown(*ui.quitScreen, ui.stayButton);
  ui.quitButton->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.quitScreen));
  ui.stayButton->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, ui.quitScreen));
  ui.quitConfirmButton->OnClick.AddListener([] { Engine::Application::Quit(); });
  // Back on the pause screen, its own button is the one keys press again.
  ui.quitScreen->OnCloseCompleted.AddListener(WhileAlive(
      [](Menu& pauseMenu, Engine::Button& resume) {
        Engine::EventSystem* events = Engine::EventSystem::Current();
        if (events != nullptr && FullyShown(pauseMenu))
          events->SetSelectedGameObject(resume.GetSceneObject());
      },
      ui.pauseScreen, ui.resumeButton));
  gameplay->OnUnpause.AddListener(WhileAlive(
      [](Menu& menu, Menu& asking) {
        Engine::Time::SetTimeScale(1);
        asking.Close();
        menu.Close();
      },
      ui.pauseScreen, ui.quitScreen));

  // The settings, from the start screen and from the pause screen.
  const SettingsScreen settings = BuildSettingsScreen(canvas);
  ui.settingsScreen = settings.menu;
  ui.startSettingsButton =
      MakeButton("Settings", start, {1, 0}, {-150, 70}, {240, 84}, "Settings", kText);
  ui.pauseSettingsButton =
      MakeButton("Settings", pause, {0.5f, 0.48f}, {0, -130}, {340, 104}, "Settings", kText);
  for (Engine::Button* opener : {ui.startSettingsButton, ui.pauseSettingsButton})
    opener->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, settings.menu));
  BuildFpsCounter(canvas);

  NavigateOnlyOnScreens({ui.victoryScreen, ui.defeatScreen, ui.pauseScreen, ui.quitScreen,
                         settings.menu, settings.confirm});
  auto* back = canvasObject->AddComponent<BackKey>();
  back->Gameplay = gameplay;
  back->Menus = {ui.pauseScreen, settings.menu, settings.confirm, ui.quitScreen};
  back->PauseScreen = ui.pauseScreen;
  return ui;
}

std::optional<Engine::Vector2> PressablePoint(const Engine::Button* button) {
  if (button == nullptr || !button->IsActiveAndEnabled() || !button->IsInteractable())
    return std::nullopt;
  const auto* menu = button->GetComponentInParent<Menu>();
  if (menu != nullptr && !FullyShown(*menu)) return std::nullopt;
  const Engine::LayoutRect rect = button->GetComponent<Engine::RectTransform>()->ScreenRect();
  if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
  return rect.Center();
}

}  // namespace Content
