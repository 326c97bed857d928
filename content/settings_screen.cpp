/*
 * Builds the settings screen with its reset question, and the components that keep it working:
 * saving, rolling credits, mouse-only tooltips and the frame counter. BuildSettingsScreen lays out
 * the rows on an inactive menu, so fields can be filled in before the components wake. It then
 * links the controls for navigation and gives them tooltips; both steps find the controls again by
 * row name among the row's direct children, so names and nesting matter. SettingsSaver compares
 * the state before opening with the state after closing and writes only what differs. The frame
 * counter stands apart from the screen and follows the same ApplicationSettings.
 */
#include "content/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Corvane/UI/text_localizator.h"
#include "Corvane/UI/tooltip.h"
#include "Corvane/UI/widgets.h"
#include "Corvane/load_scene.h"
#include "TheGame/UI/settings_controls.h"
#include "TheGame/application_settings.h"
#include "TheGame/persistent_data_storage.h"
#include "content/display_choice.h"
#include "content/level_scene.h"
#include "content/texts.h"
#include "content/ui_kit.h"
#include "content/weak_listener.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/serialization/json_serializer.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace Content {
namespace {

using Engine::Color;
using Engine::Vector2;
using Menu = Corvane::UI::MenuBase2;
using Languages = Corvane::Localization::Languages;

const Color kPanel{0.09f, 0.11f, 0.20f, 0.94f};
const Color kText{1, 1, 1, 1};
const Color kGold{1.0f, 0.78f, 0.22f, 1};
const Color kTrack{1, 1, 1, 0.18f};
const Color kShade{0, 0, 0, 0.55f};

// Used both for the rows' offsets and for the card's height, so the two stay in step when it
// changes.
constexpr float kRowHeight = 48;
constexpr float kCardWidth = 760;

/// A caption on the left of a row and the room for its control on the right.
/// `name` names the row's object; `caption` is the game's text shown on it.
Engine::RectTransform* Row(Engine::Transform* card, int index, const std::string& name,
                           const std::string& caption) {
  // Row 0 sits 116 below the card's top and row 9 at 116 + 9 * 48 = 548. The 8 taken off the
  // height leaves a gap between neighbouring rows.
  Engine::RectTransform* row =
      Element(name, card, {0.5f, 1}, {0, -116 - kRowHeight * static_cast<float>(index)},
              {kCardWidth - 60, kRowHeight - 8});
  Engine::Text* label =
      Label(Element("Caption", row, {0, 0.5f}, {170, 0}, {340, 56}), caption, 32, kText);
  label->SetAlignment(Engine::TextAnchor::MiddleLeft);
  return row;
}

// Builds a volume slider bound to one setting through its SettingsSlider adapter, with a percent
// readout beside it. The readout has a hidden-away slider of its own, because the volume runs from
// 0 to 1 while the label shows whole numbers.
void VolumeRow(Engine::Transform* card, int index, const std::string& name,
               const std::string& caption, TheGame::UI::SettingsSlider::SliderTargetOption target) {
  Engine::RectTransform* row = Row(card, index, name, caption);
  Engine::RectTransform* track = Element("Slider", row, {1, 0.5f}, {-145, 0}, {270, 18});
  Fill(track, kTrack, true);
  Engine::RectTransform* fill = Stretched("Fill", Stretched("Fill Area", track));
  Fill(fill, kGold);
  Engine::RectTransform* area = Stretched("Handle Area", track);
  Engine::RectTransform* handle = Element("Handle", area, {0, 0.5f}, {0, 0}, {30, 46});
  Engine::Image* knob = Fill(handle, kText, true);
  Engine::SceneObject* holder = track->GetSceneObject();
  auto* slider = holder->AddComponent<Engine::Slider>();
  slider->SetFillRect(fill);
  slider->SetHandleRect(handle);
  slider->SetTargetGraphic(knob);
  auto* adapter = holder->AddComponent<TheGame::UI::SettingsSlider>();
  adapter->TargetProperty = target;
  adapter->Reset();
  // The percent beside the slider: a whole-number slider of 0..100 follows the volume, and
  // its value is what the label shows.
  Engine::RectTransform* percent = Element("Percent", row, {1, 0.5f}, {-352, 0}, {70, 40});
  Engine::Text* number = Label(percent, "", 26, kText);
  number->SetAlignment(Engine::TextAnchor::MiddleRight);
  Engine::Text* sign = Label(Element("Sign", row, {1, 0.5f}, {-300, 0}, {30, 40}), "", 26, kText);
  sign->SetText("%");
  sign->SetAlignment(Engine::TextAnchor::MiddleLeft);
  // Below the row's own children, where the row's navigation and tooltips do not look.
  auto* share = Stretched("Value", percent)->GetSceneObject()->AddComponent<Engine::Slider>();
  // The helper slider only carries a number, so it takes neither navigation nor input.
  Engine::Navigation none;
  none.mode = Engine::Navigation::Mode::None;
  share->SetNavigation(none);
  share->SetMinValue(0);
  share->SetMaxValue(100);
  share->SetWholeNumbers(true);
  share->SetInteractable(false);
  // Turns the volume into a percent: 0.734 becomes 73.4 and is rounded to 73. The flow is one way;
  // nothing is written back to the volume.
  slider->OnValueChanged.AddListener(WhileAlive(
      [](Engine::Slider& whole, float volume) { whole.SetValue(std::round(volume * 100)); },
      share));
  // The label's object is switched off while the text component is added, so that Source is set
  // before the component first runs. Its own earlier state is then put back, whatever it was.
  Engine::SceneObject* shown = percent->GetSceneObject();
  const bool active = shown->ActiveSelf();
  shown->SetActive(false);
  shown->AddComponent<Corvane::UI::SliderValueToTextPlain>()->Source = share;
  shown->SetActive(active);
}

/// The face of a switch: green while on, coral while off, from the toggle's own state.
void ColourByState(Engine::Toggle* toggle, Engine::Image* face) {
  auto* switcher = face->GetSceneObject()->AddComponent<Corvane::UI::GraphicColorSwitcher>();
  switcher->SwitchedOnColor = {0.42f, 0.95f, 0.55f, 0.85f};
  switcher->SwitchedOffColor = {0.95f, 0.36f, 0.32f, 0.55f};
  // The listener below hears only changes, so the starting colour has to be set by hand.
  switcher->SetSwitchedOn(toggle->IsOn());
  // The cast picks the overload of Switch that takes the toggle's new state as a bool.
  toggle->OnValueChanged.AddListener(switcher,
                                     static_cast<void (Corvane::UI::GraphicColorSwitcher::*)(bool)>(
                                         &Corvane::UI::GraphicColorSwitcher::Switch));
}

void SwitchRow(Engine::Transform* card, int index, const std::string& name,
               const std::string& caption, TheGame::UI::SettingsToggle::ToggleTargetOption target) {
  Engine::RectTransform* row = Row(card, index, name, caption);
  Engine::RectTransform* box = Element("Toggle", row, {1, 0.5f}, {-40, 0}, {46, 46});
  Engine::Image* face = Fill(box, kTrack, true);
  Engine::Image* check = Fill(Element("Check", box, {0.5f, 0.5f}, {0, 0}, {30, 30}), kGold);
  auto* toggle = box->GetSceneObject()->AddComponent<Engine::Toggle>();
  toggle->SetTargetGraphic(face);
  toggle->SetCheckGraphic(check);
  // The face subscribes before the adapter is added, so it does not miss a change the adapter
  // later makes through OnValueChanged.
  ColourByState(toggle, face);
  auto* adapter = box->GetSceneObject()->AddComponent<TheGame::UI::SettingsToggle>();
  adapter->TargetProperty = target;
  adapter->Reset();
}

/// A dropdown on the right of a row; both the row and the dropdown are named `name`.
Engine::Dropdown* DropdownRow(Engine::Transform* card, int index, const std::string& name,
                              const std::string& caption) {
  Engine::RectTransform* row = Row(card, index, name, caption);
  Engine::RectTransform* box = Element(name, row, {1, 0.5f}, {-170, 0}, {320, 46});
  Engine::Image* face = Fill(box, kTrack, true);
  auto* label = Stretched("Label", box)->GetSceneObject()->AddComponent<Engine::RichTextLabel>();
  label->SetFontSize(30);
  label->SetAlignment(Engine::TextAnchor::MiddleCenter);
  label->SetTextColor(kText);
  // The label covers the whole box; left as a raycast target it would take the pointer in place of
  // the face behind it.
  label->SetRaycastTarget(false);
  auto* dropdown = box->GetSceneObject()->AddComponent<Engine::Dropdown>();
  dropdown->SetTargetGraphic(face);
  dropdown->SetCaptionText(label);
  dropdown->ItemHeight = 48;
  return dropdown;
}

// The choices are assigned after the adapter's Reset, so they replace whatever list it held by
// then.
void LanguageRow(Engine::Transform* card, int index, const std::string& caption) {
  Engine::Dropdown* dropdown = DropdownRow(card, index, "Language", caption);
  auto* adapter = dropdown->GetSceneObject()->AddComponent<TheGame::UI::LanguageDropdown>();
  adapter->Reset();
  // Each language in its own name and script.
  adapter->LanguagesList = {
      {Languages::EN, "English", nullptr}, {Languages::ZH, "中文", nullptr},
      {Languages::RU, "Русский", nullptr}, {Languages::ES, "Español", nullptr},
      {Languages::DE, "Deutsch", nullptr}, {Languages::PT, "Português", nullptr},
      {Languages::FR, "Français", nullptr}};
}

/// Up and down walk the rows in order, the last row's two buttons are left and right of each
/// other, and left and right on a slider move it.
void LinkColumn(Engine::RectTransform* card, Engine::Button* left, Engine::Button* right) {
  // Gathers the controls from top to bottom. These names must match the ones BuildSettingsScreen
  // gives its rows; a name that is not found is skipped, which is how the two window rows drop out
  // where the window cannot be resized.
  std::vector<Engine::Selectable*> column;
  for (const char* row : {"Volume", "Music", "Effects", "Voice", "Show FPS", "Animated menus",
                          "Post-processing", "Language", "Resolution", "Full screen"}) {
    Engine::Transform* found = card->GetTransform()->Find(row);
    if (found == nullptr) continue;
    for (int i = 0; i < found->ChildCount(); ++i)
      if (auto* control = found->GetChild(i)->GetSceneObject()->GetComponent<Engine::Selectable>())
        column.push_back(control);
  }
  // Only the left button joins the column. The right one is reached sideways from it and gets its
  // own links below.
  column.push_back(left);
  for (std::size_t i = 0; i < column.size(); ++i) {
    Engine::Navigation link;
    link.mode = Engine::Navigation::Mode::Explicit;
    // The ends get null, so the walk stops there instead of wrapping round. Left and right stay
    // unset for the rows, which leaves those directions to the sliders.
    link.selectOnUp = i > 0 ? column[i - 1] : nullptr;
    link.selectOnDown = i + 1 < column.size() ? column[i + 1] : nullptr;
    if (column[i] == left) link.selectOnRight = right;
    column[i]->SetNavigation(link);
  }
  Engine::Navigation back;
  back.mode = Engine::Navigation::Mode::Explicit;
  back.selectOnLeft = left;
  // The last entry is the left button, so the one before it is the last row's control. With ten
  // rows the column has 11 entries and this is index 9, the full screen toggle; with eight rows it
  // is index 7, the language dropdown. It needs at least one control in the column besides the
  // button.
  back.selectOnUp = column[column.size() - 2];
  right->SetNavigation(back);
}

void ResolutionRow(Engine::Transform* card, int index, const std::string& caption) {
  Engine::Dropdown* dropdown = DropdownRow(card, index, "Resolution", caption);
  auto* adapter = dropdown->GetSceneObject()->AddComponent<TheGame::UI::ResolutionDropdown>();
  adapter->Reset();
  // Filled from DisplayList at the time the screen is built.
  adapter->ResolutionsList = TheGame::UI::ResolutionDropdown::DisplayList();
}

// Looks like a SwitchRow but carries FullScreenToggle in place of a SettingsToggle with a target.
// SettingsSaver likewise compares and saves the display apart from ApplicationSettings.
void FullScreenRow(Engine::Transform* card, int index, const std::string& caption) {
  Engine::RectTransform* row = Row(card, index, "Full screen", caption);
  Engine::RectTransform* box = Element("Toggle", row, {1, 0.5f}, {-40, 0}, {46, 46});
  Engine::Image* face = Fill(box, kTrack, true);
  Engine::Image* check = Fill(Element("Check", box, {0.5f, 0.5f}, {0, 0}, {30, 30}), kGold);
  auto* toggle = box->GetSceneObject()->AddComponent<Engine::Toggle>();
  toggle->SetTargetGraphic(face);
  toggle->SetCheckGraphic(check);
  ColourByState(toggle, face);
  box->GetSceneObject()->AddComponent<FullScreenToggle>();
}

/// The pop-up that tells what a control does, above the mouse, drawn over the card.
Corvane::UI::Tooltip* BuildTooltip(Engine::Transform* root) {
  Engine::RectTransform* rect = Element("Tooltip", root, {0.5f, 0.5f}, {0, 0}, {660, 60});
  // Created before the text, so that the text, a later sibling, is drawn on top of it.
  Engine::RectTransform* background = Stretched("Background", rect);
  Fill(background, {0.03f, 0.04f, 0.09f, 0.96f});
  Fill(Element("Edge", background, {0.5f, 0}, {0, 2}, {660, 4}), kGold);
  Engine::RectTransform* textRect = Stretched("Text", rect);
  auto* text = textRect->GetSceneObject()->AddComponent<Engine::RichTextLabel>();
  text->SetFontSize(25);
  text->SetAlignment(Engine::TextAnchor::MiddleCenter);
  text->SetTextColor(kText);
  // The pop-up's text must not catch the pointer, or it could take the hover from the control it
  // explains.
  text->SetRaycastTarget(false);
  auto* localized = textRect->GetSceneObject()->AddComponent<Corvane::UI::TextLocalizatorRich>();
  localized->LocalizationPack = GameTexts();
  auto* tooltip = rect->GetSceneObject()->AddComponent<Corvane::UI::Tooltip>();
  tooltip->TooltipBackground = background->GetSceneObject();
  tooltip->TooltipText = text;
  tooltip->TooltipLocText = localized;
  return tooltip;
}

/// What the control of each row does, in a tooltip shown to the mouse only.
void ExplainRows(Engine::RectTransform* card, Corvane::UI::Tooltip* tooltip) {
  // A row name paired with the key of its explanation. Renaming a row means changing it here, in
  // LinkColumn and in BuildSettingsScreen; a stale name raises no error, the row merely loses its
  // tooltip.
  const std::pair<const char*, const char*> rows[] = {{"Volume", "tip.volume"},
                                                      {"Music", "tip.music"},
                                                      {"Effects", "tip.effects"},
                                                      {"Voice", "tip.voice"},
                                                      {"Show FPS", "tip.show_fps"},
                                                      {"Animated menus", "tip.anim_menus"},
                                                      {"Post-processing", "tip.post_processing"},
                                                      {"Language", "tip.language"},
                                                      {"Resolution", "tip.resolution"},
                                                      {"Full screen", "tip.full_screen"}};
  for (const auto& [row, key] : rows) {
    Engine::Transform* found = card->GetTransform()->Find(row);
    if (found == nullptr) continue;
    for (int i = 0; i < found->ChildCount(); ++i) {
      Engine::SceneObject* control = found->GetChild(i)->GetSceneObject();
      // Passes over captions and the percent readout; the readout's helper slider lies one level
      // deeper and is not seen here.
      if (control->GetComponent<Engine::Selectable>() == nullptr) continue;
      // Added ahead of the trigger, so that where an event reaches components in the order they
      // were added, the trigger is switched on or off before it handles the same pointer entry.
      control->AddComponent<TooltipOnlyForMouse>();
      auto* trigger = control->AddComponent<Corvane::UI::TooltipTrigger>();
      trigger->TooltipRoot = tooltip;
      trigger->UseCustomLocalization = true;
      trigger->SetLocalizationKey(key);
      trigger->Offset = {0, 58, 0};  // above the pointer, clear of the hand on it
      trigger->Delay = 0.45f;
    }
  }
}

/// A line-high window at the card's foot where the credits roll by themselves after the screen
/// opens, with a thin scrollbar that also lets the player roll them.
Engine::Scrollbar* BuildCredits(Engine::RectTransform* card) {
  Engine::RectTransform* window = Element("Credits", card, {0.5f, 0}, {0, 36}, {640, 40});
  window->GetSceneObject()->AddComponent<Engine::RectClip>();
  // The lines are all created at the window's centre. CreditsRoll spreads them out, in the order
  // in which they are put into Lines, as soon as it wakes.
  auto* roll = window->GetSceneObject()->AddComponent<CreditsRoll>();
  // The game's name, the version it was built as, then the people and the thanks.
  for (const char* key : {"credits.1", "", "credits.2", "credits.3", "credits.4"}) {
    Engine::RectTransform* rect =
        Element(*key != 0 ? key : "Version", window, {0.5f, 0.5f}, {0, 0}, {640, 40});
    Engine::Text* line = Label(rect, key, 24, {1, 1, 1, 0.8f});
    if (*key == 0) rect->GetSceneObject()->AddComponent<Corvane::UI::VersionLabelPlain>();
    roll->Lines.emplace_back(line);
  }
  Engine::RectTransform* track = Element("Credits Bar", card, {1, 0}, {-34, 36}, {8, 40});
  Fill(track, kTrack, true);
  Engine::RectTransform* handle = Stretched("Handle", Stretched("Sliding Area", track));
  Fill(handle, kGold);
  auto* bar = track->GetSceneObject()->AddComponent<Engine::Scrollbar>();
  bar->SetDirection(Engine::Scrollbar::Direction::TopToBottom);
  bar->SetHandleRect(handle);
  bar->SetSize(0.25f);
  // Keeps keyboard and gamepad navigation off the bar; it is also a child of the card and not of a
  // row, so LinkColumn never picks it up.
  Engine::Navigation none;
  none.mode = Engine::Navigation::Mode::None;
  bar->SetNavigation(none);
  // CreditsRoll subscribes to its bar in Awake and does not look again, so Bar has to be set
  // before the object first becomes active. Building the screen inactive allows that.
  roll->Bar = bar;
  auto* scroll = track->GetSceneObject()->AddComponent<Corvane::UI::AutoScroll>();
  scroll->TargetScrollbar = bar;
  scroll->Delay = 1.5f;
  // Five lines make four steps, so the amount is 1 / 10 = 0.1 a second and the whole roll lasts
  // ten seconds after the delay. The 4 must follow the number of lines if credits are added or
  // removed.
  scroll->Amount = 1.0f / (4 * 2.5f);  // a line every two and a half seconds
  return bar;
}

}  // namespace

// Hooks onto the menu on its own object. Without a menu there it stays idle and saves nothing. The
// returned handles are kept because OnDestroy needs them to unsubscribe.
void SettingsSaver::Awake() {
  auto* menu = GetComponent<Menu>();
  if (menu == nullptr) return;
  _open = menu->OnBeforeOpen.AddListener(this, &SettingsSaver::Remember);
  _close = menu->OnCloseCompleted.AddListener(this, &SettingsSaver::SaveIfChanged);
}

void SettingsSaver::OnDestroy() {
  if (auto* menu = GetComponent<Menu>()) {
    menu->OnBeforeOpen.RemoveListener(_open);
    menu->OnCloseCompleted.RemoveListener(_close);
  }
}

// Takes the state to compare with before the player can change anything: the settings as JSON
// text, and the current display.
void SettingsSaver::Remember() {
  if (auto* settings = TheGame::ApplicationSettings::Instance())
    _opened = Engine::JsonSerializer::ToJson(*settings);
  _display = CurrentDisplay();
}

// Writes the display and the settings independently. The display comes first, because the early
// return for unchanged settings would otherwise skip it. A volume moved from 0.8 to 0.5 and back
// to 0.8 gives the same JSON, so it causes no write.
void SettingsSaver::SaveIfChanged() {
  if (HasResizableWindow() && CurrentDisplay() != _display) {
    _display = CurrentDisplay();
    SaveDisplayChoice(_display);
  }
  auto* settings = TheGame::ApplicationSettings::Instance();
  if (settings == nullptr || Engine::JsonSerializer::ToJson(*settings) == _opened) return;
  settings->SaveToFile(true);
  // What was just saved becomes the new state to compare with, so a second close event without a
  // change does not write again.
  _opened = Engine::JsonSerializer::ToJson(*settings);
}

// Only subscribes. Label is assigned after the component is added, so the first use of it waits
// for Start.
void FpsCounter::Awake() {
  if (auto* settings = TheGame::ApplicationSettings::Instance())
    settings->OnShowFpsChange.AddListener(this, &FpsCounter::Follow);
}

void FpsCounter::Start() { Follow(); }

// Shows or hides the label's object and leaves the counter's own object alone, so the counter goes
// on running while the label is hidden. Without settings the label is hidden.
void FpsCounter::Follow() {
  auto* settings = TheGame::ApplicationSettings::Instance();
  if (Engine::Text* label = Label.Get())
    label->GetSceneObject()->SetActive(settings != nullptr && settings->ShowFps());
}

void FpsCounter::Update() {
  // Unscaled time keeps the figure right when the game is paused or slowed.
  _clock += Engine::Time::UnscaledDelta();
  ++_frames;
  // Averages over at least half a second, which keeps the number readable and the divisor below
  // away from zero. For example, 31 frames in 0.51 seconds give 60.8, shown as "61 FPS".
  if (_clock < 0.5f) return;
  if (Engine::Text* label = Label.Get()) {
    char text[24];
    std::snprintf(text, sizeof text, "%.0f FPS", static_cast<double>(_frames / _clock));
    label->SetText(text);
  }
  // Starts a new span even when there is no label, so old frames do not pile up into a later
  // average.
  _clock = 0;
  _frames = 0;
}

// Unsubscribes by object and method, so unlike SettingsSaver it needs no stored handle.
void FpsCounter::OnDestroy() {
  if (auto* settings = TheGame::ApplicationSettings::Instance())
    settings->OnShowFpsChange.RemoveListener(this, &FpsCounter::Follow);
}

// Only the link to the label is visited; the running clock and frame count are left out.
void FpsCounter::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Label", Label);
}

// Creates the screen in a fixed order: the rows and buttons must exist before LinkColumn and
// ExplainRows look for them, and the tooltip before ExplainRows hands it to the triggers. The
// caller gets the menus, buttons, credits bar and tooltip in the returned struct.
SettingsScreen BuildSettingsScreen(Engine::Transform* canvas) {
  using Slider = TheGame::UI::SettingsSlider::SliderTargetOption;
  using Switch = TheGame::UI::SettingsToggle::ToggleTargetOption;
  SettingsScreen screen;
  screen.menu = MakeMenu("Settings Screen", canvas, Menu::MenuStates::Closed, true);
  // Built inactive: the controls' adapters are set up before they first run.
  screen.menu->GetSceneObject()->SetActive(false);
  Engine::Transform* root = screen.menu->GetTransform();
  Fill(Stretched("Shade", root), kShade, true);
  // Desktops also choose the window's size and full screen.
  const bool window = HasResizableWindow();
  // The card is 270 + 48 * 10 = 750 high with the window rows and 654 without them. Its height
  // grows by exactly one row's step, so the space under the last row for buttons and credits is
  // the same in both cases.
  const int rows = window ? 10 : 8;
  Engine::RectTransform* card = Element("Card", root, {0.5f, 0.5f}, {0, 0},
                                        {kCardWidth, 270 + kRowHeight * static_cast<float>(rows)});
  Fill(card, kPanel, true);
  Label(Element("Title", card, {0.5f, 1}, {0, -55}, {700, 76}), "settings.title", 52, kGold, true);
  VolumeRow(card, 0, "Volume", "settings.volume", Slider::MasterVolume);
  VolumeRow(card, 1, "Music", "settings.music", Slider::MusicVolume);
  VolumeRow(card, 2, "Effects", "settings.effects", Slider::SFXVolume);
  VolumeRow(card, 3, "Voice", "settings.voice", Slider::VoiceVolume);
  SwitchRow(card, 4, "Show FPS", "settings.show_fps", Switch::ShowFPS);
  SwitchRow(card, 5, "Animated menus", "settings.anim_menus", Switch::AnimMenus);
  SwitchRow(card, 6, "Post-processing", "settings.post_processing", Switch::Postprocessing);
  LanguageRow(card, 7, "settings.language");
  if (window) {
    ResolutionRow(card, 8, "settings.resolution");
    FullScreenRow(card, 9, "settings.full_screen");
  }
  screen.resetButton = MakeButton("Reset Progress", card, {0.5f, 0}, {-175, 102}, {330, 72},
                                  "settings.reset", {0.95f, 0.36f, 0.32f, 1});
  screen.backButton =
      MakeButton("Back", card, {0.5f, 0}, {175, 102}, {330, 72}, "settings.back", kGold);
  screen.creditsBar = BuildCredits(card);
  // Winds the credits back to the first line at each opening; otherwise they would stay where the
  // last visit left them.
  screen.menu->OnBeforeOpen.AddListener(
      WhileAlive([](Engine::Scrollbar& bar) { bar.SetValue(0); }, screen.creditsBar));
  LinkColumn(card, screen.resetButton, screen.backButton);
  // Made after the card under the same parent, so it is drawn above it.
  screen.tooltip = BuildTooltip(root);
  ExplainRows(card, screen.tooltip);
  // Has to sit on the menu's own object, since SettingsSaver looks for its menu there.
  screen.menu->GetSceneObject()->AddComponent<SettingsSaver>();
  screen.backButton->OnClick.AddListener(WhileAlive([](Menu& menu) { menu.Close(); }, screen.menu));
  // Row 0 is built on all platforms, so these lookups by name find its slider. It is the control
  // selected when the screen is shown.
  auto* first = card->GetTransform()->Find("Volume")->Find("Slider");
  SelectWhenShown(*screen.menu, first->GetSceneObject()->GetComponent<Engine::Selectable>());

  // The reset asks first; yes wipes the progress, saves it and starts the level afresh.
  screen.confirm = MakeMenu("Reset Confirm", root, Menu::MenuStates::Closed, true);
  // The question is a child of the screen's root, created after the card and the tooltip, so its
  // shade and card cover both. It too is filled in while inactive.
  screen.confirm->GetSceneObject()->SetActive(false);
  Engine::Transform* ask = screen.confirm->GetTransform();
  Fill(Stretched("Shade", ask), kShade, true);
  Engine::RectTransform* askCard = Element("Card", ask, {0.5f, 0.5f}, {0, 0}, {620, 320});
  Fill(askCard, kPanel, true);
  Label(Element("Question", askCard, {0.5f, 1}, {0, -90}, {580, 110}), "settings.reset_question",
        44, kText, true);
  screen.confirmYes = MakeButton("Yes", askCard, {0.5f, 0}, {-140, 80}, {240, 84},
                                 "settings.reset_yes", {0.95f, 0.36f, 0.32f, 1});
  screen.confirmNo =
      MakeButton("No", askCard, {0.5f, 0}, {140, 80}, {240, 84}, "settings.reset_no", kGold);
  auto* reload = screen.confirmYes->GetSceneObject()->AddComponent<Corvane::LoadScene>();
  reload->SceneToLoad.SceneName = kLevelScene;
  // Added before the loading listener, so that with listeners called in the order they were added
  // the emptied progress is on disk before the level loads. Only the progress is reset; the
  // player's settings are not touched. Without a progress store the level is still reloaded.
  screen.confirmYes->OnClick.AddListener([] {
    if (auto* progress = TheGame::PersistentDataStorage::Instance()) {
      progress->Reset();
      progress->SaveToFile(true);
    }
  });
  screen.confirmYes->OnClick.AddListener(reload, &Corvane::LoadScene::Load);
  screen.confirmNo->OnClick.AddListener(
      WhileAlive([](Menu& menu) { menu.Close(); }, screen.confirm));
  screen.resetButton->OnClick.AddListener(
      WhileAlive([](Menu& menu) { menu.Open(); }, screen.confirm));
  // The harmless answer is selected first, so a hasty second press closes the question instead of
  // wiping the progress.
  SelectWhenShown(*screen.confirm, screen.confirmNo);
  SelectAgainWhenClosed(*screen.confirm, *screen.menu, screen.resetButton);
  return screen;
}

// Decides anew at each pointer entry: a finger with id 0 switches the control's triggers off, and
// the mouse with -1 switches them on again at its next visit.
void TooltipOnlyForMouse::OnPointerEnter(Engine::PointerEventData& eventData) {
  // The mouse is pointer -1; fingers have their own ids.
  const bool mouse = eventData.pointerId < 0;
  for (auto* trigger : GetSceneObject()->GetComponents<Corvane::UI::TooltipTrigger>())
    trigger->SetEnabled(mouse);
}

void CreditsRoll::Awake() {
  if (Engine::Scrollbar* bar = Bar.Get()) {
    // The bar is remembered separately, so that OnDestroy unsubscribes from this very bar even if
    // Bar is pointed at another one meanwhile.
    _subscribed = bar;
    _subscription = bar->OnValueChanged.AddListener(this, &CreditsRoll::Roll);
    // Sets out the lines for the bar's present value, as the subscription only reports later
    // changes.
    Roll(bar->Value());
  }
}

void CreditsRoll::OnDestroy() {
  if (Engine::Scrollbar* bar = _subscribed.Get()) bar->OnValueChanged.RemoveListener(_subscription);
}

void CreditsRoll::Roll(float value) {
  // The size is raised to at least 1 before the subtraction, because an unsigned 0 - 1 would wrap
  // round to a huge number.
  const float last = static_cast<float>(std::max<std::size_t>(Lines.size(), 1) - 1);
  const float rolled = std::clamp(value, 0.0f, 1.0f) * last * LineHeight;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    Engine::Text* line = Lines[i].Get();
    if (line == nullptr) continue;
    const float y = rolled - static_cast<float>(i) * LineHeight;
    // Full at the centre and zero from one line's height away, so at most two lines show at once.
    // LineHeight must be above zero, as it divides here.
    const float seen = std::clamp(1 - std::fabs(y) / LineHeight, 0.0f, 1.0f);
    // A line out of sight waits in the window, unseen, rather than below the card.
    if (auto* rect = Engine::RectTransform::Of(line->GetTransform()))
      rect->SetAnchoredPosition({0, seen > 0 ? y : 0});
    Engine::Color color = line->GetColor();
    // The 0.8 matches the alpha the lines are created with and replaces their current alpha on
    // every roll, so a different alpha set elsewhere does not last.
    color.a = 0.8f * seen;
    line->SetColor(color);
  }
}

// The subscription and the bar it belongs to are left out: they are made afresh in Awake.
void CreditsRoll::Serialize(Engine::FieldVisitor& v) {
  Component::Serialize(v);
  Engine::Field(v, "Bar", Bar);
  Engine::Field(v, "Lines", Lines);
  Engine::Field(v, "LineHeight", LineHeight);
}

FpsCounter* BuildFpsCounter(Engine::Transform* canvas) {
  Engine::RectTransform* rect = Element("FPS", canvas, {0, 1}, {110, -40}, {200, 50});
  Engine::Text* label = Label(rect, "", 28, kText, true);
  label->SetAlignment(Engine::TextAnchor::MiddleLeft);
  // The counter gets an object of its own beside the label. On the label's object it would be
  // switched off along with it.
  auto* holder = Engine::SceneObject::Create("FPS Counter", canvas);
  auto* counter = holder->AddComponent<FpsCounter>();
  counter->Label = label;
  return counter;
}

}  // namespace Content
