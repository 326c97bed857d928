/*
 * Follows a pooled particle effect through its life: popped from the pool, it plays, paints a
 * decal where its particle lands, and returns to the pool when the system stops or its object is
 * switched off. The fixture builds the puff and the pool, while each test adds the floor or parent
 * it needs. A painted floor must exist and have had one step before the puff is popped, so that
 * its canvas texture is ready when the particle arrives.
 */
#include "Corvane/VFX/vfx_particles.h"

#include <gtest/gtest.h>

#include <memory>

#include "Corvane/object_pool.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/particle_system_renderer.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/physics/collider2d.h"

namespace {

using Effect = Corvane::VFX::VFXParticles;
using Pool = Corvane::ObjectPool<Corvane::PoolableObject<>>;

/// Fixture for `VFXParticles`: a pooled puff whose one particle falls from (0, 1) onto a
/// floor whose top is at y = 0, and the floor's decal canvas.
class VFXParticles : public ::testing::Test {
 protected:
  VFXParticles() {
    Engine::SceneObject* puff = Engine::SceneObject::Create("Puff");
    puff->SetActive(false);
    // The half turn about z aims the particle downwards. At speed 4 the one unit to the floor
    // takes about 0.25 s, far less than its lifetime of 2 s.
    puff->GetTransform()->SetPositionAndRotation({0, 1, 0}, Engine::Quaternion::Euler(0, 0, 180));
    Engine::ParticleSystem::Settings s;
    s.main.looping = false;
    s.main.duration = 0.1f;
    s.main.startLifetime = 2;
    s.main.startSpeed = 4;
    // The system does not start by itself, so a test that finds it playing after Pop knows the
    // effect started it.
    s.main.playOnAwake = false;
    s.main.simulationSpace = Engine::ParticleSystem::SimulationSpace::World;
    s.emission.rateOverTime = 0;
    // With no steady rate, this burst of one at time 0 is the whole emission, so at most one
    // landing can paint.
    s.emission.bursts = {{0.0f, 1}};
    s.shape.radius = 0;
    s.shape.angle = 0;
    s.collision.enabled = true;
    s.collision.lifetimeLoss = 1;  // a particle dies where it lands
    s.collision.sendCollisionMessages = true;
    puff->AddComponent<Engine::ParticleSystem>(s);
    puff->AddComponent<Engine::ParticleSystemRenderer>();
    puff->AddComponent<Corvane::ChangeRendererSorting>()->Offset = 1;
    auto* effect = puff->AddComponent<Effect>();
    effect->DecalPainter.Textures.Values = {{.Value = dot, .Weight = 1}};
    dot->Fill(Engine::Color::White());
    // The pool is made last because it is handed the effect, which has to be fully set up by then.
    pool = std::make_unique<Pool>(effect, nullptr, 1);
  }

  /// A floor across x -5..5 with its top at y = 0; with a decal canvas when `painted`.
  Engine::SceneObject* Floor(bool painted) {
    Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
    floor->SetActive(false);
    // The box is 1 high, so a centre at -0.5 puts its top at 0.
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.size = {10, 1}});
    if (painted) {
      canvas = floor->AddComponent<Corvane::VFX::DecalsCanvas>();
      canvas->Size = {10, 1};
      // 10 by 1 units at 4 pixels per unit gives a canvas of 40 by 4 pixels.
      canvas->PixelsPerUnit = 4;
      canvas->TargetSpriteRenderer = Engine::SceneObject::Create("Shown", floor->GetTransform())
                                         ->AddComponent<Engine::SpriteRenderer>();
    }
    floor->SetActive(true);
    return floor;
  }
  // The pool hands out its base type; the cast gives null if the popped object is not this effect.
  Effect* Pop() { return dynamic_cast<Effect*>(pool->Pop()); }
  // Reads through canvas, so a test must have set it, by Floor(true) or directly, and stepped once
  // to create the texture.
  [[nodiscard]] int Painted() const {
    int count = 0;
    for (uint32_t texel : canvas->CanvasTexture()->Pixels()) count += texel != 0 ? 1 : 0;
    return count;
  }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::Texture2D* dot = Engine::AssetDatabase::Create<Engine::Texture2D>("Dot", 2, 2);
  Corvane::VFX::DecalsCanvas* canvas = nullptr;
  // Declared last so that it is destroyed first, while the runner and its scene still exist.
  std::unique_ptr<Pool> pool;
};

TEST_F(VFXParticles, PaintsWhereItsParticlesLandAndGoesBackToItsPoolWhenItsSystemStops) {
  Floor(true);
  runner.Step();
  Effect* effect = Pop();
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->IsAwakened());
  EXPECT_TRUE(effect->CachedParticleSystem->IsPlaying());
  runner.Step(20);  // 0.33 s: the particle has landed
  // The landing point (0, 0) is the middle of the canvas's top edge, pixel (20, 4): the lower
  // half of the 2x2 decal shows in the top row.
  EXPECT_EQ(Painted(), 2);
  const auto pixels = canvas->CanvasTexture()->Pixels();
  // The 2-wide decal centred at x = 20 covers columns 19 and 20, and the top row starts at index
  // 0.
  EXPECT_NE(pixels[19], 0u);
  EXPECT_NE(pixels[20], 0u);
  // These extra steps let the system stop after its only particle has died, which is what sends
  // the effect back.
  runner.Step(10);
  EXPECT_FALSE(effect->IsAwakened());
  EXPECT_FALSE(effect->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(Pop(), effect);  // the one stored last is handed out again
}

TEST_F(VFXParticles, PaintsNothingOnAnObjectWithoutACanvasOfItsOwn) {
  Engine::SceneObject* parent = Engine::SceneObject::Create("Stage");
  parent->SetActive(false);
  canvas = parent->AddComponent<Corvane::VFX::DecalsCanvas>();
  canvas->Size = {10, 1};
  canvas->TargetSpriteRenderer = parent->AddComponent<Engine::SpriteRenderer>();
  parent->SetActive(true);
  Floor(false)->GetTransform()->SetParent(parent->GetTransform());  // a canvas above: not searched
  runner.Step();
  Pop();
  runner.Step(30);
  // An empty queue and a blank texture together show that no decal is waiting and none was
  // stamped.
  EXPECT_EQ(canvas->QueuedCount(), 0u);
  EXPECT_EQ(Painted(), 0);
}

TEST_F(VFXParticles, WithPaintingOffItPaintsNothing) {
  Floor(true);
  runner.Step();
  Effect* effect = Pop();
  // Changed after Pop but before any step, so the switch is already off when the particle lands.
  effect->DecalPainter.DoPaint = false;
  runner.Step(30);
  EXPECT_EQ(Painted(), 0);
}

TEST_F(VFXParticles, SwitchedOffWhileInUseItGoesBackToItsPool) {
  Effect* effect = Pop();
  // No step follows: switching the object off returns the effect to the pool within this call.
  effect->GetSceneObject()->SetActive(false);
  EXPECT_FALSE(effect->IsAwakened());
  EXPECT_EQ(Pop(), effect);
}

TEST_F(VFXParticles, SetupAttachesItKeepingItsPlaceAndDrawsJustAboveTheParent) {
  const int32_t stage = Engine::SortingLayer::Define("Stage");
  Engine::SceneObject* root = Engine::SceneObject::Create("Stage");
  root->GetTransform()->SetPosition({3, 0, 0});
  auto* surface = root->AddComponent<Engine::SpriteRenderer>();
  surface->SetSortingLayerID(stage);
  surface->SetSortingOrder(5);
  Engine::SceneObject* holder = Engine::SceneObject::Create("Marks", root->GetTransform());
  Effect* effect = Pop();
  // Taken before Setup, because the new parent stands at x = 3 and would shift the effect if its
  // local position were kept.
  const Engine::Vector3 where = effect->GetTransform()->Position();
  effect->Setup(holder);  // no renderer on the holder: its parent's is found
  EXPECT_EQ(effect->GetTransform()->Parent(), holder->GetTransform());
  EXPECT_EQ(effect->GetTransform()->Position(), where);
  auto* particles = effect->GetComponent<Engine::ParticleSystemRenderer>();
  EXPECT_EQ(particles->SortingLayerID(), stage);
  // The surface's order 5 plus the puff's Offset of 1.
  EXPECT_EQ(particles->SortingOrder(), 6);
}

}  // namespace
