/*
 * Tests how particles end up as pixels. The drawing tests build a system with `MakeSystem`, let
 * `Render()` run a frame so that the burst is emitted and drawn, then count the pure green pixels.
 * Moving the system, clearing it or changing its renderer between renders shows how particles
 * already alive respond. The last test checks how a system and a renderer added by hand come
 * together on one object.
 */
#include "engine/graphics/particle_system_renderer.h"

#include <gtest/gtest.h>

#include "engine/graphics/particle_system.h"
#include "engine/graphics/texture2d.h"
#include "render_test_scene.h"

namespace {

using Engine::Color;
using Engine::ParticleSystem;
using test::BoxOf;
using test::PixelBox;

constexpr Color kGreen{0, 1, 0, 1};

/// Fixture for `ParticleSystemRenderer`: the 160×90 rendered scene and a system at (1, 1) that
/// bursts one still, long-lived green particle half a unit wide.
class ParticleSystemRenderer : public test::RenderScene {
 protected:
  // The burst at time 0 fires in the first rendered frame, so the position set here is where the
  // particle is born. With no speed and no rate, that one particle is all a test sees.
  ParticleSystem* MakeSystem(ParticleSystem::SimulationSpace space) {
    ParticleSystem::Settings settings;
    settings.main.startSpeed = 0;
    settings.main.startSize = 0.5f;
    settings.main.startLifetime = 100;
    settings.main.startColor = kGreen;
    settings.main.simulationSpace = space;
    settings.emission.rateOverTime = 0;
    settings.emission.bursts = {{0.0f, 1}};
    settings.shape.shapeType = ParticleSystem::ShapeType::Point;
    Engine::SceneObject* object = Engine::SceneObject::Create("Sparks");
    object->GetTransform()->SetPosition({1, 1, 0});
    return object->AddComponent<ParticleSystem>(settings);
  }
};

TEST_F(ParticleSystemRenderer, DrawsEachParticleAsASquareInItsColour) {
  ParticleSystem* system = MakeSystem(ParticleSystem::SimulationSpace::Local);
  ASSERT_NE(system->GetComponent<Engine::ParticleSystemRenderer>(), nullptr);  // added for it
  const Engine::PixelTarget& frame = Render();
  ASSERT_EQ(system->ParticleCount(), 1);
  // At 10 pixels per unit, (1, 1) lies at pixel (90, 35) and the particle spans 87.5 to 92.5
  // across. Centres on the left edge count, those on the right do not: columns 87 to 91, and
  // likewise five rows.
  EXPECT_EQ(BoxOf(frame, kGreen), (PixelBox{87, 32, 92, 37, 25}));

  system->GetTransform()->SetPosition({-1, 1, 0});  // local particles go with the system
  EXPECT_EQ(BoxOf(Render(), kGreen), (PixelBox{67, 32, 72, 37, 25}));
  system->Clear();
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 0);
}

TEST_F(ParticleSystemRenderer, WorldSpaceParticlesStayWhereTheyWereEmitted) {
  ParticleSystem* system = MakeSystem(ParticleSystem::SimulationSpace::World);
  Render();
  system->GetTransform()->SetPosition({-1, 1, 0});
  EXPECT_EQ(BoxOf(Render(), kGreen), (PixelBox{87, 32, 92, 37, 25}));
}

TEST_F(ParticleSystemRenderer, DrawsItsSpriteOnEveryParticle) {
  ParticleSystem* system = MakeSystem(ParticleSystem::SimulationSpace::Local);
  auto* renderer = system->GetComponent<Engine::ParticleSystemRenderer>();
  auto* spark = Engine::AssetDatabase::Create<Engine::Sprite>("Spark");
  spark->Tint = {1, 0, 1, 1};  // times the particle's green: black
  renderer->SetSprite(spark);
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 0);

  auto* picture = Engine::AssetDatabase::Create<Engine::Texture2D>("Spark picture", 1, 1);
  picture->Fill(Color::White());
  spark->Texture = picture;  // white picture times green
  // The tint is unchanged, yet full green is expected: once a texture is set, the tint takes no
  // part.
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 25);

  renderer->SetEnabled(false);
  EXPECT_EQ(BoxOf(Render(), kGreen).count, 0);
}

TEST_F(ParticleSystemRenderer, AnAuthoredRendererIsKept) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Smoke");
  object->SetActive(false);
  auto* authored = object->AddComponent<Engine::ParticleSystemRenderer>();
  authored->SetSortingOrder(7);
  object->AddComponent<ParticleSystem>();
  object->SetActive(true);
  // Both components were in place before the object became active; a count of one shows that no
  // second renderer was added.
  EXPECT_EQ(object->GetComponents<Engine::ParticleSystemRenderer>().size(), 1u);
  EXPECT_EQ(object->GetComponent<Engine::ParticleSystemRenderer>(), authored);
}

}  // namespace
