/*
 * Checks the particle simulation by stepping a headless engine with chosen frame lengths and
 * comparing counts, positions and messages with values worked out by hand. Tests start from
 * `Still()`, change the settings they are about, create the system with `Add` or `AddFalling`, and
 * then call `Step`; nothing is emitted until that first step. Tests that loop over cases call
 * `Restart` in each, so every case gets a new engine and clock. The collision tests drop particles
 * onto the floor from `AddFloor` and read the outcome through `Listener`, `Shatterer` or `Counter`
 * components.
 */
#include "engine/graphics/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"

namespace {

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;
using Settings = Engine::ParticleSystem::Settings;
using Space = Engine::ParticleSystem::SimulationSpace;

/// Counts the particle messages its scene object receives.
class Listener : public Engine::Component {
 public:
  // Records who was hit, then fetches the details while the message is being handled.
  // `GetCollisionEvents` is asked of the object that has the particle system, with the opposite
  // object as argument, so one class serves both the sparks and the floor.
  void OnParticleCollision(SceneObject* other) override {
    others.push_back(other);
    // The system's own object asks its system; a collider's object asks the other side's.
    if (auto* system = GetComponent<Engine::ParticleSystem>())
      system->GetCollisionEvents(other, events);
    else
      other->GetComponent<Engine::ParticleSystem>()->GetCollisionEvents(GetSceneObject(), events);
  }
  void OnParticleSystemStopped() override { ++stopped; }

  std::vector<SceneObject*> others;
  std::vector<Engine::ParticleCollisionEvent> events;
  int stopped = 0;
};

/// Destroys what its particles hit, at once, from inside the message.
class Shatterer : public Listener {
 public:
  void OnParticleCollision(SceneObject* other) override {
    // The base call comes first because it still uses `other` to look up the events.
    Listener::OnParticleCollision(other);
    Engine::DestroyImmediate(other);
  }
};

/// Counts collision messages into a number that outlives it.
class Counter : public Engine::Component {
 public:
  // `count` is not owned and must outlive the component; a test can then read it after the object
  // is destroyed.
  explicit Counter(int* count) : count_(count) {}
  void OnParticleCollision(SceneObject* /*other*/) override { ++*count_; }

 private:
  int* count_;
};

/// Fixture for `ParticleSystem`: a headless engine run with an empty scene, and settings for
/// particles that stand still and outlive the test unless a test says otherwise.
class ParticleSystem : public ::testing::Test {
 protected:
  // Emits nothing by itself: a test adds its own burst or rate. The zero-width cone fixes a
  // direction that matters once a test sets a speed. The duration of 100 s keeps bursts from
  // firing again in a new cycle during a test.
  static Settings Still() {
    Settings s;
    s.main.duration = 100;
    s.main.startLifetime = 100;
    s.main.startSpeed = 0;
    s.emission.rateOverTime = 0;
    s.shape.shapeType = Engine::ParticleSystem::ShapeType::Cone;
    s.shape.radius = 0;
    s.shape.angle = 0;  // straight along +y
    return s;
  }

  Engine::ParticleSystem* Add(const Settings& settings, const std::string& name = "Sparks") {
    return SceneObject::Create(name)->AddComponent<Engine::ParticleSystem>(settings);
  }

  /// A static box whose top edge is at y = -1.5, across x = -5 to 5.
  SceneObject* AddFloor(int32_t layer = 0) {
    SceneObject* floor = SceneObject::Create("Floor");
    floor->SetLayer(layer);
    floor->GetTransform()->SetPosition({0, -2, 0});
    Engine::BoxCollider2DSettings box;
    box.size = {10, 1};
    floor->AddComponent<Engine::BoxCollider2D>(box);
    return floor;
  }

  /// One particle at 4 units/s straight down from (1, 0), meeting the floor 0.375 s later.
  static Settings Falling() {
    Settings s = Still();
    s.main.startLifetime = 2;
    s.main.startSpeed = 4;
    s.emission.bursts = {{0.0f, 1}};
    s.collision.enabled = true;
    s.collision.sendCollisionMessages = true;
    return s;
  }
  Engine::ParticleSystem* AddFalling(const Settings& settings) {
    Engine::ParticleSystem* system = Add(settings);
    // Half a turn about z points the cone's +y straight down in the world. In local space the
    // particle still moves towards +y, so tests convert positions with `TransformPoint` and expect
    // vertical velocities with the opposite sign.
    system->GetTransform()->SetPositionAndRotation({1, 0, 0}, Quaternion::Euler(0, 0, 180));
    return system;
  }

  /// Starts a fresh engine run (one runner at a time).
  void Restart(uint32_t seed) {
    runner.reset();
    runner.emplace(Engine::HeadlessOptions{.seed = seed});
    runner->CreateScene();
  }

  // Must stay declared above `scene`, whose initialiser already uses the runner; members are
  // initialised in the order of declaration.
  std::optional<Engine::HeadlessRunner> runner{std::in_place};
  Engine::Scene* scene = runner->CreateScene();
};

TEST_F(ParticleSystem, BurstOfSparksFliesUpAndFades) {
  Settings s = Still();
  s.main.startLifetime = 1;
  s.main.startSpeed = 2;
  s.main.startSize = 0.5f;
  s.main.startColor = {1, 0.5f, 0};
  s.emission.bursts = {{0.0f, 5}};
  Engine::ParticleSystem* sparks = Add(s);
  EXPECT_TRUE(sparks->IsPlaying()) << "plays on awake";
  EXPECT_EQ(sparks->ParticleCount(), 0) << "nothing is emitted before the first frame";

  runner->Step(1, 0.25f);
  ASSERT_EQ(sparks->ParticleCount(), 5);
  for (const Engine::ParticleSystem::Particle& p : sparks->Particles()) {
    EXPECT_FLOAT_EQ(p.position.y, 0.5f);  // 2 units/s for the quarter second since time 0
    EXPECT_EQ(p.velocity, (Vector3{0, 2, 0}));
    EXPECT_EQ(p.size, 0.5f);
    EXPECT_EQ(p.color, (Engine::Color{1, 0.5f, 0}));
    EXPECT_FLOAT_EQ(p.remainingLifetime, 0.75f);
  }
  // Three more quarters bring the age to exactly 1 s, the full lifetime, at which a particle is
  // removed.
  runner->Step(3, 0.25f);
  EXPECT_EQ(sparks->ParticleCount(), 0);
  EXPECT_TRUE(sparks->IsPlaying()) << "a looping system goes on emitting";
}

// The expected count is rate × time, cut by `maxParticles` and by the end of a cycle that does not
// loop. At 10 per second and 60 frames per second each frame is worth a sixth of a particle, so
// the fraction has to carry over between frames. The looping 0.3 s cycles give three each, and the
// 0.1 s left over gives the tenth.
TEST_F(ParticleSystem, RateOverTimeEmitsThatManyPerSecond) {
  struct Case {
    float rate;
    float delta;
    int frames;
    float duration;
    bool looping;
    int32_t maxParticles;
    int32_t expected;
  };
  const Case cases[] = {
      {10, 1.0f / 60, 60, 100, true, 1000, 10},   {25, 0.1f, 10, 100, true, 1000, 25},
      {7.5f, 1.0f / 30, 60, 100, true, 1000, 15},  // two seconds
      {10, 1.0f / 60, 60, 0.3f, true, 1000, 10},   // cycles end mid-frame
      {10, 1.0f / 60, 60, 0.5f, false, 1000, 5},   // one cycle only
      {100, 0.25f, 4, 100, true, 20, 20},          // full: the rest is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rate " + std::to_string(c.rate) + ", delta " + std::to_string(c.delta) +
                 ", duration " + std::to_string(c.duration));
    Restart(1);
    Settings s = Still();
    s.emission.rateOverTime = c.rate;
    s.main.duration = c.duration;
    s.main.looping = c.looping;
    s.main.maxParticles = c.maxParticles;
    Engine::ParticleSystem* system = Add(s);
    runner->Step(c.frames, c.delta);
    EXPECT_EQ(system->ParticleCount(), c.expected);
  }
}

// A burst belongs to the frame whose span includes its time at the start, not at the end: the one
// at 0.5 s waits for the third frame, although the second ends at 0.5. In the second cycle the
// bursts come at 1.5 and 1.75 s.
TEST_F(ParticleSystem, BurstsFireAtTheirTimeInEveryCycle) {
  Settings s = Still();
  s.main.duration = 1;
  s.emission.bursts = {{0.5f, 3}, {0.75f, 1}};
  Engine::ParticleSystem* system = Add(s);

  std::vector<int32_t> counts;
  for (int frame = 0; frame < 8; ++frame) {
    runner->Step(1, 0.25f);
    counts.push_back(system->ParticleCount());
  }
  // Frames cover [0, 0.25), [0.25, 0.5), ...; the cycle starts again at 1 s.
  EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 3, 4, 4, 4, 7, 8}));
}

TEST_F(ParticleSystem, ParticlesDieWhenTheirLifetimeIsOver) {
  Settings s = Still();
  s.main.startLifetime = 1;
  s.emission.rateOverTime = 4;  // one every quarter second, the first at 0.25 s
  Engine::ParticleSystem* system = Add(s);

  std::vector<int32_t> counts;
  for (int frame = 0; frame < 8; ++frame) {
    runner->Step(1, 0.125f);
    counts.push_back(system->ParticleCount());
  }
  // Born at 0.25, 0.5, 0.75, 1: the first one dies at 1.25, as the fifth is born.
  EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 4}));
  runner->Step(2, 0.125f);
  EXPECT_EQ(system->ParticleCount(), 4);
  float youngest = 0;
  // The largest remaining lifetime belongs to the newest particle. A full 1 s means it was born at
  // 1.25 s exactly and has not aged yet.
  for (const auto& p : system->Particles()) youngest = std::max(youngest, p.remainingLifetime);
  EXPECT_FLOAT_EQ(youngest, 1.0f) << "born at the very end of the frame";
}

TEST_F(ParticleSystem, GravityBendsThePathByItsModifier) {
  const Engine::Vector2 gravity = Engine::Physics2D::Gravity();
  // With no gravity the three cases would expect the same path and prove nothing.
  ASSERT_NE(gravity.y, 0.0f);
  for (float modifier : {0.0f, 1.0f, 2.0f}) {
    SCOPED_TRACE("gravity modifier " + std::to_string(modifier));
    Restart(1);
    Settings s = Still();
    s.main.startSpeed = 4;
    s.main.gravityModifier = modifier;
    s.main.simulationSpace = Space::World;
    s.emission.bursts = {{0.0f, 1}};
    Engine::ParticleSystem* system = Add(s);
    system->GetTransform()->SetRotation(Quaternion::Euler(0, 0, -90));  // +y points along +x

    runner->Step(8, 0.125f);  // one second, whatever the frame rate
    ASSERT_EQ(system->ParticleCount(), 1);
    const auto& p = system->Particles()[0];
    // After one second the path should reach x = 4 and a fall of half of gravity times the
    // modifier. Simply adding the updated velocity in each 0.125 s frame would overshoot the fall
    // by a sixteenth of gravity, far beyond the tolerance.
    EXPECT_NEAR(p.position.x, 4.0f + 0.5f * gravity.x * modifier, 1e-4f);
    EXPECT_NEAR(p.position.y, 0.5f * gravity.y * modifier, 1e-4f);
    EXPECT_NEAR(p.velocity.y, gravity.y * modifier, 1e-4f);
  }
}

// Confetti: the air slows the pieces into a steady fall, the same at any frame rate.
TEST_F(ParticleSystem, DragSettlesTheFallAtGravityOverDrag) {
  const Engine::Vector2 gravity = Engine::Physics2D::Gravity();
  std::optional<Vector3> first;
  for (float delta : {0.125f, 1.0f / 60}) {
    SCOPED_TRACE("delta " + std::to_string(delta));
    Restart(1);
    Settings s = Still();
    s.main.startSpeed = 6;  // thrown up
    s.main.gravityModifier = 1;
    s.main.drag = 2;
    s.main.simulationSpace = Space::World;
    s.emission.bursts = {{0.0f, 1}};
    Engine::ParticleSystem* system = Add(s);
    // 32 frames or 240 for the same 4 s. Rounding keeps a quotient just under 240 from being cut
    // down to a frame too few.
    runner->Step(static_cast<int>(std::lround(4 / delta)), delta);
    ASSERT_EQ(system->ParticleCount(), 1);
    const auto& p = system->Particles()[0];
    // With drag 2 the gap to the final speed shrinks by a factor of e^-2 each second, leaving
    // about 0.0003 of it after 4 s.
    EXPECT_NEAR(p.velocity.y, gravity.y / 2, 0.01f) << "terminal speed";
    if (first) {
      EXPECT_NEAR(p.position.y, first->y, 1e-3f);
    } else {
      first = p.position;
    }
  }
}

TEST_F(ParticleSystem, PiecesTakeColoursSpeedsAndSpinsAtRandom) {
  Settings s = Still();
  s.main.startSpeed = 10;
  s.main.startSpeedSpread = 0.5f;
  s.main.startColors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  s.main.maxSpin = 360;
  s.main.startAspect = 2;
  s.emission.bursts = {{0.0f, 200}};
  s.main.maxParticles = 200;
  Engine::ParticleSystem* system = Add(s);
  runner->Step();
  ASSERT_EQ(system->ParticleCount(), 200);
  int colours[3] = {0, 0, 0};
  float slowest = 1e9f, fastest = 0;
  bool spinsBothWays[2] = {false, false};
  for (const auto& p : system->Particles()) {
    for (int i = 0; i < 3; ++i)
      if (p.color == s.main.startColors[static_cast<std::size_t>(i)]) ++colours[i];
    const float speed = p.velocity.Magnitude();
    slowest = std::min(slowest, speed);
    fastest = std::max(fastest, speed);
    EXPECT_LE(std::fabs(p.spin), 360);
    spinsBothWays[p.spin < 0 ? 0 : 1] = true;
    EXPECT_EQ(p.aspect, 2);
  }
  EXPECT_EQ(colours[0] + colours[1] + colours[2], 200) << "only the listed colours";
  for (int c : colours) EXPECT_GT(c, 30);
  // A spread of 0.5 lets speeds range from half of `startSpeed` up to all of it, here 5 to 10. The
  // checks below also want both ends nearly reached, so a spread that is too narrow fails.
  EXPECT_GE(slowest, 5 - 1e-3f);
  EXPECT_LE(fastest, 10 + 1e-3f);
  EXPECT_LT(slowest, 6.0f);
  EXPECT_GT(fastest, 9.0f);
  EXPECT_TRUE(spinsBothWays[0] && spinsBothWays[1]);
  const float before = system->Particles()[0].rotation;
  const float spin = system->Particles()[0].spin;
  runner->Step(1, 0.1f);
  // A rotation may wrap round at 360, so the difference is folded into -180 to 180 degrees before
  // it is compared.
  EXPECT_NEAR(std::remainder(system->Particles()[0].rotation - before - spin * 0.1f, 360.0f), 0,
              1e-3f);
}

TEST_F(ParticleSystem, LocalParticlesFollowTheSystemWorldParticlesStayBehind) {
  const Engine::Vector2 gravity = Engine::Physics2D::Gravity();
  for (Space space : {Space::Local, Space::World}) {
    SCOPED_TRACE(space == Space::Local ? "local" : "world");
    Restart(1);
    Settings s = Still();
    s.main.gravityModifier = 1;
    s.main.simulationSpace = space;
    s.emission.bursts = {{0.0f, 1}};
    Engine::ParticleSystem* system = Add(s);
    Engine::Transform* transform = system->GetTransform();
    transform->SetPosition({5, 0, 0});
    // A quarter turn: gravity applied along the system's own axes would pull a local particle
    // towards world +x instead of down.
    transform->SetRotation(Quaternion::Euler(0, 0, 90));

    runner->Step(4, 0.125f);  // half a second of falling
    // Moved after the last step, without another: a local particle is carried along at once,
    // because its position is read through the transform. The fall so far is half of gravity ×
    // 0.5², or 0.125 × gravity.
    transform->SetPosition({0, 3, 0});
    ASSERT_EQ(system->ParticleCount(), 1);
    const Vector3 p = system->Particles()[0].position;
    const Vector3 world = space == Space::Local ? transform->TransformPoint(p) : p;
    const Vector3 origin = space == Space::Local ? Vector3{0, 3, 0} : Vector3{5, 0, 0};
    // Whichever way the system is turned, gravity pulls down in the world.
    EXPECT_NEAR(world.x, origin.x + 0.125f * gravity.x, 1e-4f);
    EXPECT_NEAR(world.y, origin.y + 0.125f * gravity.y, 1e-4f);
  }
}

TEST_F(ParticleSystem, StoppedSystemTellsItsObjectOnceWhenTheLastParticleDies) {
  for (bool stopByHand : {true, false}) {
    SCOPED_TRACE(stopByHand ? "Stop()" : "end of a cycle that does not loop");
    Restart(1);
    Settings s = Still();
    s.main.startLifetime = 1;
    s.main.duration = 0.5f;
    // Looping only in the case stopped by hand; there the cycle would start again at 0.5 s and
    // burst once more if `Stop` did not come first.
    s.main.looping = stopByHand;
    s.emission.bursts = {{0.0f, 3}};
    Engine::ParticleSystem* system = Add(s);
    auto* listener = system->GetSceneObject()->AddComponent<Listener>();

    runner->Step(2, 0.25f);
    if (stopByHand) {
      system->Stop();
      EXPECT_FALSE(system->IsPlaying());
    } else {
      EXPECT_TRUE(system->IsPlaying()) << "until the last particle is gone";
    }
    // Both ways end emission at 0.5 s with three particles left. They differ in `IsPlaying`:
    // `Stop` ends it at once, while a finished cycle keeps it true until the last particle dies.
    EXPECT_FALSE(system->IsEmitting());
    EXPECT_TRUE(system->IsAlive());
    runner->Step(1, 0.25f);
    EXPECT_EQ(system->ParticleCount(), 3) << "the live particles live on";
    EXPECT_EQ(listener->stopped, 0);

    runner->Step(1, 0.25f);  // one second old: gone
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_EQ(listener->stopped, 1);
    runner->Step(10, 0.25f);
    EXPECT_EQ(listener->stopped, 1);
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_FALSE(system->IsAlive());
  }
}

TEST_F(ParticleSystem, PlayAfterStopStartsAFreshCycleAndCancelsTheStopMessage) {
  Settings s = Still();
  s.main.startLifetime = 0.5f;
  s.main.playOnAwake = false;
  s.emission.bursts = {{0.0f, 2}};
  Engine::ParticleSystem* system = Add(s);
  auto* listener = system->GetSceneObject()->AddComponent<Listener>();
  runner->Step(2, 0.125f);
  EXPECT_EQ(system->ParticleCount(), 0) << "not playing on awake";

  system->Play();
  runner->Step(1, 0.125f);
  system->Stop();
  system->Play();  // before the particles died: no stop message
  runner->Step(1, 0.125f);
  EXPECT_EQ(system->ParticleCount(), 4) << "the burst at 0 fired again";
  // Removes the particles but not the playing state, so a system that is empty but still plays
  // sends no stop message either.
  system->Clear();
  EXPECT_EQ(system->ParticleCount(), 0);
  EXPECT_TRUE(system->IsPlaying());
  runner->Step(8, 0.125f);
  EXPECT_EQ(listener->stopped, 0);
}

TEST_F(ParticleSystem, CollisionBouncesAndIsReportedToBothSides) {
  SceneObject* floor = AddFloor();
  auto* floorListener = floor->AddComponent<Listener>();
  Settings s = Falling();
  s.collision.bounce = 0.5f;
  s.collision.lifetimeLoss = 0.25f;
  Engine::ParticleSystem* system = AddFalling(s);  // local space, turned upside down
  SceneObject* sparks = system->GetSceneObject();
  auto* sparksListener = sparks->AddComponent<Listener>();

  runner->Step(1, 0.25f);
  EXPECT_TRUE(sparksListener->others.empty());
  runner->Step(1, 0.25f);  // the path from y = -1 to -2 crosses the floor

  ASSERT_EQ(sparksListener->others, (std::vector<SceneObject*>{floor}));
  ASSERT_EQ(floorListener->others, (std::vector<SceneObject*>{sparks}));
  // Both sides must receive the same event, in world coordinates although the system simulates in
  // its own turned space. The velocity is the one before the bounce.
  for (const Listener* side : {sparksListener, floorListener}) {
    ASSERT_EQ(side->events.size(), 1u);
    const Engine::ParticleCollisionEvent& hit = side->events[0];
    EXPECT_NEAR(hit.intersection.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.intersection.y, -1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.velocity.y, -4.0f, 1e-4f);
  }
  ASSERT_EQ(system->ParticleCount(), 1);
  const auto& p = system->Particles()[0];
  // The time left in the frame after the hit at 0.375 s is not flown: the particle waits at the
  // floor until the next step.
  const Vector3 world = system->GetTransform()->TransformPoint(p.position);
  EXPECT_NEAR(world.x, 1.0f, 1e-3f);
  EXPECT_NEAR(world.y, -1.5f, 1e-2f) << "rests at the hit point";
  EXPECT_NEAR(p.velocity.y, -2.0f, 1e-4f) << "half the speed, back up (the system is upside down)";
  EXPECT_FLOAT_EQ(p.remainingLifetime, 1.0f) << "2 s, less 0.5 s lived and a quarter of 2 s lost";

  runner->Step(1, 0.25f);  // on its way up again: no new hits, the old ones are gone
  EXPECT_EQ(sparksListener->others.size(), 1u);
  std::vector<Engine::ParticleCollisionEvent> events;
  EXPECT_EQ(system->GetCollisionEvents(floor, events), 0);
}

TEST_F(ParticleSystem, CollidesOnlyWithItsLayersAndReportsOnlyWhenAsked) {
  struct Case {
    const char* name;
    Engine::LayerMask mask;
    bool messages;
    bool bounces;
  };
  const Case cases[] = {
      {"every layer", Engine::LayerMask{-1}, true, true},
      {"another layer", Engine::LayerMask::Of(2), true, false},
      {"no messages", Engine::LayerMask::Of(3), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(1);
    SceneObject* floor = AddFloor(3);
    auto* floorListener = floor->AddComponent<Listener>();
    Settings s = Falling();
    s.collision.collidesWith = c.mask;
    s.collision.sendCollisionMessages = c.messages;
    Engine::ParticleSystem* system = AddFalling(s);

    runner->Step(2, 0.25f);
    ASSERT_EQ(system->ParticleCount(), 1);
    const Vector3 world = system->GetTransform()->TransformPoint(system->Particles()[0].position);
    // Half a second at 4 units/s ends at y = -2 when nothing is hit; otherwise the particle is
    // held at the floor's top, -1.5.
    EXPECT_NEAR(world.y, c.bounces ? -1.5f : -2.0f, 1e-2f);
    EXPECT_EQ(floorListener->others.size(), c.bounces && c.messages ? 1u : 0u);
    std::vector<Engine::ParticleCollisionEvent> events;
    EXPECT_EQ(system->GetCollisionEvents(floor, events), c.bounces && c.messages ? 1 : 0);
  }
}

TEST_F(ParticleSystem, AReceiverMayDestroyTheObjectItWasToldAbout) {
  SceneObject* floor = AddFloor();
  int floorMessages = 0;
  floor->AddComponent<Counter>(&floorMessages);
  Settings s = Falling();
  // The second particle starts at 0.25 s and would reach the floor's top at 0.625 s, in the third
  // frame. By then the first, which hits at 0.375 s, has had the floor destroyed.
  s.emission.bursts = {{0.0f, 1}, {0.25f, 1}};
  Engine::ParticleSystem* system = AddFalling(s);
  // Sits on the system's object, which gets its message before the floor does; the floor is
  // destroyed between the two.
  auto* shatterer = system->GetSceneObject()->AddComponent<Shatterer>();

  runner->Step(2, 0.25f);
  EXPECT_EQ(shatterer->others.size(), 1u);
  EXPECT_EQ(floorMessages, 0) << "gone before its turn came";
  runner->Step(2, 0.25f);  // the second particle falls through where the floor was
  EXPECT_EQ(shatterer->others.size(), 1u);
  EXPECT_EQ(system->ParticleCount(), 2);
}

TEST_F(ParticleSystem, SeededRunsRepeatExactly) {
  auto run = [this](uint32_t seed) {
    Restart(seed);
    Settings s = Still();
    s.main.startSpeed = 3;
    s.main.gravityModifier = 0.5f;
    s.shape.shapeType = Engine::ParticleSystem::ShapeType::Circle;
    s.shape.radius = 2;
    s.emission.rateOverTime = 30;
    s.emission.bursts = {{0.1f, 10}};
    Engine::ParticleSystem* system = Add(s);
    // A third of a second: 10 particles from the rate and 10 from the burst at 0.1 s make the 20
    // asserted below.
    runner->Step(20, 1.0f / 60);
    std::vector<Vector3> positions;
    for (const auto& p : system->Particles()) positions.push_back(p.position);
    return positions;
  };
  const std::vector<Vector3> first = run(7);
  ASSERT_EQ(first.size(), 20u);
  // Positions are compared exactly, without a tolerance, so the order of the particles has to
  // repeat as well.
  EXPECT_EQ(run(7), first);
  EXPECT_NE(run(8), first) << "the shape draws from the seeded generator";
}

TEST_F(ParticleSystem, CopiesKeepTheSettingsButStartEmpty) {
  Settings s = Still();
  s.main.startLifetime = 3;
  s.emission.bursts = {{0.0f, 4}};
  s.collision.enabled = true;
  s.collision.collidesWith = Engine::LayerMask::Of(5);
  Engine::ParticleSystem* original = Add(s);
  runner->Step(1, 0.25f);
  ASSERT_EQ(original->ParticleCount(), 4);

  // Copied while the original holds four particles, to show that live ones are not taken along.
  // The copy has a clock of its own: its burst at time 0 fires in the next step, when the
  // original's is already past.
  Engine::ParticleSystem* copy = Engine::Instantiate(*original);
  EXPECT_EQ(copy->ParticleCount(), 0);
  EXPECT_EQ(copy->Main().startLifetime, 3.0f);
  ASSERT_EQ(copy->Emission().bursts.size(), 1u);
  EXPECT_EQ(copy->Emission().bursts[0].count, 4);
  EXPECT_EQ(copy->Collision().collidesWith, Engine::LayerMask::Of(5));
  runner->Step(1, 0.25f);
  EXPECT_EQ(copy->ParticleCount(), 4) << "plays on awake like the original";
}

}  // namespace
