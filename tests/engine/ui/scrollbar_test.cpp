#include "engine/ui/scrollbar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ui_scene.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;

// A 200-pixel track from x 300 to 500 (the screen is 800 wide), with a handle a fifth of it.
class Scrollbar : public ::testing::Test {
 protected:
  void SetUp() override {
    object = ui.Element("Scrollbar", test::Centered({}, {200, 20}));
    bar = object->AddComponent<Engine::Scrollbar>();
    Engine::SceneObject* area =
        ui.Element("Sliding Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}}, object, false);
    handle =
        test::UiScene::Rect(ui.Element("Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {}}, area));
    bar->SetSize(0.2f);
    bar->SetHandleRect(handle);
    bar->OnValueChanged.AddListener([this](float v) { values.push_back(v); });
  }

  void Drag(float fromX, const std::vector<float>& toX) {
    ui.runner.PointerDown({fromX, 300});
    ui.runner.Step();
    for (float x : toX) {
      ui.runner.PointerMove({x, 302});
      ui.runner.Step();
    }
    ui.runner.PointerUp();
    ui.runner.Step();
  }

  test::UiScene ui;
  Engine::SceneObject* object = nullptr;
  Engine::Scrollbar* bar = nullptr;
  Engine::RectTransform* handle = nullptr;
  std::vector<float> values;
};

TEST_F(Scrollbar, DraggingTheHandleKeepsTheGrabbedSpotUnderThePointer) {
  EXPECT_FLOAT_EQ(handle->AnchorMax().x, 0.2f);  // value 0: the handle spans 300 to 340
  // Grabbed 10 pixels right of its centre; at 410 the handle's centre is at 400, half way.
  Drag(330, {410, 900, 0});
  EXPECT_THAT(values, ElementsAre(FloatNear(0.5f, 1e-5f), 1.0f, 0.0f));

  values.clear();
  Drag(330, {410});
  EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
  EXPECT_FLOAT_EQ(handle->AnchorMin().x, 0.4f);
  EXPECT_FLOAT_EQ(handle->AnchorMax().x, 0.6f);
  EXPECT_FLOAT_EQ(handle->ScreenRect().x, 380);
}

TEST_F(Scrollbar, PressingOffTheHandleBringsItsCentreToThePointer) {
  Drag(480, {480, 440});  // a press on the bare track, then a drag on it
  // Centred on 480: (0.9 - 0.1) / 0.8 = 1; on 440: (0.7 - 0.1) / 0.8 = 0.75.
  EXPECT_THAT(values, ElementsAre(FloatNear(1.0f, 1e-5f), FloatNear(0.75f, 1e-5f)));
}

TEST_F(Scrollbar, RightToLeftRunsTheValueAgainstThePointerAndTheKeys) {
  bar->SetDirection(Engine::Scrollbar::Direction::RightToLeft);
  bar->SetNumberOfSteps(5);
  EXPECT_FLOAT_EQ(handle->AnchorMin().x, 0.8f);  // value 0 sits at the right end
  Drag(490, {330});                              // grabbed at its centre, carried to the left end
  EXPECT_THAT(values, ElementsAre(1.0f));

  ui.events->SetSelectedGameObject(object);
  ui.runner.Tap(Engine::KeyCode::RightArrow);  // towards the start: a step down
  ui.runner.Step();
  EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
  ui.runner.Tap(Engine::KeyCode::UpArrow);  // across the track: the selection's move, no step
  ui.runner.Step();
  EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
  EXPECT_FLOAT_EQ(handle->AnchorMin().x, 0.2f);  // (1 - 0.75) * 0.8

  bar->SetValue(0.6f);  // five steps: 0, 0.25, 0.5, 0.75, 1
  EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
  EXPECT_THAT(values, ElementsAre(1.0f, 0.75f, 0.5f));
}

}  // namespace
