/*
 * Puts elements on a canvas, feeds pointer, touch and key input to the scene's runner, and checks
 * which objects hear of it and in what order. The pointer tests compare a shared list of event
 * strings; the navigation tests use three buttons that record their index when clicked, and look
 * at the current selection. Runner input is followed by a stepped frame before its result is
 * checked, whereas setting the selection or submitting on the event system shows at once. Centered
 * takes offsets from the screen's middle, (400, 300), while pointer positions are screen pixels
 * with y pointing up.
 */
#include "engine/ui/event_system.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/selectable.h"
#include "ui_scene.h"

namespace {

using Engine::Vector2;

/// Writes the pointer events it receives into a list, named by its object.
class PointerLog : public Engine::Component,
                   public Engine::IPointerEnterHandler,
                   public Engine::IPointerExitHandler,
                   public Engine::IPointerClickHandler {
 public:
  explicit PointerLog(std::vector<std::string>* log) : log_(log) {}
  void OnPointerEnter(Engine::PointerEventData&) override { log_->push_back("enter " + Name()); }
  void OnPointerExit(Engine::PointerEventData&) override { log_->push_back("exit " + Name()); }
  void OnPointerClick(Engine::PointerEventData&) override { log_->push_back("click " + Name()); }

 private:
  // Borrowed from the fixture, not owned. The loggers of one test write to the same list, so it
  // also shows the order of events between objects.
  std::vector<std::string>* log_;
};

class EventSystem : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the scene, whose shutdown still reports exits
  test::UiScene ui;

  // An empty log gives an empty string, so a missing event fails the comparison instead of calling
  // back() on an empty vector.
  std::string Last() const { return log.empty() ? "" : log.back(); }

  PointerLog* Logged(Engine::SceneObject* object) { return object->AddComponent<PointerLog>(&log); }
};

// The plain use: a click reaches the element drawn on top, and only that one.
TEST_F(EventSystem, ClickReachesTheTopmostElementUnderThePointer) {
  Logged(ui.Element("Below", test::Centered({}, {200, 200})));
  // Above spans x 400 to 500 and Below 300 to 500, so a click at x 420 lies on both and one at x
  // 320 on Below alone. They are siblings, so Below hears nothing of the first click, not even an
  // enter.
  Logged(ui.Element("Above", test::Centered({50, 0}, {100, 100})));
  ui.Click({420, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"enter Above", "click Above"}));
  // Clearing the list does not move the pointer: it still rests on Above, which is why the next
  // click starts with an exit.
  log.clear();
  ui.Click({320, 300});  // only the lower one is there
  EXPECT_EQ(log, (std::vector<std::string>{"exit Above", "enter Below", "click Below"}));
}

TEST_F(EventSystem, ReleasingElsewhereIsNoClick) {
  Logged(ui.Element("Button", test::Centered({}, {100, 100})));
  ui.runner.PointerDown({400, 300});
  // The press gets a frame of its own on the button, which spans x 350 to 450; the release then
  // comes at (10, 10), outside it.
  ui.runner.Step();
  ui.runner.PointerUp(Vector2{10, 10});
  ui.runner.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"enter Button", "exit Button"}));
}

TEST_F(EventSystem, EnterAndExitComeInPairsAlongTheHierarchy) {
  Engine::SceneObject* panel = ui.Element("Panel", test::Centered({}, {300, 300}));
  Logged(panel);
  Logged(ui.Element("Child", test::Centered({}, {50, 50}), panel));
  // The child spans x 375 to 425 and the panel 250 to 550, so the path goes child, panel alone,
  // child, neither. The panel counts as entered while the pointer is on its child, so it gets one
  // enter and one exit for the whole path; the child gets two of each. Both lists run from the
  // child up to its parent.
  const Vector2 path[] = {{400, 300}, {300, 300}, {400, 300}, {10, 10}};
  for (Vector2 at : path) {
    ui.runner.PointerMove(at);
    ui.runner.Step();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"enter Child", "enter Panel", "exit Child",
                                           "enter Child", "exit Child", "exit Panel"}));
}

TEST_F(EventSystem, GroupThatDoesNotBlockRaycastsLetsTheClickThrough) {
  Logged(ui.Element("Below", test::Centered({}, {200, 200})));
  Engine::SceneObject* overlay = ui.Element("Overlay", test::Centered({}, {400, 400}));
  Logged(overlay);
  Engine::SceneObject* inner = ui.Element("Inner", test::Centered({}, {100, 100}), overlay);
  Logged(inner);
  auto* group = overlay->AddComponent<Engine::CanvasGroup>();

  ui.Click({400, 300});
  EXPECT_EQ(Last(), "click Inner");

  // The group sits on Overlay but covers Inner as well, so neither stops the pointer and the click
  // falls to Below.
  group->SetBlocksRaycasts(false);
  log.clear();
  // Leaving for the corner first puts the exits of the earlier hover before the second clear, so
  // the list compared below holds the events of the new click alone.
  ui.runner.PointerMove({0, 0});
  ui.runner.Step();
  log.clear();
  ui.Click({400, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"enter Below", "click Below"}));

  // A group below that ignores its parents blocks again.
  inner->AddComponent<Engine::CanvasGroup>()->SetIgnoreParentGroups(true);
  log.clear();
  ui.Click({400, 300});
  EXPECT_EQ(Last(), "click Inner");
}

TEST_F(EventSystem, CanvasSortOrderDecidesWhichCanvasIsOnTop) {
  Logged(ui.Element("Low", test::Centered({}, {100, 100})));
  Engine::SceneObject* second = Engine::SceneObject::Create("Second canvas");
  second->AddComponent<Engine::RectTransform>();
  auto* secondCanvas = second->AddComponent<Engine::Canvas>();
  // Same place and size as Low, so the order of the canvases alone decides who gets the click.
  // Without an order set, the canvas created later wins; -1 then puts it beneath the first.
  Logged(ui.Element("High", test::Centered({}, {100, 100}), second));
  ui.Click({400, 300});
  EXPECT_EQ(Last(), "click High");
  secondCanvas->SetSortingOrder(-1);
  log.clear();
  ui.Click({400, 300});
  EXPECT_EQ(Last(), "click Low");
}

TEST_F(EventSystem, TouchesPressAndReleaseLikeTheMouse) {
  Logged(ui.Element("Button", test::Centered({}, {100, 100})));
  ui.runner.Touch(0, {400, 300}, Engine::TouchPhase::Began);
  ui.runner.Step();
  ui.runner.Touch(0, {400, 300}, Engine::TouchPhase::Ended);
  // A lifted finger no longer hovers, so an exit follows the click although the touch never moved
  // off the button.
  ui.runner.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"enter Button", "click Button", "exit Button"}));
}

/// Asks, in the frame of every press, whether the press landed on the UI.
class PressProbe : public Engine::Component {
 public:
  // Adds one answer for each frame with a primary press, so the list lines up with the presses in
  // the order the test makes them.
  void Update() override {
    if (Engine::Input::PrimaryPointerDown())
      answers.push_back(Engine::EventSystem::Current()->PrimaryPressOverUi());
  }
  std::vector<bool> answers;
};

// A game that reads presses asks this so that a press on a button stays the button's.
TEST_F(EventSystem, TellsWhetherThisFramesPressLandedOnTheUi) {
  ui.Element("Button", test::Centered({}, {100, 100}));
  ui.Element("Decoration", test::Centered({200, 0}, {100, 100}))
      ->GetComponent<Engine::Image>()
      ->SetRaycastTarget(false);
  auto* probe = Engine::SceneObject::Create("Probe")->AddComponent<PressProbe>();
  ui.Click({400, 300});  // on the button
  ui.Click({600, 300});  // on a picture that takes no presses
  ui.Click({20, 20});    // on nothing
  ui.runner.Touch(3, {400, 300});
  ui.runner.Step();
  ui.runner.Touch(3, {400, 300}, Engine::TouchPhase::Ended);
  // The second finger lands in the same frame in which the first lifts. It still counts as a press
  // and is judged by its own place: x 20 is left of the button, which starts at 350, hence the
  // final false.
  ui.runner.Touch(4, {20, 300});
  ui.runner.Step();
  EXPECT_EQ(probe->answers, (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(EventSystem, SelectionNotifiesTheOldAndTheNewObject) {
  Engine::SceneObject* a = ui.Element("A", test::Centered({-100, 0}, {50, 50}));
  Engine::SceneObject* b = ui.Element("B", test::Centered({100, 0}, {50, 50}));
  auto* first = a->AddComponent<Engine::Button>();
  auto* second = b->AddComponent<Engine::Button>();
  // No frame is stepped between these calls and the checks: both the old and the new button change
  // state inside the call.
  ui.events->SetSelectedGameObject(a);
  EXPECT_EQ(first->CurrentSelectionState(), Engine::Selectable::SelectionState::Selected);
  ui.events->SetSelectedGameObject(b);
  EXPECT_EQ(first->CurrentSelectionState(), Engine::Selectable::SelectionState::Normal);
  EXPECT_EQ(second->CurrentSelectionState(), Engine::Selectable::SelectionState::Selected);
  ui.Click({10, 10});  // a click on nothing lets go of the selection
  EXPECT_EQ(ui.events->CurrentSelectedGameObject(), nullptr);
}

// Three buttons with their centres at (300, 400), (500, 400) and (300, 200) on the screen. The
// index of a button is also its place in reading order and the number its click records.
class EventSystemNavigation : public ::testing::Test {
 protected:
  EventSystemNavigation() {
    // Two buttons in a row, one below the first.
    const Vector2 places[] = {{-100, 100}, {100, 100}, {-100, -100}};
    for (int i = 0; i < 3; ++i) {
      Engine::SceneObject* object =
          ui.Element(("Button " + std::to_string(i)).c_str(), test::Centered(places[i], {80, 40}));
      buttons[i] = object->AddComponent<Engine::Button>();
      // The index is captured by value because the loop variable is gone by the time a click
      // arrives.
      buttons[i]->OnClick.AddListener([this, i] { clicks.push_back(i); });
    }
  }
  Engine::SceneObject* Selected() const { return ui.events->CurrentSelectedGameObject(); }
  // Runs a frame after the key, so a test can check the selection or the clicks straight away.
  void Tap(Engine::KeyCode key) {
    ui.runner.Tap(key);
    ui.runner.Step();
  }

  // Declared before the scene and so destroyed after it, since the buttons' listeners write here.
  std::vector<int> clicks;
  test::UiScene ui;
  Engine::Button* buttons[3] = {};
};

TEST_F(EventSystemNavigation, ArrowsMoveBetweenButtonsAndReturnClicks) {
  Tap(Engine::KeyCode::RightArrow);  // the first input only picks the top-left button
  EXPECT_EQ(Selected(), buttons[0]->GetSceneObject());
  Tap(Engine::KeyCode::RightArrow);
  EXPECT_EQ(Selected(), buttons[1]->GetSceneObject());
  Tap(Engine::KeyCode::RightArrow);  // nothing further right
  EXPECT_EQ(Selected(), buttons[1]->GetSceneObject());
  // Left goes back from button 1 to button 0, so that Down has button 2 straight below it.
  Tap(Engine::KeyCode::LeftArrow);
  Tap(Engine::KeyCode::DownArrow);
  EXPECT_EQ(Selected(), buttons[2]->GetSceneObject());
  Tap(Engine::KeyCode::Return);
  EXPECT_EQ(clicks, (std::vector<int>{2}));
}

TEST_F(EventSystemNavigation, HeldDirectionRepeatsAfterTheDelayAndTabCycles) {
  // With a button already selected, the first arrow moves on from it instead of picking the
  // top-left one.
  ui.events->SetSelectedGameObject(buttons[0]->GetSceneObject());
  ui.runner.Press(Engine::KeyCode::DownArrow);
  ui.runner.Step();
  EXPECT_EQ(Selected(), buttons[2]->GetSceneObject());
  ui.runner.Release(Engine::KeyCode::DownArrow);
  ui.runner.Step();

  Tap(Engine::KeyCode::Tab);  // reading order: 0, 1, 2, then round again
  EXPECT_EQ(Selected(), buttons[0]->GetSceneObject());
  Tap(Engine::KeyCode::Tab);
  EXPECT_EQ(Selected(), buttons[1]->GetSceneObject());

  // A controller's d-pad and first button work the same way.
  ui.runner.Press(Engine::KeyCode::LeftArrow);
  ui.runner.Step();
  ui.runner.Step(20, 0.02f);  // 0.4 s: still inside the repeat delay
  EXPECT_EQ(Selected(), buttons[0]->GetSceneObject());
  ui.runner.Release(Engine::KeyCode::LeftArrow);
  Tap(Engine::KeyCode::JoystickButton0);
  EXPECT_EQ(clicks, (std::vector<int>{0}));
}

TEST_F(EventSystemNavigation, DisabledButtonsAreSkippedAndDoNotClick) {
  buttons[1]->SetInteractable(false);
  ui.events->SetSelectedGameObject(buttons[0]->GetSceneObject());
  Tap(Engine::KeyCode::RightArrow);
  EXPECT_EQ(Selected(), buttons[0]->GetSceneObject());
  // The middle of button 1: (400, 300) plus its offset of (100, 100).
  ui.Click({500, 400});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(buttons[1]->CurrentSelectionState(), Engine::Selectable::SelectionState::Disabled);
  EXPECT_EQ(buttons[1]->TargetGraphic()->Tint(), buttons[1]->Colors().disabledColor);
}

// A game that reads its own controls: keys do nothing by themselves, its calls navigate.
TEST_F(EventSystemNavigation, AGameSteersSubmitsAndCancelsWithItsOwnControls) {
  ui.events->SendNavigationEvents = false;
  Tap(Engine::KeyCode::RightArrow);
  Tap(Engine::KeyCode::Return);
  EXPECT_EQ(Selected(), nullptr) << "the keys are the game's";
  EXPECT_FALSE(ui.events->SubmitSelected()) << "with nothing chosen, submit only selects";
  EXPECT_EQ(Selected(), buttons[0]->GetSceneObject());

  // Steers before each frame of 0.1 s, as a game would from its own update. A zero move stands for
  // letting go of the stick.
  const auto steer = [&](Vector2 move, int frames) {
    for (int i = 0; i < frames; ++i) {
      ui.events->Steer(move);
      ui.runner.Step(1, 0.1f);
    }
  };
  steer({1, 0}, 1);
  EXPECT_EQ(Selected(), buttons[1]->GetSceneObject()) << "a push moves at once";
  // Turning from right to left without a rest counts as a new push, so button 1 gives way to
  // button 0 at once.
  steer({-1, 0}, 4);  // 0.4 s held: inside the repeat delay, one move
  steer({0, 0}, 1);
  EXPECT_EQ(Selected(), buttons[0]->GetSceneObject());
  steer({0, -0.4f}, 1);  // too slight a push
  EXPECT_EQ(Selected(), buttons[0]->GetSceneObject());
  // Follows the slight push without a rest and still moves, from button 0 down to button 2: a push
  // too weak to move does not use up the next one.
  steer({0, -1}, 1);
  EXPECT_EQ(Selected(), buttons[2]->GetSceneObject());
  steer({0, 0}, 1);
  ui.events->SelectNext(true);
  EXPECT_EQ(Selected(), buttons[1]->GetSceneObject()) << "reading order, backwards";

  EXPECT_TRUE(ui.events->SubmitSelected());
  EXPECT_EQ(clicks, (std::vector<int>{1}));
  EXPECT_FALSE(ui.events->CancelSelected()) << "a button takes no cancel";
}

}  // namespace
