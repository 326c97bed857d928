/*
 * Runs small UI components frame by frame without a display and checks the texts, colours,
 * selection and clicks that result. Every component has a fixture that builds the least it needs:
 * a bare runner with a few objects, or a full UI scene where elements are laid out, selected or
 * clicked. Tests of timed behaviour pass their own frame lengths to the runner, so the expected
 * values can be worked out by hand. The fixtures carry the names of the components they test,
 * which is why the components are always written with their full namespace here.
 */
#include "Corvane/UI/widgets.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/ui_scene.h"

namespace {

using Engine::Color;
using Engine::Vector2;

// ---------------------------------------------------------------- AnimatedIntCountDrawer

class AnimatedIntCountDrawer : public ::testing::Test {
 protected:
  AnimatedIntCountDrawer() {
    runner.CreateScene();
    Engine::SceneObject* object = Engine::SceneObject::Create("Kilograms");
    text = object->AddComponent<Engine::Text>();
    drawer = object->AddComponent<Corvane::UI::AnimatedIntCountDrawer>();
    // Nothing may count before a test calls Play, which enables the drawer. A finished count
    // disables it again, and the tests take that as the sign that it has ended.
    drawer->SetEnabled(false);
  }
  /// What the text showed after each of `frames` frames of `delta`.
  std::vector<std::string> Shown(int frames, float delta) {
    std::vector<std::string> shown;
    for (int i = 0; i < frames; ++i) {
      runner.Step(1, delta);
      shown.push_back(text->GetText());
    }
    return shown;
  }
  Engine::HeadlessRunner runner;
  Engine::Text* text = nullptr;
  Corvane::UI::AnimatedIntCountDrawer* drawer = nullptr;
};

// Speed 0.05 with frames of 0.02: three frames gather 0.06, the fourth steps and keeps 0.01.
TEST_F(AnimatedIntCountDrawer, StepsOneUnitPerSpeedKeepingTheRemainder) {
  drawer->Play(3, 0, 0.05f);
  // Play writes the zero itself, before any frame has run.
  EXPECT_EQ(text->GetText(), "0");
  EXPECT_EQ(Shown(4, 0.02f), (std::vector<std::string>{"0", "0", "0", "1"}));
  // Times a float holds exactly: a unit per 5/16 s, frames of 1/8 s, remainders 1/16 and 0.
  drawer->Play(3, 0, 0.3125f);
  // The count asked for by Play must survive being disabled and enabled again.
  drawer->SetEnabled(false);
  drawer->SetEnabled(true);
  // Three frames gather 0.375, and the fourth spends 0.3125 and keeps 0.0625. Two more bring that
  // to exactly 0.3125, which is enough, so the seventh steps and keeps nothing. From zero it again
  // takes three frames to gather, and the eleventh reaches 3.
  EXPECT_EQ(Shown(11, 0.125f),
            (std::vector<std::string>{"0", "0", "0", "1", "1", "1", "2", "2", "2", "2", "3"}));
  EXPECT_FALSE(drawer->Enabled());
}

// A frame either gathers time or spends what was gathered. At 0.1 s a unit, 0.35 s gives 3 and
// leaves 0.05; another 1.0 makes 1.05, worth ten units, and 3 + 10 is cut to 10.
TEST_F(AnimatedIntCountDrawer, LongFramesAddSeveralUnitsButNeverPassTheTarget) {
  drawer->Play(10, 0, 0.1f);
  runner.Step(1, 0.35f);                 // gathers 0.35
  runner.Step(1, 0.35f);                 // three steps at once
  EXPECT_EQ(drawer->CurrentValue(), 3);  // the stepping frame's own time is dropped
  runner.Step(1, 1.0f);                  // the remainder 0.05 is below a step: gathers
  runner.Step(1, 1.0f);                  // 10.5 steps' worth: capped at the target
  EXPECT_EQ(text->GetText(), "10");
  EXPECT_FALSE(drawer->Enabled());
}

TEST_F(AnimatedIntCountDrawer, WaitsForItsDelayAndRestartsFromZeroOnPlay) {
  drawer->Play(2, 0.5f, 0.1f);
  // The four frames make 0.4 s of the 0.5 s delay. The ten after them leave ample time for the
  // rest of the delay and both units.
  runner.Step(4, 0.1f);  // within the delay
  EXPECT_EQ(drawer->CurrentValue(), 0);
  runner.Step(10, 0.1f);
  EXPECT_EQ(text->GetText(), "2");
  drawer->TargetValue = -4;  // below the shown value: written at the first step, and done
  // Without arguments it counts to the TargetValue just assigned, and it starts from zero although
  // the last count ended at 2.
  drawer->Play();
  EXPECT_EQ(text->GetText(), "0");
  runner.Step(30, 0.1f);
  EXPECT_EQ(text->GetText(), "-4");
  EXPECT_FALSE(drawer->Enabled());
}

// With no time per unit there is nothing to wait for, so a single frame is enough. The largest
// int32 makes the test fail for a drawer that counts up one by one or lets the sum overflow.
TEST_F(AnimatedIntCountDrawer, ASpeedOfZeroShowsTheTargetAtTheFirstStep) {
  drawer->Play(std::numeric_limits<int32_t>::max(), 0, 0);
  runner.Step();
  EXPECT_EQ(drawer->CurrentValue(), std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(drawer->Enabled());
}

// ---------------------------------------------------------------- AutoScroll

class AutoScroll : public ::testing::Test {
 protected:
  AutoScroll() {
    Engine::SceneObject* object = ui.Element("Credits Bar", test::Centered({0, 0}, {20, 200}));
    scrollbar = object->AddComponent<Engine::Scrollbar>();
    scrollbar->SetValue(0);
    scroll = object->AddComponent<Corvane::UI::AutoScroll>();
    scroll->TargetScrollbar = scrollbar;
    // The delay keeps the component's default; the tests rely on the first movement coming in the
    // frame where the clock reads 0.5 s.
    scroll->Amount = 0.25f;
  }
  test::UiScene ui;
  Engine::Scrollbar* scrollbar = nullptr;
  Corvane::UI::AutoScroll* scroll = nullptr;
};

TEST_F(AutoScroll, StandsStillForItsDelayThenMovesByTheAmountPerSecond) {
  // Frames of 1/8 s are exact in binary, so the clock meets 0.5 without rounding. The frame that
  // reaches it already moves the bar, which makes eight moving frames below: 8 x 0.125 x 0.25 =
  // 0.25.
  ui.runner.Step(3, 0.125f);  // the clock reads 0.375 s: still within the delay
  EXPECT_EQ(scrollbar->Value(), 0);
  ui.runner.Step(8, 0.125f);  // from the frame that reads 0.5 s, a second
  EXPECT_FLOAT_EQ(scrollbar->Value(), 0.25f);
  // Ten more seconds would add 2.5, far past the end of the range.
  ui.runner.Step(80, 0.125f);
  EXPECT_EQ(scrollbar->Value(), 1);  // the scrollbar keeps within 0..1
  // Each enabling waits again; a negative amount scrolls back.
  scroll->Amount = -0.5f;
  scroll->SetEnabled(false);
  scroll->SetEnabled(true);
  // The bar stands at 1 and the amount is negative, so any movement during the renewed delay would
  // show as a smaller value.
  ui.runner.Step(3, 0.125f);
  EXPECT_EQ(scrollbar->Value(), 1);
  ui.runner.Step(2, 0.125f);
  EXPECT_LT(scrollbar->Value(), 1);
}

// ---------------------------------------------------------------- ChangeIntValueInText

class ChangeIntValueInText : public ::testing::Test {
 protected:
  // Neither target is connected here; each test chooses whether the changer works on the input
  // field, the text, both or none.
  ChangeIntValueInText() {
    runner.CreateScene();
    Engine::SceneObject* object = Engine::SceneObject::Create("Counter");
    changer = object->AddComponent<Corvane::UI::ChangeIntValueInText>();
    input = Engine::SceneObject::Create("Input")->AddComponent<Engine::InputField>();
    text = Engine::SceneObject::Create("Text")->AddComponent<Engine::Text>();
  }
  Engine::HeadlessRunner runner;
  Corvane::UI::ChangeIntValueInText* changer = nullptr;
  Engine::InputField* input = nullptr;
  Engine::Text* text = nullptr;
};

// The number is read from the field's own text on each call. Spaces around it and one leading sign
// are accepted, and the result is written back in plain form, so " 41 " becomes "42". At the ends
// of int32 the value wraps round, which cannot be left to a signed addition because its overflow
// is undefined in C++. Text that is no int32, such as a lone sign, two signs, a space between
// digits or 2147483648, stays exactly as it was.
TEST_F(ChangeIntValueInText, StepsTheNumberInTheInputFieldOrLeavesNonNumbers) {
  changer->TargetInput = input;
  struct Case {
    const char* held;
    bool plus;
    const char* after;
  };
  for (const Case& c : std::vector<Case>{{" 41 ", true, "42"},
                                         {"+7", false, "6"},
                                         {"-1", true, "0"},
                                         {"2147483647", true, "-2147483648"},
                                         {"-2147483648", false, "2147483647"},
                                         {"lift", true, "lift"},
                                         {"", true, ""},
                                         {"-", true, "-"},
                                         {"+-1", true, "+-1"},
                                         {"4 2", true, "4 2"},
                                         {"2147483648", true, "2147483648"}}) {
    // Names the input in a failure message, since all cases share the same check.
    SCOPED_TRACE(c.held);
    input->SetText(c.held);
    c.plus ? changer->PlusOne() : changer->MinusOne();
    EXPECT_EQ(input->Text(), c.after);
  }
}

// The input field goes first for SetValue as well as for stepping, and the text is neither read
// nor written while the field is set. Once the field is null the text takes over: 12, then 11.
TEST_F(ChangeIntValueInText, WithBothTargetsOnlyTheInputFieldIsUsed) {
  changer->TargetInput = input;
  changer->TargetText = text;
  text->SetText("5");
  input->SetText("9");
  changer->PlusOne();
  EXPECT_EQ(input->Text(), "10");
  EXPECT_EQ(text->GetText(), "5");
  changer->SetValue(-3);
  EXPECT_EQ(input->Text(), "-3");
  changer->TargetInput = nullptr;
  changer->SetValue(12);
  changer->MinusOne();
  EXPECT_EQ(text->GetText(), "11");
  changer->TargetText = nullptr;
  changer->PlusOne();  // no target: nothing, no failure
  EXPECT_EQ(text->GetText(), "11");
}

// ---------------------------------------------------------------- GraphicColorSwitcher

class GraphicColorSwitcher : public ::testing::Test {
 protected:
  GraphicColorSwitcher() { runner.CreateScene(); }
  Engine::HeadlessRunner runner;
};

TEST_F(GraphicColorSwitcher, ShowsItsStateFromTheFirstFrameAndSwitches) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Switch");
  auto* image = object->AddComponent<Engine::Image>();
  image->SetColor(Color::White());
  auto* switcher = object->AddComponent<Corvane::UI::GraphicColorSwitcher>();
  // Adding the component does not paint yet; the white lasts until the first frame applies the
  // starting state, which is on, in the default green.
  EXPECT_EQ(image->GetColor(), Color::White());
  runner.Step();
  EXPECT_EQ(image->GetColor(), (Color{0, 1, 0, 1}));
  // Without an argument the state is reversed; the calls below that take a value set it outright.
  switcher->Switch();
  EXPECT_FALSE(switcher->SwitchedOn());
  EXPECT_EQ(image->GetColor(), (Color{1, 0, 0, 1}));
  // The new colour is picked up by the next switch to on.
  switcher->SwitchedOnColor = {0.2f, 0.4f, 0.6f, 1};
  switcher->Switch(true);
  EXPECT_EQ(image->GetColor(), (Color{0.2f, 0.4f, 0.6f, 1}));
  switcher->SetSwitchedOn(false);
  EXPECT_EQ(image->GetColor(), (Color{1, 0, 0, 1}));
}

// ---------------------------------------------------------------- SelectThisOnEnable

class SelectThisOnEnable : public ::testing::Test {
 protected:
  test::UiScene ui;
};

TEST_F(SelectThisOnEnable, SelectsItsControlEveryTimeItIsEnabled) {
  Engine::SceneObject* first = ui.Element("First", test::Centered({0, 50}, {100, 40}));
  first->AddComponent<Engine::Button>();
  Engine::SceneObject* other = ui.Element("Other", test::Centered({0, -50}, {100, 40}));
  other->AddComponent<Engine::Button>();
  // The object is inactive while the component is added, so that adding it selects nothing and the
  // activation below is the first enabling.
  first->SetActive(false);
  first->AddComponent<Corvane::UI::SelectThisOnEnable>();
  // The selection is put elsewhere before each activation; otherwise a control still selected from
  // before would pass the check.
  ui.events->SetSelectedGameObject(other);
  first->SetActive(true);
  EXPECT_EQ(ui.events->CurrentSelectedGameObject(), first);
  ui.events->SetSelectedGameObject(other);
  first->SetActive(false);
  first->SetActive(true);
  EXPECT_EQ(ui.events->CurrentSelectedGameObject(), first);
  // Without an event system there is nothing to select.
  ui.events->SetEnabled(false);
  // An object that is already active would not be enabled again, so it has to be switched off
  // first.
  first->SetActive(false);
  EXPECT_NO_THROW(first->SetActive(true));
}

// ---------------------------------------------------------------- SetImageColor

class SetImageColor : public ::testing::Test {
 protected:
  SetImageColor() {
    runner.CreateScene();
    Engine::SceneObject* object = Engine::SceneObject::Create("Swatch");
    image = object->AddComponent<Engine::Image>();
    setter = object->AddComponent<Corvane::UI::SetImageColor>();
  }
  Engine::HeadlessRunner runner;
  Engine::Image* image = nullptr;
  Corvane::UI::SetImageColor* setter = nullptr;
};

TEST_F(SetImageColor, TakesHexAndNamedColoursAndKeepsTheColourOnAnythingElse) {
  struct Accepted {
    const char* text;
    Color color;
  };
  // Hex colours have 3, 4, 6 or 8 digits, in the order red, green, blue, alpha. In the short forms
  // each digit is doubled, so the 8 in "#0F08" is 0x88 = 136, while 80 in the long form is 128.
  // Without alpha digits the colour is opaque. Names are matched without regard to case.
  for (const Accepted& c : std::vector<Accepted>{{"#FF000080", {1, 0, 0, 128 / 255.0f}},
                                                 {"#00ff00", {0, 1, 0, 1}},
                                                 {"#00F", {0, 0, 1, 1}},
                                                 {"#0F08", {0, 1, 0, 136 / 255.0f}},
                                                 {"white", {1, 1, 1, 1}},
                                                 {"Yellow", {1, 1, 0, 1}},
                                                 {"clear", {0, 0, 0, 0}}}) {
    SCOPED_TRACE(c.text);
    // A colour that no case expects, so a call that changes nothing cannot pass on the result of
    // the case before it.
    image->SetColor({0.5f, 0.5f, 0.5f, 0.5f});
    setter->SetColor(c.text);
    EXPECT_EQ(image->GetColor(), c.color);
  }
  const Color kept{0.25f, 0.5f, 0.75f, 1};
  image->SetColor(kept);
  // Covers every wrong digit count up to nine, a letter that is not hex, a missing "#", stray
  // spaces and an unknown name. "#-FFFFF" has the right length, and a number parser that takes a
  // sign would let it through.
  for (const char* rejected : {"", "#", "#F", "#FF", "#FFFFF", "#FFFFFFF", "#FFFFFFFFF", "#GG0000",
                               "FF0000", " #FF0000", "#FF0000 ", "red ", "rouge", "#-FFFFF"}) {
    SCOPED_TRACE(rejected);
    setter->SetColor(rejected);
    EXPECT_EQ(image->GetColor(), kept);
  }
  // The explicit length keeps the zero byte and what follows it. That leaves six characters after
  // the "#", a valid count, so the byte itself must be refused; code that stopped at it would see
  // "#ff".
  const std::string withNul("#ff\0fff", 7);
  setter->SetColor(withNul);
  EXPECT_EQ(image->GetColor(), kept);
}

// The image is looked for on the component's own object, and this one has none.
TEST_F(SetImageColor, WithoutAnImageNothingHappens) {
  auto* alone = Engine::SceneObject::Create("Alone")->AddComponent<Corvane::UI::SetImageColor>();
  EXPECT_NO_THROW(alone->SetColor("#FF0000"));
}

// ---------------------------------------------------------------- SliderValueToText

class SliderValueToText : public ::testing::Test {
 protected:
  SliderValueToText() {
    runner.CreateScene();
    slider = Engine::SceneObject::Create("Volume")->AddComponent<Engine::Slider>();
    slider->SetValue(0.5f);
    Engine::SceneObject* object = Engine::SceneObject::Create("Percent");
    // The label shows the slider's value on being enabled, so the object stays inactive until
    // Source is set; otherwise it would be enabled with no slider to read.
    object->SetActive(false);
    label = object->AddComponent<Engine::Text>();
    shower = object->AddComponent<Corvane::UI::SliderValueToTextPlain>();
    shower->Source = slider;
    object->SetActive(true);
  }
  Engine::HeadlessRunner runner;
  Engine::Slider* slider = nullptr;
  Engine::Text* label = nullptr;
  Corvane::UI::SliderValueToTextPlain* shower = nullptr;
};

// Listening to the slider does not depend on the component being enabled: after SetEnabled(false)
// the label still follows to "1". The silent change to 0.75 raises no event, so it appears only
// because enabling reads the slider afresh.
TEST_F(SliderValueToText, ShowsTheValueWhenEnabledAndOnEveryChangeEvenDisabled) {
  EXPECT_EQ(label->GetText(), "0.5");
  slider->SetValue(0.25f);
  EXPECT_EQ(label->GetText(), "0.25");
  shower->SetEnabled(false);
  slider->SetValue(1);
  EXPECT_EQ(label->GetText(), "1");
  slider->SetValueWithoutNotify(0.75f);
  shower->SetEnabled(true);
  EXPECT_EQ(label->GetText(), "0.75");
  // Destroyed at once and not at the end of the frame, so the next change already meets a slider
  // without this listener. A listener left behind would write through a dead component.
  Engine::DestroyImmediate(shower);
  slider->SetValue(0.1f);  // no listener left behind to write
  EXPECT_EQ(label->GetText(), "0.75");
}

// 0.55 has no exact float, and a fixed large number of digits would show the difference; the
// shortest text that gives back the same float is "0.55". Whole numbers get no decimal point,
// 0.0001 stays in plain digits, and 1e20 takes an exponent.
TEST_F(SliderValueToText, WritesTheShortestTextThatReadsBackAsTheValue) {
  for (const auto& [value, text] : std::vector<std::pair<float, std::string>>{{0.5f, "0.5"},
                                                                              {0.55f, "0.55"},
                                                                              {100, "100"},
                                                                              {-2.5f, "-2.5"},
                                                                              {0.0001f, "0.0001"},
                                                                              {0, "0"},
                                                                              {1e20f, "1e+20"}})
    EXPECT_EQ(Corvane::UI::SliderValueToText::Format(value), text);
}

TEST_F(SliderValueToText, TheRichFormWritesItsRichLabel) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Rich");
  // Inactive until Source is set, as in the fixture, whose slider at 0.5 is used here too.
  object->SetActive(false);
  auto* rich = object->AddComponent<Engine::RichTextLabel>();
  object->AddComponent<Corvane::UI::SliderValueToTextRich>()->Source = slider;
  object->SetActive(true);
  EXPECT_EQ(rich->GetText(), "0.5");
}

// ---------------------------------------------------------------- VersionLabel

class VersionLabel : public ::testing::Test {
 protected:
  VersionLabel() { runner.CreateScene(); }
  Engine::HeadlessRunner runner;
};

TEST_F(VersionLabel, ShowsTheBuildsVersionFromCreation) {
  // Has to come before the labels are made: they write their text while being added, and no frame
  // is run in this test.
  Engine::Application::SetVersion("1.2");
  Engine::SceneObject* plain = Engine::SceneObject::Create("Plain");
  auto* text = plain->AddComponent<Engine::Text>();
  plain->AddComponent<Corvane::UI::VersionLabelPlain>();
  EXPECT_EQ(text->GetText(), "ver. 1.2");
  Engine::SceneObject* rich = Engine::SceneObject::Create("Rich");
  auto* label = rich->AddComponent<Engine::RichTextLabel>();
  rich->AddComponent<Corvane::UI::VersionLabelRich>();
  EXPECT_EQ(label->GetText(), "ver. 1.2");
}

// ---------------------------------------------------------------- Collider2DRaycastFilter

class Collider2DRaycastFilter : public ::testing::Test {
 protected:
  Collider2DRaycastFilter() {
    // A 200x200 button in the middle of the 800x600 screen, round by its collider.
    round = ui.Element("Start", test::Centered({0, 0}, {200, 200}));
    auto* button = round->AddComponent<Engine::Button>();
    button->OnClick.AddListener([this] { ++clicks; });
    // The radius is half the side, so the circle touches the middle of each side and leaves out
    // the four corners.
    round->AddComponent<Engine::CircleCollider2D>(
        Engine::CircleCollider2DSettings{.radius = 100, .isTrigger = true});
    round->AddComponent<Corvane::UI::Collider2DRaycastFilter>();
    ui.runner.Step();  // the shape follows the laid-out element
  }
  test::UiScene ui;
  Engine::SceneObject* round = nullptr;
  int clicks = 0;
};

TEST_F(Collider2DRaycastFilter, TapsInTheRectanglesCornersDoNotReachTheButton) {
  // Each point is inside the rectangle, x 300..500 and y 200..400, but outside the circle. (310,
  // 210) is 90 from the middle both ways, a distance of about 127 against a radius of 100.
  for (const Vector2 corner : {Vector2{310, 210}, Vector2{490, 390}, Vector2{305, 385}}) {
    ui.Click(corner);
    // The element must be missing from the hits altogether, not merely ignore the click, so that
    // it does not cover what lies behind it.
    EXPECT_TRUE(ui.events->RaycastAll(corner).empty());
  }
  EXPECT_EQ(clicks, 0);
  ui.Click({400, 300});
  ui.Click({400 + 95, 300});  // inside the circle near its edge
  EXPECT_EQ(clicks, 2);
}

// A missing collider means that nothing is hit, not that the whole rectangle is. The click goes to
// the very middle, where the circle let it through before.
TEST_F(Collider2DRaycastFilter, WithoutItsColliderNoHitIsLetThrough) {
  Engine::DestroyImmediate(round->GetComponent<Engine::CircleCollider2D>());
  ui.Click({400, 300});
  EXPECT_EQ(clicks, 0);
}

}  // namespace
