/*
 * Checks the slider's value rules through its setters alone, and then the swap of a plain
 * transform for a rectangle transform, with no canvas, pointer or event system. Each test has a
 * headless runner make a scene before it creates any object. The slider cases collect the
 * announced values in a list, so that the order of events and their absence are checked along with
 * the final value.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/ui/rect_transform.h"

namespace {

class Slider : public ::testing::Test {
 protected:
  Engine::HeadlessRunner runner;
  // Members are initialised in the order of their declaration, so the runner and its scene exist
  // before the slider's object is created; keep the slider below them.
  Engine::Scene* scene = runner.CreateScene();
  Engine::Slider* slider = Engine::SceneObject::Create("Slider")->AddComponent<Engine::Slider>();
  std::vector<float> changes;
  void SetUp() override {
    slider->OnValueChanged.AddListener([this](float v) { changes.push_back(v); });
  }
};

TEST_F(Slider, ValueIsClampedIntoItsRangeAndAnnouncedOnChange) {
  slider->SetValue(0.25f);
  slider->SetValue(0.25f);  // unchanged: no event
  slider->SetValue(3.0f);
  slider->SetValue(-1.0f);
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 1.0f, 0.0f}));
  EXPECT_EQ(slider->Value(), 0.0f);
}

TEST_F(Slider, WholeNumbersRoundAndNarrowingTheRangeMovesTheValue) {
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->SetValue(6.6f);
  EXPECT_EQ(slider->Value(), 7.0f);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.7f);
  // The value 7 no longer fits and drops to 5, which is announced as the second change; the silent
  // set to 2 adds none.
  slider->SetMaxValue(5);
  EXPECT_EQ(slider->Value(), 5.0f);
  slider->SetValueWithoutNotify(2);
  EXPECT_EQ(slider->Value(), 2.0f);
  EXPECT_EQ(changes, (std::vector<float>{7.0f, 5.0f}));
  slider->SetNormalizedValue(2.0f);
  EXPECT_EQ(slider->Value(), 5.0f);
}

TEST(RectTransform, ReplacesThePlainTransformAndKeepsItsPlacement) {
  Engine::HeadlessRunner runner;
  runner.CreateScene();
  Engine::SceneObject* parent = Engine::SceneObject::Create("Canvas");
  Engine::SceneObject* marker = Engine::SceneObject::Create("Marker", parent->GetTransform());
  marker->GetTransform()->SetLocalPosition({3, 4, 0});
  auto* rect = marker->AddComponent<Engine::RectTransform>();
  EXPECT_EQ(marker->GetTransform(), rect);
  EXPECT_EQ(marker->GetComponent<Engine::Transform>(), rect);
  EXPECT_EQ(rect->LocalPosition(), (Engine::Vector3{3, 4, 0}));
  EXPECT_EQ(rect->Parent(), parent->GetTransform());
  rect->SetAnchoredPosition({-200, 12});
  EXPECT_EQ(rect->AnchoredPosition(), (Engine::Vector2{-200, 12}));
  Engine::SceneObject* copy = Engine::Instantiate(*marker, parent->GetTransform());
  auto* copied = dynamic_cast<Engine::RectTransform*>(copy->GetTransform());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->AnchoredPosition(), (Engine::Vector2{-200, 12}));
}

}  // namespace
