// Controls driven through the event system as a player would: pointer, touch and keys.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_snap.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui_scene.h"

namespace {

using Engine::Vector2;

// The list is declared before the scene and so outlives it, as the listener writes into it through
// the fixture.
class SliderDrag : public ::testing::Test {
 protected:
  std::vector<float> values;
  test::UiScene ui;
};

TEST_F(SliderDrag, DraggingMovesTheValueAndTheFill) {
  Engine::SceneObject* object = ui.Element("Slider", test::Centered({}, {200, 20}));
  auto* slider = object->AddComponent<Engine::Slider>();
  Engine::SceneObject* area =
      ui.Element("Fill Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}}, object, false);
  // With both horizontal anchors at 0 and no size of its own, the fill gets its width from its
  // anchors alone: at value 0.5 it covers half of the 200-pixel area, 100 pixels.
  Engine::SceneObject* fill = ui.Element("Fill", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {}}, area);
  slider->SetFillRect(test::UiScene::Rect(fill));
  slider->OnValueChanged.AddListener([this](float v) { values.push_back(v); });

  ui.runner.PointerDown({350, 300});  // a quarter along the track (300 to 500)
  ui.runner.Step();
  // (450 - 300) / 200 = 0.75. The press has already set 0.25 by itself, and the release adds no
  // value, so three entries are expected.
  ui.runner.PointerMove({450, 305});
  ui.runner.Step();
  ui.runner.PointerMove({900, 300});  // past the end
  ui.runner.Step();
  ui.runner.PointerUp();
  ui.runner.Step();
  EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 1.0f}));
  EXPECT_EQ(test::UiScene::Rect(fill)->AnchorMax().x, 1.0f);

  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(test::UiScene::Rect(fill)->ScreenRect().width, 100);
  // Arrow keys reach the selected object, so the slider is selected first. From 0.5 a tenth of the
  // range 0 to 1 leads to 0.4.
  ui.events->SetSelectedGameObject(object);
  ui.runner.Tap(Engine::KeyCode::LeftArrow);  // the keyboard steps a tenth of the range
  ui.runner.Step();
  EXPECT_FLOAT_EQ(slider->Value(), 0.4f);
}

class Toggle : public ::testing::Test {
 protected:
  // The listener keeps the pointer `name`, not a copy of its characters, so the string must live
  // as long as the toggle; the tests pass literals.
  Engine::Toggle* MakeToggle(const char* name, Vector2 at) {
    Engine::SceneObject* object = ui.Element(name, test::Centered(at, {40, 40}));
    auto* toggle = object->AddComponent<Engine::Toggle>();
    Engine::SceneObject* check = ui.Element("Check", test::Centered({}, {20, 20}), object);
    toggle->SetCheckGraphic(check->GetComponent<Engine::Image>());
    toggle->OnValueChanged.AddListener(
        [this, name](bool on) { log.push_back(std::string(name) + (on ? " on" : " off")); });
    return toggle;
  }
  std::vector<std::string> log;
  test::UiScene ui;
};

TEST_F(Toggle, ClickFlipsTheStateAndItsCheckMark) {
  Engine::Toggle* toggle = MakeToggle("Sound", {});
  ui.Click({400, 300});
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(toggle->CheckGraphic()->Enabled());
  ui.Click({400, 300});
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(toggle->CheckGraphic()->Enabled());
  EXPECT_EQ(log, (std::vector<std::string>{"Sound on", "Sound off"}));
}

// The log shows the order within a switch: the toggle that was on reports off before the clicked
// one reports on. B sits 100 right of the centre of an 800-pixel screen, hence the clicks at x
// 500.
TEST_F(Toggle, GroupKeepsExactlyOneOn) {
  auto* group = Engine::SceneObject::Create("Group")->AddComponent<Engine::ToggleGroup>();
  Engine::Toggle* a = MakeToggle("A", {-100, 0});
  Engine::Toggle* b = MakeToggle("B", {100, 0});
  a->SetGroup(group);
  b->SetGroup(group);
  a->SetIsOn(true);
  ui.Click({500, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"A on", "A off", "B on"}));
  ui.Click({500, 300});  // the one that is on stays on
  EXPECT_TRUE(b->IsOn());
  EXPECT_FALSE(a->IsOn());
  // Only with this flag may a click turn off the last toggle that is on, leaving the group with
  // none.
  group->AllowSwitchOff = true;
  ui.Click({500, 300});
  EXPECT_FALSE(group->AnyTogglesOn());
}

class Dropdown : public ::testing::Test {
 protected:
  std::vector<int> choices;
  test::UiScene ui;
};

TEST_F(Dropdown, ChoosingAnItemOfTheOpenListSetsTheValue) {
  Engine::SceneObject* object = ui.Element("Language", test::Centered({}, {160, 40}));
  auto* dropdown = object->AddComponent<Engine::Dropdown>();
  Engine::SceneObject* caption = ui.Element("Label", test::Centered({}, {140, 40}), object, false);
  dropdown->SetCaptionText(caption->AddComponent<Engine::RichTextLabel>());
  dropdown->AddOptions(std::vector<std::string>{"EN", "<b>ZH</b>", "RU"});
  dropdown->OnValueChanged.AddListener([this](int v) { choices.push_back(v); });
  EXPECT_EQ(dropdown->CaptionText()->Text(), "EN");

  ui.Click({400, 300});
  ASSERT_TRUE(dropdown->IsExpanded());
  const std::vector<Engine::Selectable*> items = dropdown->ListItems();
  ASSERT_EQ(items.size(), 3u);
  // The control is 40 high around y 300, so its lower edge is at 280. Two items of 40 each lie
  // above the third, which puts its top edge at 200.
  const Engine::LayoutRect third =
      dynamic_cast<Engine::RectTransform*>(items[2]->GetTransform())->ScreenRect();
  EXPECT_NEAR(third.y + third.height, 280 - 80, 0.01f);  // the list hangs below the control
  ui.Click(third.Center());
  EXPECT_EQ(choices, (std::vector<int>{2}));
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->CaptionText()->Text(), "RU");

  ui.Click({400, 300});  // opened again, then a click beside the list closes it unchanged
  ui.Click({50, 550});
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->Value(), 2);
  dropdown->SetValue(7);  // beyond the options: the last one
  EXPECT_EQ(dropdown->Value(), 2);
}

class InputField : public ::testing::Test {
 protected:
  // The scene is declared above and is therefore ready when this body runs. The label has no image
  // and is handed to the field, which shows the edited text in it.
  InputField() {
    Engine::SceneObject* object = ui.Element("Name", test::Centered({}, {200, 40}));
    field = object->AddComponent<Engine::InputField>();
    Engine::SceneObject* text = ui.Element("Text", test::Centered({}, {180, 40}), object, false);
    field->SetTextComponent(text->AddComponent<Engine::Text>());
    field->OnValueChanged.AddListener([this](std::string s) { changes.push_back(std::move(s)); });
    field->OnEndEdit.AddListener([this](std::string s) { ends.push_back(std::move(s)); });
  }
  void Step() { ui.runner.Step(); }
  std::vector<std::string> changes, ends;
  test::UiScene ui;
  Engine::InputField* field = nullptr;
};

// Each burst of typing is given its own frame and yields one change, not one per character; moving
// the caret yields none. Backspace leaves "Hi 4", Home puts the caret at 0, and the three
// characters of "Oh " bring it to 3.
TEST_F(InputField, TypingAfterAClickEditsTheTextUntilReturn) {
  ui.Click({400, 300});
  ASSERT_TRUE(field->IsFocused());
  ui.runner.TypeText("Hi 42");
  Step();
  ui.runner.Tap(Engine::KeyCode::Backspace);
  Step();
  ui.runner.Tap(Engine::KeyCode::Home);
  Step();
  ui.runner.TypeText("Oh ");
  Step();
  EXPECT_EQ(field->Text(), "Oh Hi 4");
  EXPECT_EQ(field->TextComponent()->GetText(), "Oh Hi 4");
  EXPECT_EQ(field->CaretPosition(), 3);
  ui.runner.Tap(Engine::KeyCode::Return);
  Step();
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(changes, (std::vector<std::string>{"Hi 42", "Hi 4", "Oh Hi 4"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"Oh Hi 4"}));
}

// Typing goes on after the 7: the letters and the minus are dropped, 1, 2 and 3 fill the limit of
// four characters, and 4 and 5 no longer fit. Escape brings back the text from before the edit,
// and the end event carries that restored text.
TEST_F(InputField, ContentTypeAndLimitFilterWhatIsTypedAndEscapeRestores) {
  field->SetContentType(Engine::InputField::ContentType::IntegerNumber);
  field->SetCharacterLimit(4);
  field->SetText("7");
  field->ActivateInputField();
  Step();
  ui.runner.TypeText("a-12x345");
  Step();
  EXPECT_EQ(field->Text(), "7123");
  ui.runner.Tap(Engine::KeyCode::Escape);
  Step();
  EXPECT_EQ(field->Text(), "7");
  EXPECT_EQ(ends, (std::vector<std::string>{"7"}));
}

// The end of an edit is announced even if nothing was typed, here with an empty string. Text typed
// afterwards finds no focused field.
TEST_F(InputField, ClickingElsewhereEndsTheEditAndTypingGoesNowhere) {
  ui.Click({400, 300});
  ui.Click({10, 10});
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{""}));
  ui.runner.TypeText("lost");
  Step();
  EXPECT_EQ(field->Text(), "");
}

class ScrollSnap : public ::testing::Test {
 protected:
  // The pages are created before the snap component is added. One page is 400 wide, so the content
  // rests at x = -400 times the page number.
  ScrollSnap() {
    Engine::SceneObject* view = ui.Element("Roster", test::Centered({}, {400, 300}));
    Engine::SceneObject* content =
        ui.Element("Content", test::Centered({}, {400, 300}), view, false);
    for (int i = 0; i < 3; ++i)
      ui.Element(("Page " + std::to_string(i)).c_str(), test::Centered({}, {400, 300}), content);
    snap = view->AddComponent<Engine::ScrollSnap>();
    snap->OnPageChange.AddListener([this](int page) { pages.push_back(page); });
    contentRect = test::UiScene::Rect(content);
  }
  // Moves in four equal parts, one frame each, so that the swipe is seen as a drag and not a jump:
  // 500 to 380 passes 470, 440 and 410.
  void Swipe(float fromX, float toX) {
    ui.runner.PointerDown({fromX, 300});
    ui.runner.Step();
    for (int i = 1; i <= 4; ++i) {
      ui.runner.PointerMove({fromX + (toX - fromX) * static_cast<float>(i) / 4, 300});
      ui.runner.Step();
    }
    ui.runner.PointerUp();
    ui.runner.Step();
  }
  std::vector<int> pages;
  test::UiScene ui;
  Engine::ScrollSnap* snap = nullptr;
  Engine::RectTransform* contentRect = nullptr;
};

TEST_F(ScrollSnap, SwipeTurnsThePageAndTheListSettlesOnIt) {
  // Set before the first frame, which puts the content on that page at once. This start is not
  // announced: the first entry in the list comes from the swipe.
  snap->StartingPage = 1;
  ui.runner.Step();
  EXPECT_EQ(snap->CurrentPage(), 1);
  EXPECT_EQ(contentRect->AnchoredPosition().x, -400);

  Swipe(500, 380);  // 120 pixels left: past a fifth of a page
  EXPECT_EQ(pages, (std::vector<int>{2}));
  EXPECT_EQ(snap->CurrentPage(), 2);
  // Turning the page takes effect on release, but the content still has to glide there; 60 frames
  // are enough for it to arrive and stop.
  ui.runner.Step(60);
  EXPECT_EQ(contentRect->AnchoredPosition().x, -800);
  EXPECT_FALSE(snap->IsMoving());

  // 60 pixels are less than a fifth of the page, 400 / 5 = 80, so no change is announced.
  Swipe(300, 360);  // a short swipe back springs back to the same page
  ui.runner.Step(60);
  EXPECT_EQ(pages, (std::vector<int>{2}));
  EXPECT_EQ(contentRect->AnchoredPosition().x, -800);
  // Both swipes cover 100 pixels, more than the 80 needed. The second starts with no settling
  // frames in between and still counts from page 1, giving 2.
  Swipe(300, 400);  // to the right turns back, to the left forward again
  Swipe(300, 200);
  EXPECT_EQ(pages, (std::vector<int>{2, 1, 2}));
}

// Going back from page 0 does nothing and announces nothing. Page 9 is cut to the last one, 2, and
// announced within the call, with no frame run in between.
TEST_F(ScrollSnap, PagesTurnByCodeWithinTheirRange) {
  ui.runner.Step();
  snap->PreviousPage();
  EXPECT_TRUE(pages.empty());
  snap->GoToPage(9);
  EXPECT_EQ(pages, (std::vector<int>{2}));
}

}  // namespace
