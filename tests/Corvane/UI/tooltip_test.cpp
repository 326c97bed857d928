/*
 * Moves a simulated pointer over two controls and checks when their shared tooltip appears, what
 * it contains and where it stands. The fixture ties one popup to both triggers and counts its show
 * and hide events, so a test sets up a trigger, moves the pointer, and compares counters, active
 * flags or position. The fixture has already run one frame when a test body begins, which hides
 * the popup and puts the hide count at 1. Tests that check the position let one more frame run
 * after the show before they read it.
 */
#include "Corvane/UI/tooltip.h"

#include <string>

#include <gtest/gtest.h>

#include "Corvane/application_settings_base.h"
#include "Corvane/localization.h"
#include "engine/assets/asset_database.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/ui_scene.h"

namespace {

using Corvane::UI::TooltipTrigger;
using Engine::Vector2;
using Engine::Vector3;

/// An 800x600 overlay with a tooltip (background, picture, text, localized text) and two
/// buttons-to-be, A on the left and B on the right, each with a trigger.
class Tooltip : public ::testing::Test {
 protected:
  Tooltip() {
    table->AddEntry({"tip.volume", Corvane::Localization::Languages::EN, "Loudness"}, false);
    popup = ui.Element("Tooltip", test::Centered({0, 0}, {120, 40}), nullptr, false);
    background = ui.Element("Background", test::Centered({0, 0}, {120, 40}), popup);
    image = ui.Element("Picture", test::Centered({-40, 0}, {30, 30}), popup)
                ->GetComponent<Engine::Image>();
    Engine::SceneObject* textObject =
        ui.Element("Text", test::Centered({0, 0}, {120, 40}), popup, false);
    text = textObject->AddComponent<Engine::RichTextLabel>();
    localized = textObject->AddComponent<Corvane::UI::TextLocalizatorRich>();
    localized->LocalizationPack = table;
    localized->AutoTranslateOnEnable = false;
    tooltip = popup->AddComponent<Corvane::UI::Tooltip>();
    tooltip->TooltipBackground = background;
    tooltip->TooltipImage = image;
    tooltip->TooltipText = text;
    tooltip->TooltipLocText = localized;
    // Both listeners must be in place before the frame below, because the hide it causes is
    // counted and the tests expect totals that include it.
    tooltip->OnShow.AddListener([this] { ++shows; });
    tooltip->OnHide.AddListener([this] { ++hides; });
    a = Trigger("A", {-200, 0});
    b = Trigger("B", {200, 0});
    ui.runner.Step();  // the tooltip's first frame hides it
  }

  // `at` is measured from the middle of the screen, so {-200, 0} puts A over x 150..250 and y
  // 250..350. Both triggers get the same tooltip, which lets a test see one trigger's settings
  // replace the other's.
  TooltipTrigger* Trigger(const char* name, Vector2 at) {
    auto* trigger =
        ui.Element(name, test::Centered(at, {100, 100}))->AddComponent<TooltipTrigger>();
    trigger->TooltipRoot = tooltip;
    return trigger;
  }
  /// The pointer over a spot, as the screen counts (origin bottom left).
  void MoveTo(Vector2 screen) {
    ui.runner.PointerMove(screen);
    ui.runner.Step();
  }
  [[nodiscard]] Vector3 Position() const { return popup->GetTransform()->Position(); }

  // Members are initialised in this order and before the constructor body, so the scene and both
  // assets exist when the body adds the entry and builds the elements.
  test::UiScene ui;
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  Corvane::Localization* table = Engine::AssetDatabase::Create<Corvane::Localization>("Texts");
  Engine::SceneObject* popup = nullptr;
  Engine::SceneObject* background = nullptr;
  Engine::Image* image = nullptr;
  Engine::RichTextLabel* text = nullptr;
  Corvane::UI::TextLocalizatorRich* localized = nullptr;
  Corvane::UI::Tooltip* tooltip = nullptr;
  TooltipTrigger* a = nullptr;
  TooltipTrigger* b = nullptr;
  int shows = 0;
  int hides = 0;
};

// The first two are the middles of A and B: 400 - 200 and 400 + 200 across, 300 up. The third lies
// above both controls, whose tops end at 350.
constexpr Vector2 kOverA{200, 300};
constexpr Vector2 kOverB{600, 300};
constexpr Vector2 kNowhere{400, 550};

// The plain use: the first frame hides it; resting on a control shows it by the pointer.
TEST_F(Tooltip, StartsHiddenThenShowsWhileThePointerRestsOnItsControl) {
  EXPECT_FALSE(popup->ActiveSelf());
  EXPECT_EQ(hides, 1);
  a->Offset = {20, -30, 0};
  MoveTo(kOverA);
  EXPECT_TRUE(popup->ActiveSelf());
  EXPECT_TRUE(background->ActiveSelf());
  EXPECT_EQ(shows, 1);
  MoveTo(kOverA + Vector2{10, 5});  // it follows the pointer, 20 right and 30 down of it
  // 200 + 10 + 20 across and 300 + 5 - 30 up.
  EXPECT_EQ(Position(), (Vector3{230, 275, 0}));
  MoveTo(kNowhere);
  EXPECT_FALSE(popup->ActiveSelf());
  EXPECT_FALSE(background->ActiveSelf());
  EXPECT_EQ(hides, 2);
}

// The popup object turns active as soon as the pointer enters, but its background only when the
// delay has run out, so the background tells waiting from shown. Leaving after about 0.2 s of the
// 0.5 s counts as a hide although nothing was shown, which makes the total 2.
TEST_F(Tooltip, LeavingBeforeTheDelayCancelsTheShow) {
  a->Delay = 0.5f;
  MoveTo(kOverA);
  EXPECT_TRUE(popup->ActiveSelf());  // waiting, not shown
  EXPECT_FALSE(background->ActiveSelf());
  ui.runner.Step(10, 0.02f);  // 0.2 s more of scaled time
  MoveTo(kNowhere);
  ui.runner.Step(60, 0.02f);  // well past the delay
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(hides, 2);
  EXPECT_FALSE(popup->ActiveSelf());
}

// The steps add up to 0.4 s and then 0.6 s, a margin on both sides of the 0.5 s delay, so the
// result does not hang on the exact frame.
TEST_F(Tooltip, ShowsOnceTheDelayHasRunOut) {
  a->Delay = 0.5f;
  MoveTo(kOverA);
  ui.runner.Step(20, 0.02f);
  EXPECT_EQ(shows, 0);
  ui.runner.Step(10, 0.02f);
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(background->ActiveSelf());
}

TEST_F(Tooltip, MovingStraightToAnotherControlShowsItsContent) {
  a->UseCustomText = true;
  a->SetCustomText("From A");
  b->UseCustomText = true;
  b->SetCustomText("From B");
  b->Offset = {0, 40, 0};
  MoveTo(kOverA);
  EXPECT_EQ(text->GetText(), "From A");
  MoveTo(kOverB);
  // If B's enter were handled before A's exit, the late hide would leave the popup inactive here.
  EXPECT_TRUE(popup->ActiveSelf());
  EXPECT_EQ(text->GetText(), "From B");
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(hides, 2);  // A's exit hid it before B showed it
  ui.runner.Step();
  EXPECT_EQ(Position(), (Vector3{kOverB.x, kOverB.y + 40, 0}));
}

// With both sources switched on, A's key never reaches the localized component. B switches on the
// key alone, and the same label is then filled from the table.
TEST_F(Tooltip, ACustomTextWinsOverALocalizationKey) {
  a->UseCustomText = true;
  a->SetCustomText("Plain words");
  a->UseCustomLocalization = true;
  a->SetLocalizationKey("tip.volume");
  MoveTo(kOverA);
  EXPECT_EQ(text->GetText(), "Plain words");
  EXPECT_EQ(localized->Key(), "");
  b->UseCustomLocalization = true;
  b->SetLocalizationKey("tip.volume");
  MoveTo(kOverB);
  EXPECT_EQ(localized->Key(), "tip.volume");
  EXPECT_EQ(text->GetText(), "Loudness");
}

TEST_F(Tooltip, ACustomPictureReplacesTheTooltipsAndAnEmptyOneClearsIt) {
  auto* sprite = Engine::AssetDatabase::Create<Engine::Sprite>("Icon");
  a->UseCustomImage = true;
  a->SetCustomImage(sprite);
  MoveTo(kOverA);
  EXPECT_EQ(image->GetSprite(), sprite);
  // The flag is set but no sprite is given: the flag alone decides, so A's icon is cleared and not
  // kept.
  b->UseCustomImage = true;
  MoveTo(kOverB);
  EXPECT_EQ(image->GetSprite(), nullptr);
}

TEST_F(Tooltip, ATriggerWithoutATooltipOnlyFiresItsEvents) {
  int entered = 0, left = 0;
  a->TooltipRoot = nullptr;
  a->PointerEnter.AddListener([&] { ++entered; });
  a->PointerExit.AddListener([&] { ++left; });
  MoveTo(kOverA);
  MoveTo(kNowhere);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(shows, 0);
  EXPECT_FALSE(popup->ActiveSelf());
}

TEST_F(Tooltip, WithoutFollowingThePointerTheOffsetIsWhereItStands) {
  tooltip->MouseFollow = false;
  // Now a place on the screen and not a distance from the pointer. The second move stays on A, so
  // it would shift the popup if the pointer still counted.
  a->Offset = {150, 420, 0};
  MoveTo(kOverA);
  MoveTo(kOverA + Vector2{7, 7});
  EXPECT_EQ(Position(), (Vector3{150, 420, 0}));
}

TEST_F(Tooltip, ShowWithoutArgumentsStandsWhereItStoodOnItsFirstFrame) {
  tooltip->MouseFollow = false;
  tooltip->Show();
  ui.runner.Step();
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(Position(), (Vector3{400, 300, 0}));  // the middle of the screen, as built
}

// The popup is 120x40: near an edge it stays whole on the screen.
TEST_F(Tooltip, IsKeptInsideTheScreenNearItsEdges) {
  a->Offset = {-260, 0, 0};  // would stand 60 pixels off the left edge
  MoveTo(kOverA);
  ui.runner.Step();
  const Engine::LayoutRect r = Engine::RectTransform::Of(popup->GetTransform())->ScreenRect();
  // The middle would be at 200 - 260 = -60 and the left edge at -120; the popup is pushed right
  // until that edge is at 0. The height needs no correction.
  EXPECT_NEAR(r.x, 0, 1e-3f);
  EXPECT_EQ(Position().y, kOverA.y);
  // The middle would be at (800, 580). The right edge is pulled back from 860 to 800, while the
  // top edge, 580 + 20, just touches 600.
  b->Offset = {200, 280, 0};  // past the top right corner
  MoveTo(kOverB);
  ui.runner.Step();
  const Engine::LayoutRect s = Engine::RectTransform::Of(popup->GetTransform())->ScreenRect();
  EXPECT_NEAR(s.x + s.width, 800, 1e-3f);
  EXPECT_NEAR(s.y + s.height, 600, 1e-3f);
}

TEST_F(Tooltip, OnACameraCanvasWithoutACameraItIsPlacedAsOnAnOverlay) {
  ui.canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceCamera);
  a->Offset = {20, -30, 0};
  MoveTo(kOverA);
  ui.runner.Step();
  // With no camera to convert through, the place is the plain sum: 200 + 20 and 300 - 30.
  EXPECT_EQ(Position(), (Vector3{220, 270, 0}));
}

}  // namespace
