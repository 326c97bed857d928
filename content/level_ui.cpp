#include "content/level_ui.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/UI/widgets.h"
#include "Corvane/load_scene.h"
#include "TheGame/UI/character_progress_view.h"
#include "TheGame/UI/characters_view.h"
#include "TheGame/UI/level_number_view.h"
#include "TheGame/UI/location_progress_view.h"
#include "TheGame/UI/roller_view.h"
#include "TheGame/UI/tapper_view.h"
#include "TheGame/character_progress.h"
#include "TheGame/game_data_library.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/level_manager.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/tapper.h"
#include "content/input_hint.h"
#include "content/level_controls.h"
#include "content/level_scene.h"
#include "content/level_visuals.h"
#include "content/menu_animations.h"
#include "content/menu_backdrop.h"
#include "content/settings_screen.h"
#include "content/texts.h"
#include "content/ui_kit.h"
#include "content/weak_listener.h"
#include "content/weight_plate.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_snap.h"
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
const Color kCoral{0.95f, 0.36f, 0.32f, 1};
const Color kShade{0, 0, 0, 0.45f};
const Color kOutline{0.05f, 0.06f, 0.12f, 0.9f};
const Color kZone{0.42f, 0.95f, 0.55f, 1};
const Color kZoneStripe{0.80f, 1.0f, 0.84f, 1};
const Color kMiss{0.62f, 0.20f, 0.20f, 1};

/// Outlines a caption over the scene, so it reads on a light wall as on the sky.
/// The hint's text follows the device the player uses: `key` on touch, `key.keys` on a
/// keyboard, `key.pad` on a controller.
Engine::Text* FollowsDevice(Engine::Text* label, const std::string& key) {
  auto* hint = label->GetSceneObject()->AddComponent<InputHint>();
  hint->TouchKey = key;
  hint->KeysKey = key + ".keys";
  hint->ControllerKey = key + ".pad";
  hint->MakeRoom();
  // The words differ by device: the hint is one line across its screen's width, less a margin,
  // so a long one shrinks on a narrow screen instead of running off it.
  label->SetWrapText(false);
  if (auto* rect = Engine::RectTransform::Of(label->GetTransform())) {
    rect->SetAnchorMin({0.04f, rect->AnchorMin().y});
    rect->SetAnchorMax({0.96f, rect->AnchorMax().y});
    rect->SetSizeDelta({0, rect->SizeDelta().y});
  }
  return label;
}

Engine::Text* Outlined(Engine::Text* label) {
  label->SetOutline(kOutline, std::max(2.0f, label->FontSize() * 0.07f));
  return label;
}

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

Engine::Text* Label(Engine::RectTransform* rect, const std::string& key, float size, Color color,
                    bool bold, std::vector<TextArguments::Argument> arguments) {
  auto* label = rect->GetSceneObject()->AddComponent<Engine::Text>();
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetAlignment(Engine::TextAnchor::MiddleCenter);
  label->SetRaycastTarget(false);
  if (bold) label->SetFontStyle(Engine::FontStyle::Bold);
  // Without a key the text is the code's to write (a counter, a number).
  if (!key.empty()) Localize(rect->GetSceneObject(), key, std::move(arguments));
  return label;
}

Engine::Button* MakeButton(const std::string& name, Engine::Transform* parent, Vector2 anchor,
                           Vector2 position, Vector2 size, const std::string& caption,
                           Color color) {
  Engine::RectTransform* rect = Element(name, parent, anchor, position, size);
  Engine::Image* face = Fill(rect, color, true);
  auto* button = rect->GetSceneObject()->AddComponent<Engine::Button>();
  button->SetTargetGraphic(face);
  ShowSelection(*button);
  Label(Stretched("Caption", rect), caption, size.y * 0.45f, kInk, true);
  return button;
}

void ShowSelection(Engine::Selectable& control) {
  Engine::ColorBlock colors = control.Colors();
  // Keys and controllers press the selected control: it is tinted orange on its light face,
  // where the usual faint grey cannot be told from the pointer's hover.
  colors.selectedColor = {1.0f, 0.62f, 0.28f, 1};
  control.SetColors(colors);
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

/// The key of the current location's name.
std::string LocationKey() {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  return "location." + std::to_string(static_cast<int>(storage->CurrentArea()) + 1);
}

std::string LevelInLocation() {
  return std::to_string(TheGame::PersistentDataStorage::Instance()->CurrentLevel() + 1);
}

/// The level's weight in kilograms: two plates on a 20 kg bar; 0 without a level.
int WeightKilograms() {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const TheGame::AreaDefinition area =
      (*TheGame::GameDataLibrary::Instance())[storage->CurrentArea()];
  const int level = storage->CurrentLevel();
  if (level < 0 || level >= static_cast<int>(area.Levels.size())) return 0;
  const auto* plate = area.Levels[level].WeightTemplate.Get();
  const auto* weight = plate ? plate->Root()->GetComponent<WeightPlate>() : nullptr;
  return weight ? static_cast<int>(2 * weight->Kilograms + 20) : 0;
}

/// The lifted weight in kilograms, as digits.
std::string WeightCaption() {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const TheGame::AreaDefinition area =
      (*TheGame::GameDataLibrary::Instance())[storage->CurrentArea()];
  const int level = storage->CurrentLevel();
  if (level < 0 || level >= static_cast<int>(area.Levels.size())) return {};
  const auto* plate = area.Levels[level].WeightTemplate.Get();
  const auto* weight = plate ? plate->Root()->GetComponent<WeightPlate>() : nullptr;
  // Two plates on a 20 kg bar.
  return weight ? std::to_string(static_cast<int>(2 * weight->Kilograms + 20)) : std::string();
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
  FollowsDevice(Outlined(Label(Element("Hint", root, {0.5f, 0.1f}, {0, 136}, {700, 56}),
                               "roller.hint", 38, kText, true)),
                "roller.hint");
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
  FollowsDevice(
      Outlined(Label(Element("Hint", menu.GetTransform(), {0.5f, 0.1f}, {0, 90}, {700, 56}),
                     "tapper.hint", 38, kText, true)),
      "tapper.hint");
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

Menu* BuildResultScreen(const std::string& name, Engine::Transform* canvas,
                        const std::string& title, Color titleColor, const std::string& line,
                        const std::string& caption, Color buttonColor, Engine::Button*& button) {
  // `title`, `line` and `caption` are keys of the game's texts.
  Menu* menu = MakeMenu(name, canvas, Menu::MenuStates::Closed, true);
  // Low on the screen, below the lifter's feet, so the pose or the fall stays in sight; narrow
  // enough for a tall phone held upright.
  Engine::RectTransform* card =
      Element("Card", menu->GetTransform(), {0.5f, 0}, {0, 16 + 115}, {680, 230});
  Fill(card, kPanel, true);
  Label(Element("Title", card, {0.5f, 1}, {0, -42}, {640, 72}), title, 60, titleColor, true);
  Label(Element("Line", card, {0.5f, 0.5f}, {0, 4}, {640, 40}), line, 30, kText);
  button = MakeButton("Action", card, {0.5f, 0}, {0, 56}, {300, 84}, caption, buttonColor);
  // Next and retry load the level again, which builds it from the saved progress.
  auto* loader = button->GetSceneObject()->AddComponent<Corvane::LoadScene>();
  loader->SceneToLoad.SceneName = kLevelScene;
  button->OnClick.AddListener(loader, &Corvane::LoadScene::Load);
  ShowOnlyWhenOpening(*menu);
  SelectWhenShown(*menu, button);
  return menu;
}
/// A view component set up on an inactive object, so its first refresh sees its fields.
template <class View, class Setup>
View* AddView(Engine::SceneObject* object, Setup setup) {
  const bool active = object->ActiveSelf();
  object->SetActive(false);
  View* view = object->AddComponent<View>();
  setup(*view);
  object->SetActive(active);
  return view;
}

/// A picture stretched over `rect` (keeping its proportions), drawn in `color`.
Engine::Image* Picture(Engine::RectTransform* rect, Color color = kText) {
  Engine::Image* image = Fill(rect, color);
  image->SetPreserveAspect(true);
  return image;
}

/// A number written by a view, in the screens' type.
Engine::RichTextLabel* Figure(Engine::RectTransform* rect, float size, Color color) {
  auto* label = rect->GetSceneObject()->AddComponent<Engine::RichTextLabel>();
  label->SetFontSize(size);
  label->SetTextColor(color);
  label->SetAlignment(Engine::TextAnchor::MiddleCenter);
  label->SetFontStyle(Engine::FontStyle::Bold);
  label->SetRaycastTarget(false);
  return label;
}

/// A progress bar that shows a value and cannot be dragged.
Engine::Slider* Meter(Engine::RectTransform* rect, Color fill, Color back) {
  Fill(rect, back);
  Engine::RectTransform* fillRect = Stretched("Fill", Stretched("Fill Area", rect));
  Fill(fillRect, fill);
  auto* slider = rect->GetSceneObject()->AddComponent<Engine::Slider>();
  slider->SetFillRect(fillRect);
  slider->SetInteractable(false);
  return slider;
}

/// Placed as built on an upright screen and `rise` canvas units higher on a wide one.
void RisesWhenWide(Engine::RectTransform* rect, float rise) {
  auto* placed = rect->GetSceneObject()->AddComponent<PlacedByScreenShape>();
  placed->Upright = {rect->AnchorMin(), rect->AnchorMax(), rect->AnchoredPosition(),
                     rect->SizeDelta()};
  placed->Wide = placed->Upright;
  placed->Wide.Position.y += rise;
}

/// The start screen's progress on one panel: the overall level number, and the location's
/// pictures around the share of its levels won.
void BuildStartProgress(Engine::Transform* start) {
  Engine::RectTransform* panel = Element("Progress", start, {0.5f, 0.78f}, {0, -250}, {760, 150});
  // Wide, the barbell stands higher on the screen: the panel rises with the title above it.
  RisesWhenWide(panel, 90);
  panel->GetSceneObject()->AddComponent<FitsScreenWidth>();
  Fill(panel, kPanel);
  Engine::RectTransform* badge = Element("Level Badge", panel, {0, 0.5f}, {85, 0}, {150, 130});
  Label(Element("Caption", badge, {0.5f, 1}, {0, -20}, {150, 36}), "start.level", 28, kText, true);
  Engine::RichTextLabel* number =
      Figure(Element("Number", badge, {0.5f, 0}, {0, 44}, {150, 80}), 64, kGold);
  AddView<TheGame::UI::LevelNumberView>(badge->GetSceneObject(),
                                        [&](auto& view) { view.TargetText = number; });

  Engine::RectTransform* row = Element("Location", panel, {0, 0.5f}, {455, 0}, {590, 150});
  Engine::Image* current = Picture(Element("Current", row, {0, 0.5f}, {70, 0}, {132, 88}));
  Engine::Image* next = Picture(Element("Next", row, {1, 0.5f}, {-70, 0}, {132, 88}));
  Label(Element("Name", row, {0.5f, 0.5f}, {0, 38}, {300, 40}), LocationKey(), 28, kText, true);
  Engine::Slider* slider =
      Meter(Element("Slider", row, {0.5f, 0.5f}, {0, 0}, {290, 20}), kGold, {1, 1, 1, 0.25f});
  Engine::RichTextLabel* levels =
      Figure(Element("Levels", row, {0.5f, 0.5f}, {0, -36}, {290, 40}), 28, kText);
  AddView<TheGame::UI::LocationProgressView>(row->GetSceneObject(), [&](auto& view) {
    view.CurrentLocationImage = current;
    view.NextLocationImage = next;
    view.ProgressSlider = slider;
    view.ProgressText = levels;
  });
}

/// The victory card's unlock: the next character's silhouette filling with its colours as its
/// slider and percent step on. The view sits on `holder`, which stays enabled through the level,
/// so it is listening when the win adds to the progress; the card shows the glide once it opens.
void BuildCharacterUnlock(Engine::Transform* screen, Engine::Transform* holder, float showDelay) {
  // In the sky above the lifter, where the level's caption was: the card below stays small.
  Engine::RectTransform* unlock = Element("Unlock", screen, {0.5f, 1}, {0, -96}, {680, 150});
  Fill(unlock, kPanel);
  Label(Element("Caption", unlock, {0.5f, 1}, {0, -18}, {600, 36}), "victory.unlock", 30, kGold,
        true);
  Engine::RectTransform* portrait = Element("Portrait", unlock, {0, 0.5f}, {70, -16}, {96, 112});
  Engine::Image* silhouette = Picture(Stretched("Silhouette", portrait));
  Engine::Image* colours = Picture(Stretched("Colours", portrait));
  Engine::Slider* slider =
      Meter(Element("Slider", unlock, {0.5f, 0.5f}, {30, -16}, {320, 22}), kGold, {1, 1, 1, 0.25f});
  slider->OnValueChanged.AddListener(
      WhileAlive([](Engine::Image& fill, float value) { fill.SetFillAmount(value); }, colours));
  Engine::RichTextLabel* percent =
      Figure(Element("Percent", unlock, {1, 0.5f}, {-60, -16}, {110, 48}), 34, kText);
  AddView<TheGame::UI::CharacterProgressView>(holder->GetSceneObject(), [&](auto& view) {
    view.ProgressAnimDelay = showDelay;
    view.ProgressAnimDuration = 0.8f;
    view.BackgroundImage = silhouette;
    view.FillImage = colours;
    view.ProgressSlider = slider;
    view.ProgressText = percent;
  });
  colours->SetFillAmount(slider->Value());
}

/// What a won level brought: keys of the game's texts for its title, the name of who or what
/// it brought, and a line; and the picture of them.
struct Celebration {
  std::string title;
  std::string name;
  std::string line;
  Engine::Sprite* picture = nullptr;
};

/// The progress as the level was built, to tell afterwards what its win unlocked.
struct ProgressBefore {
  TheGame::AreaKeys area = TheGame::AreaKeys::Location1;
  int32_t level = 0;
  TheGame::CharacterKeys worn = TheGame::CharacterKeys::Thinman;
  std::vector<bool> unlocked;

  static ProgressBefore Now() {
    const auto* storage = TheGame::PersistentDataStorage::Instance();
    ProgressBefore before{
        storage->CurrentArea(), storage->CurrentLevel(), storage->CurrentCharacter(), {}};
    for (const TheGame::CharacterProgress& entry : storage->Progression)
      before.unlocked.push_back(!(entry.Progress() < 1.0f));
    return before;
  }
};

std::string CharacterNameKey(TheGame::CharacterKeys key) {
  return "character." + std::to_string(static_cast<int>(key) + 1);
}

std::optional<Celebration> WhatTheWinBrought(const ProgressBefore& before) {
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const TheGame::GameDataLibrary& library = *TheGame::GameDataLibrary::Instance();
  const auto last = TheGame::LastValue<TheGame::AreaKeys>;
  const auto levels = library[before.area].Levels.size();
  // The champion is the lifter who lifted the last weight.
  if (before.area == last && before.level + 1 == static_cast<int32_t>(levels))
    return Celebration{"celebrate.finale", CharacterNameKey(before.worn), "celebrate.finale.line",
                       library[before.worn].Icon.Get()};
  const auto& progression = storage->Progression;
  for (std::size_t i = 0; i < progression.size() && i < before.unlocked.size(); ++i)
    if (!before.unlocked[i] && !(progression[i].Progress() < 1.0f)) {
      const TheGame::CharacterKeys key = progression[i].Key;
      return Celebration{"celebrate.lifter", CharacterNameKey(key), "celebrate.lifter.line",
                         library[key].Icon.Get()};
    }
  if (storage->CurrentArea() != before.area)
    return Celebration{"celebrate.place", LocationKey(), "celebrate.place.line",
                       library[storage->CurrentArea()].Icon.Get()};
  return std::nullopt;
}

/// A card in the sky above the lifter, over the unlock's progress, that appears with the
/// victory screen when the win unlocked a lifter or a place, or finished the game: their
/// picture as the roster and the start screen show it, their name and a line.
Menu* BuildCelebrationCard(Engine::Transform* canvas, Menu& victory) {
  Menu* card = MakeMenu("Celebration Card", canvas, Menu::MenuStates::Closed, true);
  card->OpenStartDelay = victory.OpenStartDelay;
  Engine::RectTransform* face =
      Element("Card", card->GetTransform(), {0.5f, 1}, {0, -100}, {680, 176});
  Fill(face, kInk, true);
  Engine::RectTransform* frame = Element("Frame", face, {0, 0.5f}, {84, 0}, {136, 152});
  Fill(frame, {1, 1, 1, 0.12f});
  Engine::Image* picture = Picture(Element("Picture", frame, {0.5f, 0.5f}, {0, 0}, {128, 144}));
  // The words take the card's width beside the picture.
  constexpr float kColumn = 80;
  Engine::Text* title = Label(Element("Title", face, {0.5f, 1}, {kColumn, -38}, {480, 64}),
                              "celebrate.finale", 54, kGold, true);
  Engine::Text* name = Label(Element("Name", face, {0.5f, 0.5f}, {kColumn, 0}, {480, 44}),
                             CharacterNameKey(TheGame::CharacterKeys::Thinman), 36, kText, true);
  Engine::Text* line = Label(Element("Line", face, {0.5f, 0}, {kColumn, 34}, {480, 56}),
                             "celebrate.finale.line", 24, kText, false);
  ShowOnlyWhenOpening(*card);
  const ProgressBefore before = ProgressBefore::Now();
  victory.OnBeforeOpen.AddListener(WhileAlive(
      [before](Menu& menu, Engine::Image& image, Engine::Text& t, Engine::Text& n,
               Engine::Text& l) {
        const std::optional<Celebration> news = WhatTheWinBrought(before);
        if (!news) return;
        image.SetSprite(news->picture);
        image.SetEnabled(news->picture != nullptr);
        const std::pair<Engine::Text*, const std::string*> texts[] = {
            {&t, &news->title}, {&n, &news->name}, {&l, &news->line}};
        for (const auto& [text, key] : texts)
          if (auto* localized = text->GetComponent<Corvane::UI::TextLocalizatorPlain>()) {
            localized->SetKey(*key);
            localized->Translate();
          }
        menu.Open();
      },
      card, picture, title, name, line));
  victory.OnBeforeClose.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, card));
  return card;
}

/// The roster: a page per character in a scroll-snap list, the control that wears the page's
/// character and the way back.
void BuildRosterScreen(LevelUi& ui, Engine::Transform* canvas) {
  ui.rosterScreen = MakeMenu("Roster Screen", canvas, Menu::MenuStates::Closed, true);
  Engine::Transform* roster = ui.rosterScreen->GetTransform();
  Fill(Stretched("Shade", roster), {0.05f, 0.06f, 0.12f, 0.92f}, true);
  // 700 high: a wide phone on its side is the shortest screen, about 734 units.
  Engine::RectTransform* card = Element("Card", roster, {0.5f, 0.5f}, {0, 0}, {700, 700});
  Label(Element("Title", card, {0.5f, 1}, {0, -42}, {700, 72}), "roster.title", 52, kGold, true);

  // The list's own rectangle is one page; the neighbours peek in at its sides.
  Engine::RectTransform* list = Element("List", card, {0.5f, 0.5f}, {0, 10}, {440, 420});
  Fill(list, {0, 0, 0, 0}, true);  // drags anywhere on the list turn its pages
  Engine::RectTransform* pages = Stretched("Pages", list);
  const TheGame::GameDataLibrary* library = TheGame::GameDataLibrary::Instance();
  std::vector<TheGame::UI::CharactersView::CharacterView> portraits;
  for (int32_t i = 0; i <= static_cast<int32_t>(TheGame::CharacterKeys::Strongman); ++i) {
    const auto key = static_cast<TheGame::CharacterKeys>(i);
    Engine::RectTransform* page =
        Element("Page " + std::to_string(i + 1), pages, {0.5f, 0.5f}, {0, 0}, {440, 420});
    Engine::Image* portrait = Picture(Element("Portrait", page, {0.5f, 0.5f}, {0, 0}, {264, 404}));
    portrait->SetSprite((*library)[key].Icon.Get());
    portrait->SetRaycastTarget(true);
    portraits.push_back({key, portrait});
  }
  auto* scroll = list->GetSceneObject()->AddComponent<Engine::ScrollSnap>();
  scroll->SetContent(pages);
  ui.characters = AddView<TheGame::UI::CharactersView>(list->GetSceneObject(), [&](auto& view) {
    view.CharactersScroll = scroll;
    view.CharacterViews = portraits;
  });
  ui.previousPageButton =
      MakeButton("Previous", card, {0, 0.5f}, {56, 10}, {96, 140}, "roster.previous", kText);
  ui.previousPageButton->OnClick.AddListener(scroll, &Engine::ScrollSnap::PreviousPage);
  ui.nextPageButton =
      MakeButton("Next", card, {1, 0.5f}, {-56, 10}, {96, 140}, "roster.next", kText);
  ui.nextPageButton->OnClick.AddListener(scroll, &Engine::ScrollSnap::NextPage);

  ui.chooseButton =
      MakeButton("Choose", card, {0.5f, 0}, {-175, 62}, {320, 96}, "roster.wear", kGold);
  ui.chooseButton->OnClick.AddListener(ui.characters, &TheGame::UI::CharactersView::UseNewSkin);
  ui.rosterBackButton =
      MakeButton("Back", card, {0.5f, 0}, {175, 62}, {320, 96}, "roster.back", kText);
  ui.rosterBackButton->OnClick.AddListener(ui.rosterScreen,
                                           static_cast<void (Menu::*)()>(&Menu::Close));
  auto* controls = ui.rosterScreen->GetSceneObject()->AddComponent<RosterControls>();
  controls->Characters = ui.characters;
  controls->ChooseButton = ui.chooseButton;
}

/// The coach's tip under the start prompt's sky: typed out once the screen shows, in the
/// settings' language; a tap on it writes the rest at once.
Corvane::UI::TextTyperPlain* BuildCoachTip(Engine::Transform* start) {
  Engine::RectTransform* panel = Element("Coach Tip", start, {0.5f, 0.2f}, {0, 96}, {760, 84});
  // Upright, above the prompt and below the lift; wide, the lift stands there, so the tip
  // takes the foot of the screen between the round start button and the screen buttons.
  auto* placed = panel->GetSceneObject()->AddComponent<PlacedByScreenShape>();
  placed->Upright = {{0.5f, 0.2f}, {0.5f, 0.2f}, {0, 96}, {760, 84}};
  placed->Wide = {{0, 0}, {1, 0}, {(195 - 540) / 2.0f, 70}, {-(195 + 540), 84}};
  panel->GetSceneObject()->AddComponent<FitsScreenWidth>();
  Fill(panel, {0.09f, 0.11f, 0.20f, 0.7f}, true);  // takes the tap, so it never starts the walk
  Engine::RectTransform* textRect = Stretched("Text", panel);
  textRect->SetSizeDelta({-32, -4});
  Engine::Text* text = Label(textRect, CoachTipKey(), 30, kText);
  text->SetWrapText(true);
  Engine::SceneObject* object = textRect->GetSceneObject();
  auto* typer = object->AddComponent<Corvane::UI::TextTyperPlain>();
  // Added after the label's localizer, so each enabling types the translated text; a language
  // changed while it shows is a new message too (a typer not yet created waits for its enable).
  typer->TypeStartDelay = 0.5f;
  typer->SymbolPause = 0.035f;
  if (auto* localizer = object->GetComponent<Corvane::UI::TextLocalizatorPlain>())
    localizer->OnTranslated.AddListener(WhileAlive(
        [](Corvane::UI::TextTyperPlain& tip) {
          if (tip.CachedText() != nullptr && tip.IsActiveAndEnabled()) tip.ResetTyper();
        },
        typer));
  auto* tap = panel->GetSceneObject()->AddComponent<TapToFinishTyping>();
  tap->Typer = typer;
  return typer;
}

/// The round start control in the bottom left corner. Its picture is a disc and its circle
/// collider tells the UI where it can be pressed, so a press in the square's corners is the
/// game's, as if the control were not there.
Engine::Button* BuildStartButton(Engine::Transform* start, TheGame::GameplayManager& gameplay) {
  constexpr float kDiameter = 150;
  Engine::RectTransform* rect =
      Element("Start Button", start, {0, 0}, {110, 110}, {kDiameter, kDiameter});
  DefineLevelLook();
  Engine::Image* face = Fill(rect, kGold, true);
  face->SetSprite(Engine::AssetDatabase::Find<Engine::Sprite>("Disc"));
  auto* button = rect->GetSceneObject()->AddComponent<Engine::Button>();
  button->SetTargetGraphic(face);
  ShowSelection(*button);
  Label(Stretched("Caption", rect), "start.go", 40, kInk, true);
  rect->GetSceneObject()->AddComponent<Engine::CircleCollider2D>(
      Engine::CircleCollider2DSettings{.radius = kDiameter / 2, .isTrigger = true});
  rect->GetSceneObject()->AddComponent<ShapeFollowsCanvasScale>();
  rect->GetSceneObject()->AddComponent<Corvane::UI::Collider2DRaycastFilter>();
  button->OnClick.AddListener(WhileAlive(
      [](TheGame::GameplayManager& game) {
        if (game.GameStatus() == Status::WaitingForStart && !game.IsGameplayPaused())
          game.SetGameStatus(Status::Walking);
      },
      &gameplay));
  return button;
}

/// The victory card's count: the lifted kilograms counting up in a second once the card is in.
Corvane::UI::AnimatedIntCountDrawer* BuildLiftedCount(Menu& victory) {
  Engine::Transform* card = victory.GetTransform()->Find("Card");
  Engine::RectTransform* row = Element("Lifted", card, {0.5f, 1}, {0, 26}, {640, 56});
  Fill(row, kPanel);
  Engine::RectTransform* numberRect = Element("Kilograms", row, {0.5f, 0.5f}, {-120, 0}, {200, 56});
  Engine::Text* number = Outlined(Label(numberRect, "", 46, kGold, true));
  number->SetAlignment(Engine::TextAnchor::MiddleRight);
  number->SetText("0");
  Engine::Text* unit =
      Label(Element("Unit", row, {0.5f, 0.5f}, {120, 0}, {280, 56}), "victory.lifted", 30, kText);
  unit->SetAlignment(Engine::TextAnchor::MiddleLeft);
  auto* count = numberRect->GetSceneObject()->AddComponent<Corvane::UI::AnimatedIntCountDrawer>();
  count->SetEnabled(false);
  const float delay = victory.OpenStartDelay + 0.3f;
  // The weight of the level as built: by the time the card opens, the win has moved on.
  const int kilograms = WeightKilograms();
  victory.OnBeforeOpen.AddListener(WhileAlive(
      [delay, kilograms](Corvane::UI::AnimatedIntCountDrawer& drawer) {
        drawer.Play(kilograms, delay, kilograms > 0 ? 1.0f / static_cast<float>(kilograms) : 1);
      },
      count));
  return count;
}

}  // namespace

namespace {

/// Each screen's group and what Back and the pages do on it: the start screen takes a press
/// that chooses nothing as the start of the walk; the result screens are left by their button.
void WireScreenInputs(LevelControls& controls, const LevelUi& ui, const SettingsScreen& settings) {
  using Gameplay = TheGame::GameplayManager;
  Gameplay* gameplay = controls.Gameplay.Get();
  const auto closes = [](Menu& menu) { return WhileAlive([](Menu& m) { m.Close(); }, &menu); };
  if (MenuInput* start = AddScreenInput(controls, *ui.startScreen, ui.rosterButton)) {
    start->OnSubmitWithoutSelection.AddListener(&controls, &LevelControls::StartWalk);
    // Back lets go of a chosen control first; with none chosen it pauses, as in the game.
    start->OnBack.AddListener(WhileAlive(
        [](Gameplay& game) {
          Engine::EventSystem* events = Engine::EventSystem::Current();
          const Engine::SceneObject* chosen =
              events != nullptr ? events->CurrentSelectedGameObject() : nullptr;
          if (chosen != nullptr && chosen->ActiveInHierarchy())
            events->SetSelectedGameObject(nullptr);
          else
            game.SetIsGameplayPaused(true);
        },
        gameplay));
    controls.StartInput = start;
  }
  if (MenuInput* roster = AddScreenInput(controls, *ui.rosterScreen, ui.chooseButton)) {
    roster->OnBack.AddListener(closes(*ui.rosterScreen));
    roster->DirectionsTurnPages = true;
    Engine::ScrollSnap* pages = ui.characters->CharactersScroll.Get();
    roster->OnNextPage.AddListener(pages, &Engine::ScrollSnap::NextPage);
    roster->OnPreviousPage.AddListener(pages, &Engine::ScrollSnap::PreviousPage);
  }
  if (MenuInput* pause = AddScreenInput(controls, *ui.pauseScreen, ui.resumeButton))
    pause->OnBack.AddListener(
        WhileAlive([](Gameplay& game) { game.SetIsGameplayPaused(false); }, gameplay));
  if (MenuInput* quit = AddScreenInput(controls, *ui.quitScreen, ui.stayButton))
    quit->OnBack.AddListener(closes(*ui.quitScreen));
  if (MenuInput* screen = AddScreenInput(controls, *settings.menu, settings.backButton))
    screen->OnBack.AddListener(closes(*settings.menu));
  if (MenuInput* confirm = AddScreenInput(controls, *settings.confirm, settings.confirmNo))
    confirm->OnBack.AddListener(closes(*settings.confirm));
  AddScreenInput(controls, *ui.victoryScreen, ui.nextButton);
  AddScreenInput(controls, *ui.defeatScreen, ui.retryButton);
}

}  // namespace

std::string CoachTipKey() {
  std::vector<std::string> tips;
  if (const Corvane::Localization* texts = GameTexts())
    for (const std::string& key : texts->GetKeys())
      if (key.rfind("coach.", 0) == 0) tips.push_back(key);
  if (tips.empty()) return {};
  // "coach.10" after "coach.9": by number, not by letters.
  std::sort(tips.begin(), tips.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const TheGame::GameDataLibrary& library = *TheGame::GameDataLibrary::Instance();
  std::size_t played = static_cast<std::size_t>(std::max(0, storage->CurrentLevel()));
  for (int32_t area = 0; area < static_cast<int32_t>(storage->CurrentArea()); ++area)
    played += library[static_cast<TheGame::AreaKeys>(area)].Levels.size();
  return tips[played % tips.size()];
}

void PlacedByScreenShape::Placement::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "AnchorMin", AnchorMin);
  Engine::Field(v, "AnchorMax", AnchorMax);
  Engine::Field(v, "Position", Position);
  Engine::Field(v, "Size", Size);
}

// Placed after the frame's updates, before it is drawn: the placements set after the component
// was added count from its first frame.
void PlacedByScreenShape::OnEnable() { _placedWide = -1; }

void PlacedByScreenShape::LateUpdate() {
  const int width = Engine::Screen::Width(), height = Engine::Screen::Height();
  const int wide = static_cast<float>(width) >= WideFrom * static_cast<float>(height) ? 1 : 0;
  if (wide == _placedWide) return;
  auto* rect = Engine::RectTransform::Of(GetTransform());
  if (rect == nullptr) return;
  _placedWide = wide;
  const Placement& p = wide != 0 ? Wide : Upright;
  rect->SetAnchorMin(p.AnchorMin);
  rect->SetAnchorMax(p.AnchorMax);
  rect->SetAnchoredPosition(p.Position);
  rect->SetSizeDelta(p.Size);
}

void FitsScreenWidth::LateUpdate() {
  auto* rect = Engine::RectTransform::Of(GetTransform());
  auto* parent = Engine::RectTransform::Of(GetTransform()->Parent());
  if (rect == nullptr || parent == nullptr) return;
  const float width = rect->Rect().width;  // before the scale
  const float room = parent->Rect().width - 2 * Margin;
  const float scale = width > room && width > 0 ? std::max(room / width, 0.1f) : 1.0f;
  if (scale != rect->LocalScale().x) rect->SetLocalScale({scale, scale, 1});
}

void FitsScreenWidth::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Margin", Margin);
}

void PlacedByScreenShape::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Wide", Wide);
  Engine::Field(v, "Upright", Upright);
  Engine::Field(v, "WideFrom", WideFrom);
}

void ShapeFollowsCanvasScale::LateUpdate() {
  const float scale = GetTransform()->LossyScale().x;
  if (scale == _scale) return;
  _scale = scale;
  if (auto* circle = GetComponent<Engine::CircleCollider2D>()) circle->SetRadius(circle->Radius());
}

void TapToFinishTyping::OnPointerDown(Engine::PointerEventData& /*eventData*/) {
  if (Corvane::UI::TextTyperPlain* typer = Typer.Get()) typer->TypeAllImmediately();
}

void TapToFinishTyping::Serialize(Engine::FieldVisitor& v) { Engine::Field(v, "Typer", Typer); }

namespace {

/// The control's `SelectThisOnEnable`, added switched off (and without selecting anything) when
/// it has none.
Corvane::UI::SelectThisOnEnable* SelectorOf(Engine::Selectable& control) {
  Engine::SceneObject* object = control.GetSceneObject();
  if (auto* found = object->GetComponent<Corvane::UI::SelectThisOnEnable>()) return found;
  const bool active = object->ActiveSelf();
  object->SetActive(false);
  auto* selector = object->AddComponent<Corvane::UI::SelectThisOnEnable>();
  selector->SetEnabled(false);
  object->SetActive(active);
  return selector;
}

/// Selects the selector's control now, as its enabling does.
void SelectNow(Corvane::UI::SelectThisOnEnable& selector) {
  selector.SetEnabled(false);
  selector.SetEnabled(true);
}

}  // namespace

void SelectWhenShown(Menu& menu, Engine::Selectable* first) {
  if (first == nullptr) return;
  Corvane::UI::SelectThisOnEnable* selector = SelectorOf(*first);
  menu.OnOpenCompleted.AddListener(WhileAlive(SelectNow, selector));
  menu.OnBeforeClose.AddListener(WhileAlive(
      [](Corvane::UI::SelectThisOnEnable& chosen) {
        chosen.SetEnabled(false);
        Engine::EventSystem* events = Engine::EventSystem::Current();
        if (events != nullptr && events->CurrentSelectedGameObject() == chosen.GetSceneObject())
          events->SetSelectedGameObject(nullptr);
      },
      selector));
}

void SelectAgainWhenClosed(Menu& over, Menu& under, Engine::Selectable* control) {
  if (control == nullptr) return;
  over.OnCloseCompleted.AddListener(WhileAlive(
      [](Menu& shown, Corvane::UI::SelectThisOnEnable& selector) {
        if (FullyShown(shown)) SelectNow(selector);
      },
      &under, SelectorOf(*control)));
}

LevelUi BuildLevelUi(const LevelSceneObjects& level) {
  LevelUi ui;
  // Keys and controllers navigate through the menu map (see `MenuInput`), not by themselves.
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
      Outlined(Label(Element("Level", canvas, {0.5f, 1}, {0, -56}, {900, 60}), "hud.level", 40,
                     kText, true, {Translated(LocationKey()), Shown(LevelInLocation())}));
  ui.pauseButton = MakeButton("Pause", canvas, {1, 1}, {-70, -70}, {96, 96}, "hud.pause", kText);

  ui.startScreen = MakeMenu("Start Screen", canvas, Menu::MenuStates::Opened, false);
  Engine::Transform* start = ui.startScreen->GetTransform();
  Engine::RectTransform* title = Element("Title", start, {0.5f, 0.78f}, {0, 0}, {900, 140});
  Outlined(Label(title, "start.title", 120, kGold, true));
  Engine::RectTransform* weight = Element("Weight", start, {0.5f, 0.78f}, {0, -100}, {900, 70});
  Outlined(Label(weight, "start.weight", 48, kText, true, {Shown(WeightCaption())}));
  // Wide, the title and the weight close up under the level's caption to leave the barbell
  // clear below the progress panel.
  RisesWhenWide(title, 40);
  RisesWhenWide(weight, 50);
  FollowsDevice(Outlined(Label(Element("Prompt", start, {0.5f, 0.2f}, {0, 0}, {900, 80}),
                               "start.prompt", 60, kText, true)),
                "start.prompt");
  BuildStartProgress(start);
  ui.coachTip = BuildCoachTip(start);
  ui.startButton = BuildStartButton(start, *gameplay);
  BuildRosterScreen(ui, canvas);
  ui.rosterButton =
      MakeButton("Roster", start, {1, 0}, {-410, 70}, {240, 84}, "start.roster", kText);
  ui.rosterButton->OnClick.AddListener(ui.rosterScreen, static_cast<void (Menu::*)()>(&Menu::Open));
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

  ui.victoryScreen = BuildResultScreen("Victory Screen", canvas, "victory.title", kGold,
                                       "victory.line", "victory.next", kGold, ui.nextButton);
  ui.victoryScreen->OpenStartDelay = 1.6f;
  ui.liftedCount = BuildLiftedCount(*ui.victoryScreen);
  BuildCharacterUnlock(ui.victoryScreen->GetTransform(),
                       Engine::SceneObject::Create("Progress Views", canvas)->GetTransform(),
                       ui.victoryScreen->OpenStartDelay + 0.4f);
  ui.celebrationCard = BuildCelebrationCard(canvas, *ui.victoryScreen);
  // The unlock and the celebration take the caption's place in the sky.
  ui.victoryScreen->OnBeforeOpen.AddListener(WhileAlive(
      [](Engine::Text& caption) { caption.GetSceneObject()->SetActive(false); }, levelCaption));
  gameplay->OnVictory.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.victoryScreen));
  ui.defeatScreen = BuildResultScreen("Defeat Screen", canvas, "defeat.title", kCoral,
                                      "defeat.line", "defeat.retry", kText, ui.retryButton);
  ui.defeatScreen->OpenStartDelay = 1.4f;
  gameplay->OnDefeat.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.defeatScreen));
  for (Menu* result : {ui.victoryScreen, ui.defeatScreen})
    result->OnBeforeOpen.AddListener(WhileAlive(
        [](Engine::Button& pause) { pause.GetSceneObject()->SetActive(false); }, ui.pauseButton));
  SelectWhenShown(*ui.rosterScreen, ui.chooseButton);

  // Pausing stops the game's clock; the menus run on real time.
  ui.pauseScreen = MakeMenu("Pause Screen", canvas, Menu::MenuStates::Closed, false);
  Engine::Transform* pause = ui.pauseScreen->GetTransform();
  Fill(Stretched("Shade", pause), kShade, true);
  Outlined(Label(Element("Title", pause, {0.5f, 0.66f}, {0, 0}, {900, 130}), "pause.title", 96,
                 kText, true));
  ui.resumeButton =
      MakeButton("Resume", pause, {0.5f, 0.48f}, {0, 0}, {400, 104}, "pause.resume", kGold);
  ui.quitButton =
      MakeButton("Quit", pause, {0.5f, 0.48f}, {0, -260}, {400, 104}, "pause.quit", kText);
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
  Label(Element("Question", card, {0.5f, 1}, {0, -70}, {640, 80}), "quit.question", 56, kText,
        true);
  ui.quitConfirmButton =
      MakeButton("Quit", card, {0.5f, 0}, {-170, 80}, {280, 96}, "quit.confirm", kCoral);
  ui.stayButton = MakeButton("Stay", card, {0.5f, 0}, {170, 80}, {280, 96}, "quit.stay", kGold);
  ShowOnlyWhenOpening(*ui.quitScreen);
  SelectWhenShown(*ui.quitScreen, ui.stayButton);
  ui.quitButton->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, ui.quitScreen));
  ui.stayButton->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, ui.quitScreen));
  ui.quitConfirmButton->OnClick.AddListener([] { Engine::Application::Quit(); });
  // Back on the pause screen, its own button is the one keys press again.
  SelectAgainWhenClosed(*ui.quitScreen, *ui.pauseScreen, ui.resumeButton);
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
      MakeButton("Settings", start, {1, 0}, {-150, 70}, {240, 84}, "settings.title", kText);
  ui.pauseSettingsButton =
      MakeButton("Settings", pause, {0.5f, 0.48f}, {0, -130}, {400, 104}, "settings.title", kText);
  for (Engine::Button* opener : {ui.startSettingsButton, ui.pauseSettingsButton})
    opener->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Open(); }, settings.menu));
  SelectAgainWhenClosed(*settings.menu, *ui.pauseScreen, ui.pauseSettingsButton);
  BuildFpsCounter(canvas);
  // The pause and settings screens open over a soft copy of the game; the result screens keep
  // the live view sharp, since their moment must be seen.
  AddBlurredBackdrop(*ui.pauseScreen);
  AddBlurredBackdrop(*settings.menu);

  auto* controls = canvasObject->AddComponent<LevelControls>();
  controls->Gameplay = gameplay;
  controls->StartScreen = ui.startScreen;
  if (WireLevelControls(*controls)) WireScreenInputs(*controls, ui, settings);
  // Closed screens start switched off, as a scene load leaves them, so they catch no press.
  for (Menu* menu : canvasObject->GetComponentsInChildren<Menu>(true))
    if (menu->InitialState == Menu::MenuStates::Closed) menu->GetSceneObject()->SetActive(false);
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

namespace Content {

void RosterControls::Update() { ShowChoice(); }

void RosterControls::OnEnable() { ShowChoice(); }

void RosterControls::ShowChoice() {
  const TheGame::UI::CharactersView* characters = Characters.Get();  // empty while being built
  if (characters == nullptr) return;
  const TheGame::UI::CharactersView& view = *characters;
  Engine::ScrollSnap* scroll = view.CharactersScroll.Get();
  Engine::Button* choose = ChooseButton.Get();
  if (scroll == nullptr) return;
  const int32_t page = scroll->CurrentPage();
  if (choose == nullptr || page < 0 || page >= static_cast<int32_t>(view.CharacterViews.size()))
    return;
  const TheGame::CharacterKeys key = view.CharacterViews[static_cast<std::size_t>(page)].Key;
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  bool unlocked = false;
  for (const TheGame::CharacterProgress& entry : storage->Progression)
    if (entry.Key == key) unlocked = entry.Progress() >= 1.0f;
  const bool worn = key == storage->CurrentCharacter();
  choose->SetInteractable(unlocked && !worn);
  const char* caption = worn ? "roster.worn" : unlocked ? "roster.wear" : "roster.locked";
  auto* localizator = choose->GetComponentInChildren<Corvane::UI::TextLocalizatorPlain>();
  if (localizator != nullptr && localizator->Key() != caption) {
    localizator->SetKey(caption);
    localizator->Translate();
  }
}

void RosterControls::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Characters", Characters);
  Engine::Field(v, "ChooseButton", ChooseButton);
}

}  // namespace Content
