/*
 * Moves a small trigger through a headless physics scene and checks when it reports contact with a
 * surface. The fixture lays out the boxes and parks the foot at x = 20, clear of them all. Each
 * test then calls MoveTo, which also steps the frames that let physics notice the new place, and
 * reads InContact afterwards.
 */
#include "TheGame/surface_trigger.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"

namespace {

constexpr int32_t kGround = 8;
constexpr int32_t kProps = 9;

/// A foot-sized trigger on a weightless body, moved over two ground boxes and a prop.
class SurfaceTrigger : public ::testing::Test {
 protected:
  SurfaceTrigger() {
    runner.CreateScene();
    Box("Ground A", {0, 0}, kGround);
    // Ground A spans x -0.5 to 0.5 and Ground B 0.3 to 1.3, so they overlap from 0.3 to 0.5.
    Box("Ground B", {0.8f, 0}, kGround);
    Box("Crate", {5, 0}, kProps);
    foot = Engine::SceneObject::Create("Foot");
    foot->AddComponent<Engine::Rigidbody2D>()->SetGravityScale(
        0);  // kinematic bodies never meet static ones
    auto* collider = foot->AddComponent<Engine::BoxCollider2D>();
    collider->SetSize({0.2f, 0.2f});
    trigger = foot->AddComponent<TheGame::SurfaceTrigger>();
    trigger->Reset();  // as when added at authoring time
    trigger->SurfaceLayerMask = Engine::LayerMask::Of(kGround);
    MoveTo({20, 0});
  }

  static void Box(const char* name, Engine::Vector2 at, int32_t layer) {
    auto* box = Engine::SceneObject::Create(name);
    box->SetLayer(layer);
    box->GetTransform()->SetPosition({at.x, at.y, 0});
    box->AddComponent<Engine::BoxCollider2D>()->SetSize({1, 1});
  }

  void MoveTo(Engine::Vector2 at) {
    foot->GetTransform()->SetPosition({at.x, at.y, 0});
    runner.Step(2);
  }

  Engine::HeadlessRunner runner;
  Engine::SceneObject* foot = nullptr;
  TheGame::SurfaceTrigger* trigger = nullptr;
};

TEST_F(SurfaceTrigger, TellsWhetherItTouchesASurfaceLayer) {
  EXPECT_TRUE(trigger->CachedCollider2D->IsTrigger());
  EXPECT_FALSE(trigger->InContact());
  MoveTo({0, 0});
  EXPECT_TRUE(trigger->InContact());
  MoveTo({20, 0});
  EXPECT_FALSE(trigger->InContact());
}

TEST_F(SurfaceTrigger, LeavingOneSurfaceWhileOnAnotherStaysInContact) {
  // The foot is 0.2 wide. At 0.4 it covers 0.3 to 0.5 and touches both boxes, at 1.0 it lies
  // within B alone, and at 1.5 it starts at 1.4, past B's edge.
  MoveTo({0.4f, 0});  // on both ground boxes
  MoveTo({1.0f, 0});  // off A, still on B
  EXPECT_TRUE(trigger->InContact());
  MoveTo({1.5f, 0});
  EXPECT_FALSE(trigger->InContact());
}

TEST_F(SurfaceTrigger, ObjectsOffTheMaskDoNotCount) {
  // The foot is in the middle of the crate, but the mask holds only kGround.
  MoveTo({5, 0});
  EXPECT_FALSE(trigger->InContact());
}

}  // namespace
