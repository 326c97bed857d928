/*
 * Tests of how global lights tint the scene: one light at a time applies, the one enabled last,
 * and with none enabled the tint is white. AddLight creates an object whose light is enabled at
 * once, so the order of these calls and of later switching off and on decides what SceneTint
 * returns.
 */
#include "engine/graphics/global_light2d.h"

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"

namespace {

using Engine::Color;

void ExpectColorNear(Color actual, Color expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6f);
  EXPECT_NEAR(actual.g, expected.g, 1e-6f);
  EXPECT_NEAR(actual.b, expected.b, 1e-6f);
  EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

/// Fixture for `GlobalLight2D`: a headless engine run with an empty scene.
class GlobalLight2D : public ::testing::Test {
 protected:
  Engine::GlobalLight2D* AddLight(const char* name, Color color, float intensity) {
    auto* light = Engine::SceneObject::Create(name)->AddComponent<Engine::GlobalLight2D>();
    light->SetColor(color);
    light->SetIntensity(intensity);
    return light;
  }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
};

TEST_F(GlobalLight2D, TintsTheSceneWithItsColourTimesItsIntensity) {
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), Color::White());  // no light: untinted

  AddLight("Dusk", {1.0f, 0.5f, 0.25f, 0.8f}, 2.0f);
  // Red becomes 1 × 2 = 2 and is not held at 1, while alpha stays 0.8 because the intensity leaves
  // it alone.
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), {2.0f, 1.0f, 0.5f, 0.8f});
}

TEST_F(GlobalLight2D, TheLightEnabledLastWinsUntilItGoes) {
  Engine::GlobalLight2D* day = AddLight("Day", {1, 1, 1}, 0.5f);
  Engine::GlobalLight2D* night = AddLight("Night", {0, 0, 1}, 1.0f);
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), {0, 0, 1, 1});

  night->SetEnabled(false);
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), {0.5f, 0.5f, 0.5f, 1});
  night->SetEnabled(true);
  day->GetSceneObject()->SetActive(false);
  day->GetSceneObject()->SetActive(true);  // enabled again, now after the night light
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), {0.5f, 0.5f, 0.5f, 1});

  // The check waits for a step after Destroy; after DestroyImmediate below it does not.
  Engine::Destroy(day->GetSceneObject());
  runner.Step();
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), {0, 0, 1, 1});
  // The intensity counts as 0, yet the light is still enabled, so the tint is black and not the
  // white of a scene without lights.
  night->SetIntensity(-3.0f);  // no negative light
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), {0, 0, 0, 1});
  Engine::DestroyImmediate(night);
  ExpectColorNear(Engine::GlobalLight2D::SceneTint(), Color::White());
}

}  // namespace
