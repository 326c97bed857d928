#pragma once
// Building blocks for the physics tests: bodies with a box or a ball, a floor, and a component
// that counts the trigger messages its object receives.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace test {

/// Free fall from rest under Box2D's integrator (velocity first, then position): the drop
/// after `steps` fixed steps.
inline float FallAfter(int steps, float gravity = -9.81f) {
  const float h = Engine::Physics2D::kFixedTimeStep;
  return gravity * h * h * static_cast<float>(steps) * static_cast<float>(steps + 1) * 0.5f;
}

inline Engine::SceneObject* Place(const std::string& name, Engine::Vector2 position,
                                  float degrees = 0) {
  Engine::SceneObject* object = Engine::SceneObject::Create(name);
  object->GetTransform()->SetPosition(position);
  object->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 0, degrees));
  return object;
}

/// A static box without a rigid body, top face at `top`.
inline Engine::BoxCollider2D* Floor(float top = 0, float width = 40) {
  Engine::SceneObject* floor = Place("Floor", {0, top - 0.5f});
  return floor->AddComponent<Engine::BoxCollider2D>(
      Engine::BoxCollider2DSettings{.size = {width, 1}});
}

inline Engine::Rigidbody2D* BoxBody(const std::string& name, Engine::Vector2 position,
                                    Engine::Vector2 size = {1, 1},
                                    Engine::Rigidbody2DSettings settings = {}) {
  Engine::SceneObject* object = Place(name, position);
  auto* body = object->AddComponent<Engine::Rigidbody2D>(settings);
  object->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.size = size});
  return body;
}

inline Engine::Rigidbody2D* Ball(const std::string& name, Engine::Vector2 position,
                                 float radius = 0.25f, Engine::Rigidbody2DSettings settings = {}) {
  Engine::SceneObject* object = Place(name, position);
  auto* body = object->AddComponent<Engine::Rigidbody2D>(settings);
  object->AddComponent<Engine::CircleCollider2D>(
      Engine::CircleCollider2DSettings{.radius = radius});
  return body;
}

inline Engine::Vector2 PositionOf(const Engine::Component* c) {
  return c->GetTransform()->Position().XY();
}

/// What a `TriggerCounter` saw; it outlives the counter's object.
struct TriggerTally {
  int enters = 0;
  int exits = 0;
  std::string lastEntered;
  std::string lastLeft;
  /// Height of the counter's object when the last enter arrived.
  float enterY = 0;
};

/// Counts the trigger messages its object receives into a tally.
class TriggerCounter : public Engine::Component {
 public:
  explicit TriggerCounter(TriggerTally* tally) : tally_(tally) {}
  void OnTriggerEnter2D(Engine::Collider2D* other) override {
    ++tally_->enters;
    tally_->lastEntered = other->Name();
    tally_->enterY = GetTransform()->Position().y;
  }
  void OnTriggerExit2D(Engine::Collider2D* other) override {
    ++tally_->exits;
    tally_->lastLeft = other->Name();
  }

 private:
  TriggerTally* tally_;
};

/// One engine run with a scene, made again by `Restart`; every `Step` is one fixed physics step.
class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  virtual void Restart() {
    runner.reset();
    runner = std::make_unique<Engine::HeadlessRunner>();
    runner->CreateScene();
  }
  void Step(int steps = 1) { runner->Step(steps, Engine::Physics2D::kFixedTimeStep); }

  std::unique_ptr<Engine::HeadlessRunner> runner;
};

}  // namespace test
