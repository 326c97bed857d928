#include "content/level_ui.h"

#include <string>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/load_scene.h"
#include "TheGame/UI/roller_view.h"
#include "TheGame/UI/tapper_view.h"
#include "TheGame/game_data_library.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/level_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/level_scene.h"
#include "content/menu_animations.h"
#include "content/menu_backdrop.h"
#include "content/settings_screen.h"
#include "content/ui_kit.h"
#include "content/weak_listener.h"
#include "content/weight_plate.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_database.h"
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
  Fill(bar, kCoral);
  const TheGame::Roller::RollerZone& sweet = roller.Zones.front();
  Engine::RectTransform* zone =
      Element("Sweet Spot", bar, {0.5f, 0.5f},
              {kWidth * ((sweet.Value.Min + sweet.Value.Max) / 2 - 0.5f), 0},
              {kWidth * (sweet.Value.Max - sweet.Value.Min), 52});
  Fill(zone, kGreen);
  Engine::RectTransform* marker = Element("Marker", bar, {0.5f, 0.5f}, {0, 0}, {14, 84});
  Fill(marker, kText);
  Engine::RectTransform* timer = Element("Time", root, {0.5f, 0.1f}, {0, 78}, {300, 56});
  auto* time = timer->GetSceneObject()->AddComponent<Engine::RichTextLabel>();
  time->SetFontSize(40);
  time->SetAlignment(Engine::TextAnchor::MiddleCenter);
  time->SetRaycastTarget(false);
  Label(Element("Hint", root, {0.5f, 0.1f}, {0, 136}, {700, 56}), "Tap in the green!", 38, kText,
        true);
  auto* view = menu.GetSceneObject()->AddComponent<TheGame::UI::RollerView>();
  view->PlayerRoller = &roller;
  view->MarkerTransform = marker;
  view->TimerText = time;
  view->StartXOffset = -kWidth / 2;
  view->FinishXOffset = kWidth / 2;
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
  Label(Element("Hint", menu.GetTransform(), {0.5f, 0.1f}, {0, 90}, {700, 56}),
        "Tap fast to press it up!", 38, kText, true);
}

Menu* BuildResultScreen(const std::string& name, Engine::Transform* canvas,
                        const std::string& title, Color titleColor, const std::string& line,
                        const std::string& caption, Color buttonColor, Engine::Button*& button) {
  Menu* menu = MakeMenu(name, canvas, Menu::MenuStates::Closed, true);
  Engine::RectTransform* card =
      Element("Card", menu->GetTransform(), {0.5f, 0.5f}, {0, 0}, {660, 420});
  Fill(card, kPanel, true);
  Label(Element("Title", card, {0.5f, 1}, {0, -90}, {620, 110}), title, 84, titleColor, true);
  Label(Element("Line", card, {0.5f, 0.5f}, {0, 10}, {620, 60}), line, 36, kText);
  button = MakeButton(caption, card, {0.5f, 0}, {0, 95}, {340, 104}, caption, buttonColor);
  // Next and retry load the level again, which builds it from the saved progress.
  auto* loader = button->GetSceneObject()->AddComponent<Corvane::LoadScene>();
  loader->SceneToLoad.SceneName = kLevelScene;
  button->OnClick.AddListener(loader, &Corvane::LoadScene::Load);
  return menu;
}

}  // namespace

LevelUi BuildLevelUi(const LevelSceneObjects& level) {
  LevelUi ui;
  Engine::SceneObject::Create("Event System")->AddComponent<Engine::EventSystem>();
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
  Label(Element("Level", canvas, {0.5f, 1}, {0, -56}, {900, 60}), LevelCaption(), 40, kText, true);
  ui.pauseButton = MakeButton("Pause", canvas, {1, 1}, {-70, -70}, {96, 96}, "II", kText);

  ui.startScreen = MakeMenu("Start Screen", canvas, Menu::MenuStates::Opened, false);
  Engine::Transform* start = ui.startScreen->GetTransform();
  Label(Element("Title", start, {0.5f, 0.78f}, {0, 0}, {900, 140}), "LIFTER", 120, kGold, true);
  Label(Element("Weight", start, {0.5f, 0.78f}, {0, -100}, {900, 70}), WeightCaption(), 48, kText,
        true);
  Label(Element("Prompt", start, {0.5f, 0.2f}, {0, 0}, {900, 80}), "tap to lift", 60, kText, true);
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

  ui.victoryScreen = BuildResultScreen("Victory Screen", canvas, "Lifted!", kGold,
                                       "The crowd goes wild.", "Next", kGold, ui.nextButton);
  ui.victoryScreen->OpenStartDelay = 1.6f;
  gameplay->OnVictory.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.victoryScreen));
  ui.defeatScreen = BuildResultScreen("Defeat Screen", canvas, "Dropped it!", kCoral,
                                      "Shake it off and go again.", "Retry", kText, ui.retryButton);
  ui.defeatScreen->OpenStartDelay = 1.4f;
  gameplay->OnDefeat.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.defeatScreen));
  for (Menu* result : {ui.victoryScreen, ui.defeatScreen})
    result->OnBeforeOpen.AddListener(WhileAlive(
        [](Engine::Button& pause) { pause.GetSceneObject()->SetActive(false); }, ui.pauseButton));
  // Keyboards and controllers press the selected button: each screen selects its own.
  const auto selectOnOpen = [](Menu* menu, Engine::Button* button) {
    menu->OnOpenCompleted.AddListener(WhileAlive(
        [](Engine::Button& chosen) {
          if (Engine::EventSystem* events = Engine::EventSystem::Current())
            events->SetSelectedGameObject(chosen.GetSceneObject());
        },
        button));
  };
  selectOnOpen(ui.victoryScreen, ui.nextButton);
  selectOnOpen(ui.defeatScreen, ui.retryButton);

  // Pausing stops the game's clock; the menus run on real time.
  ui.pauseScreen = MakeMenu("Pause Screen", canvas, Menu::MenuStates::Closed, false);
  Engine::Transform* pause = ui.pauseScreen->GetTransform();
  Fill(Stretched("Shade", pause), kShade, true);
  Label(Element("Title", pause, {0.5f, 0.62f}, {0, 0}, {900, 130}), "Paused", 96, kText, true);
  ui.resumeButton = MakeButton("Resume", pause, {0.5f, 0.4f}, {0, 0}, {340, 104}, "Resume", kGold);
  ui.pauseButton->OnClick.AddListener(gameplay, &TheGame::GameplayManager::SwitchGameplayPause);
  ui.resumeButton->OnClick.AddListener(gameplay, &TheGame::GameplayManager::SwitchGameplayPause);
  gameplay->OnPause.AddListener(WhileAlive(
      [](Menu& menu) {
        Engine::Time::SetTimeScale(0);
        menu.Open();
      },
      ui.pauseScreen));
  selectOnOpen(ui.pauseScreen, ui.resumeButton);
  gameplay->OnUnpause.AddListener(WhileAlive(
      [](Menu& menu) {
        Engine::Time::SetTimeScale(1);
        menu.Close();
      },
      ui.pauseScreen));

  // The settings, from the start screen and from the pause screen.
  const SettingsScreen settings = BuildSettingsScreen(canvas);
  ui.settingsScreen = settings.menu;
  ui.startSettingsButton =
      MakeButton("Settings", start, {1, 0}, {-150, 70}, {240, 84}, "Settings", kText);
  ui.pauseSettingsButton =
      MakeButton("Settings", pause, {0.5f, 0.4f}, {0, -130}, {340, 104}, "Settings", kText);
  for (Engine::Button* opener : {ui.startSettingsButton, ui.pauseSettingsButton})
    opener->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, settings.menu));
  BuildFpsCounter(canvas);
  // The pause and settings screens open over a soft copy of the game; the result screens keep
  // the live view sharp, since their moment must be seen.
  AddBlurredBackdrop(*ui.pauseScreen);
  AddBlurredBackdrop(*settings.menu);
  return ui;
}

std::optional<Engine::Vector2> PressablePoint(const Engine::Button* button) {
  if (button == nullptr || !button->IsActiveAndEnabled() || !button->IsInteractable())
    return std::nullopt;
  const auto* menu = button->GetComponentInParent<Menu>();
  if (menu != nullptr && menu->CurrentState() != Menu::MenuStates::Opened) return std::nullopt;
  const Engine::LayoutRect rect = button->GetComponent<Engine::RectTransform>()->ScreenRect();
  if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
  return rect.Center();
}

}  // namespace Content
