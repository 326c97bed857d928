/*
 * Runs a renderer sorting component in a headless scene and checks when it copies a target
 * renderer's layer and order, plus an offset, to the renderer on its own object. The fixture puts
 * the target on a custom layer at order 5 and the component's renderer at order 42, so an order
 * that is still 42 shows that no copy took place. Tests activate the component's object, then
 * either step frames or call UpdateSorting directly. Results depend on the layer, order and offset
 * remembered from the previous call.
 */
#include "Corvane/change_renderer_sorting.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene.h"
#include "engine/graphics/renderer.h"

namespace {

using Corvane::AutoUpdateOption;

class ChangeRendererSorting : public ::testing::Test {
 protected:
  void SetUp() override {
    foreground = Engine::SortingLayer::Define("Foreground");
    runner.CreateScene();
    target = Engine::SceneObject::Create("Barbell")->AddComponent<Engine::Renderer>();
    target->SetSortingLayerID(foreground);
    target->SetSortingOrder(5);
    Engine::SceneObject* plate = Engine::SceneObject::Create("Plate");
    // Kept inactive so that a test can set fields such as AutoUpdate before the component first
    // becomes active.
    plate->SetActive(false);
    own = plate->AddComponent<Engine::Renderer>();
    own->SetSortingOrder(42);
    sorting = plate->AddComponent<Corvane::ChangeRendererSorting>();
  }
  Engine::HeadlessRunner runner;
  int32_t foreground = 0;
  Engine::Renderer* target = nullptr;
  Engine::Renderer* own = nullptr;
  Corvane::ChangeRendererSorting* sorting = nullptr;
};

TEST_F(ChangeRendererSorting, KeepsItsRendererJustAboveTheTarget) {
  sorting->TargetRenderer = target;
  sorting->Offset = 1;
  sorting->GetSceneObject()->SetActive(true);
  EXPECT_EQ(sorting->CachedRenderer.Get(), own) << "found at creation";
  runner.Step();
  EXPECT_EQ(own->SortingLayerID(), foreground);
  EXPECT_EQ(own->SortingOrder(), 6);

  target->SetSortingOrder(7);
  runner.Step();
  EXPECT_EQ(own->SortingOrder(), 8);
  sorting->Offset = -1;
  // Only the offset changed since the last frame, and that alone triggers a copy: 7 - 1 = 6.
  runner.Step();
  EXPECT_EQ(own->SortingOrder(), 6) << "just below";
}

TEST_F(ChangeRendererSorting, CopiesOnlyWhatChangedSinceTheLastCopy) {
  sorting->GetSceneObject()->SetActive(true);
  sorting->TargetRenderer = target;
  sorting->UpdateSorting();
  EXPECT_EQ(own->SortingOrder(), 5);
  own->SetSortingOrder(42);  // moved by something else meanwhile
  // The remembered layer, order 5 and offset 0 still match the target, so the foreign value 42 is
  // not overwritten.
  sorting->UpdateSorting();
  EXPECT_EQ(own->SortingOrder(), 42) << "the target did not change";
}

TEST_F(ChangeRendererSorting, TargetOnTheDefaultLayerAtOrderZeroIsFirstSeenAsUnchanged) {
  target->SetSortingLayerID(0);
  target->SetSortingOrder(0);
  sorting->GetSceneObject()->SetActive(true);
  sorting->TargetRenderer = target;
  // Target and offset are all 0, equal to the initial remembered values, so even the first call
  // copies nothing.
  sorting->UpdateSorting();
  EXPECT_EQ(own->SortingOrder(), 42) << "the remembered values start at 0";
}

TEST_F(ChangeRendererSorting, WithoutTargetItChangesNothingButRecordsTheOffset) {
  sorting->GetSceneObject()->SetActive(true);
  sorting->Offset = 3;
  sorting->UpdateSorting();
  EXPECT_EQ(own->SortingOrder(), 42);
  // Offset 3 was recorded: against a target at (0, 0) nothing differs from the last copy.
  target->SetSortingLayerID(0);
  target->SetSortingOrder(0);
  sorting->TargetRenderer = target;
  sorting->UpdateSorting();
  EXPECT_EQ(own->SortingOrder(), 42);
  // Now the offset differs from the recorded 3, so the copy runs and gives 0 + 4 = 4.
  sorting->Offset = 4;
  sorting->UpdateSorting();
  EXPECT_EQ(own->SortingOrder(), 4);
}

struct AutoCase {
  AutoUpdateOption option;
  bool refreshesInGame;
};

class ChangeRendererSortingAuto : public ChangeRendererSorting,
                                  public ::testing::WithParamInterface<AutoCase> {};

TEST_P(ChangeRendererSortingAuto, RefreshesByItselfInTheGameOnlyForInBuildAndBoth) {
  sorting->AutoUpdate = GetParam().option;
  sorting->TargetRenderer = target;
  sorting->GetSceneObject()->SetActive(true);
  runner.Step(2);
  EXPECT_EQ(own->SortingOrder(), GetParam().refreshesInGame ? 5 : 42);
  // The manual call ignores AutoUpdate: for InEditor and None it makes the first copy, while for
  // the other two the order is already 5.
  sorting->UpdateSorting();
  EXPECT_EQ(own->SortingOrder(), 5) << "an explicit call always refreshes";
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeRendererSortingAuto,
                         ::testing::Values(AutoCase{AutoUpdateOption::InBuild, true},
                                           AutoCase{AutoUpdateOption::Both, true},
                                           AutoCase{AutoUpdateOption::InEditor, false},
                                           AutoCase{AutoUpdateOption::None, false}));

TEST_F(ChangeRendererSorting, WithoutARendererOfItsOwnItSaysSoAndSortsNothing) {
  Engine::SceneObject* bare = Engine::SceneObject::Create("Bare");
  auto* lonely = bare->AddComponent<Corvane::ChangeRendererSorting>();
  EXPECT_TRUE(runner.Log().Contains(Engine::LogLevel::Error, "needs a renderer"));
  // The target is set after the error was logged, so the following frame shows that a component
  // without a renderer leaves the target's order alone.
  lonely->TargetRenderer = target;
  runner.Step();
  EXPECT_EQ(target->SortingOrder(), 5);
}

}  // namespace
