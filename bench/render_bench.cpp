// The rasterizer's cost for one 1280×720 frame of a game-like scene (a sky gradient, 100
// sprites flat, translucent, textured and turned, 3 skinned limbs of 200 triangles, 200
// particles and a few UI panels), as a ratio to a baseline measured in the same run: copying
// one frame's pixels with memcpy. Frames and copies alternate in short rounds on this thread's
// processor time; the figure is the median of the rounds' ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/alternating_rounds.h"
#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/render_settings.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/texture2d.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// A deterministic value in lo..hi.
float Uniform(uint32_t& state, float lo, float hi) {
  // The unsigned arithmetic wraps modulo 2^32, so one seed gives the same sequence in each run.
  // The low 8 bits are dropped: the remaining 24 fit a float exactly, and in a generator of this
  // kind the low bits repeat after short periods.
  state = state * 1664525u + 1013904223u;
  return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

Engine::Texture2D* MakeTexture(const char* name) {
  auto* texture = Engine::AssetDatabase::Create<Engine::Texture2D>(name, 64, 64);
  // Blue forms a checkerboard of 8-pixel squares, and alpha is 0 where x + y is a multiple of 16,
  // so the texture mixes opaque texels with fully transparent diagonals.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      texture->SetPixel(
          x, y,
          {x / 63.0f, y / 63.0f, ((x ^ y) & 8) ? 1.0f : 0.3f, (x + y) % 16 == 0 ? 0.0f : 1.0f});
  return texture;
}

/// Builds the scene in the runner's engine; returns the UI pass's id.
int BuildScene() {
  auto* sky = Engine::AssetDatabase::Create<Engine::Material>("Sky");
  sky->Shader = "SkyGradient";
  sky->MainColor = {0.3f, 0.5f, 0.9f, 1};
  sky->SecondColor = {0.9f, 0.8f, 0.6f, 1};
  Engine::RenderSettings::SetSkybox(sky);

  Engine::SceneObject* view = Engine::SceneObject::Create("Main Camera");
  view->SetTag("MainCamera");
  view->AddComponent<Engine::Camera>()->SetOrthographicSize(5);  // 72 pixels per unit

  Engine::Texture2D* picture = MakeTexture("Crowd");
  uint32_t seed = 12345;
  for (int i = 0; i < 100; ++i) {
    auto* sprite = Engine::AssetDatabase::Create<Engine::Sprite>("Prop");
    // A braced list is evaluated left to right, so the draws happen in a fixed order. An added or
    // removed draw shifts the numbers that follow and changes the scene being measured.
    sprite->Size = {Uniform(seed, 0.4f, 1.4f), Uniform(seed, 0.4f, 1.4f)};
    sprite->Tint = {Uniform(seed, 0, 1), Uniform(seed, 0, 1), Uniform(seed, 0, 1), 1};
    Engine::SceneObject* object = Engine::SceneObject::Create("Prop");
    object->GetTransform()->SetPosition({Uniform(seed, -8, 8), Uniform(seed, -4.5f, 4.5f), 0});
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(sprite);
    // 7 and 4 share no factor, so the pair repeats after 28 sprites and each of the four kinds
    // below appears at each sorting order from 0 to 6.
    renderer->SetSortingOrder(i % 7);
    switch (i % 4) {
      case 1:  // translucent
        renderer->SetColor({1, 1, 1, 0.6f});
        break;
      case 2:  // textured, upright
        sprite->Texture = picture;
        break;
      case 3:  // textured and turned
        sprite->Texture = picture;
        object->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 0, Uniform(seed, 5, 80)));
        break;
      default:
        break;
    }
  }

  for (int limb = 0; limb < 3; ++limb) {
    Engine::Transform* upper = Engine::SceneObject::Create("Upper")->GetTransform();
    upper->SetPosition({-5.0f + 5.0f * static_cast<float>(limb), -2, 0});
    Engine::Transform* lower = Engine::SceneObject::Create("Lower", upper)->GetTransform();
    lower->SetLocalPosition({2, 0, 0});
    auto* mesh = Engine::AssetDatabase::Create<Engine::Mesh>("Limb");
    mesh->AddStrip({0, 0}, {4, 0}, 0.5f, 100, 0, 1, {0.9f, 0.7f, 0.6f, 1});  // 200 triangles
    for (std::size_t v = 0; v < mesh->Colors.size(); ++v)
      mesh->Colors[v] = {0.9f, 0.7f - 0.3f * static_cast<float>(v % 2), 0.6f, 1};
    Engine::SceneObject* object = Engine::SceneObject::Create("Skin");
    object->GetTransform()->SetPosition(upper->Position());
    auto* skin = object->AddComponent<Engine::SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetBones({upper, lower});
    // Binding has to happen while the limb is straight and the object sits on the upper bone: the
    // lower bone is then at 2, the middle of the 4-unit strip. Bending it first would make the
    // bent pose the undeformed one.
    skin->BindToCurrentPose();
    lower->SetLocalRotation(Engine::Quaternion::Euler(0, 0, 40));  // bent at the elbow
    skin->SetSortingOrder(10);
  }

  // One burst of 200 at time 0, no further emission, no start speed and a lifetime of 1000 keep
  // the particle load steady over the measured frames.
  Engine::ParticleSystem::Settings confetti;
  confetti.main.startSpeed = 0;
  confetti.main.startSize = 0.12f;
  confetti.main.startLifetime = 1000;
  confetti.main.maxParticles = 200;
  confetti.main.startColor = {1, 0.9f, 0.2f, 0.9f};
  confetti.emission.rateOverTime = 0;
  confetti.emission.bursts = {{0.0f, 200}};
  confetti.shape.shapeType = Engine::ParticleSystem::ShapeType::Circle;
  confetti.shape.radius = 4;
  Engine::SceneObject::Create("Confetti")->AddComponent<Engine::ParticleSystem>(confetti);

  Engine::Texture2D* panel = MakeTexture("Panel");
  // The lambda keeps a bare pointer to the texture, so the texture has to outlive the pass.
  return Engine::Graphics::AddOverlayPass(0, [panel](Engine::PixelTarget& screen) {
    screen.FillRect(0, 0, kWidth, 64, {0, 0, 0, 0.5f});
    for (int i = 0; i < 8; ++i)
      screen.FillRect(20.0f + 150.0f * static_cast<float>(i), 12, 120, 40, {0.2f, 0.6f, 1, 1});
    screen.DrawTexture(440, 200, 400, 300, *panel, {1, 1, 1, 0.9f});
    // The rectangle drawn next reaches past this clip on all four sides, so it is cut at each
    // edge.
    screen.SetClip(460, 520, 360, 60);
    screen.FillRect(400, 500, 500, 100, {1, 1, 1, 1});
    screen.ResetClip();
  });
}

// A round: a few frames, then copies lasting about as long.
constexpr int kFramesPerRound = 4;
constexpr int kCopiesPerRound = 24;
constexpr int kRounds = 200;

// Outlives the benchmark function, so main can print one figure after the library's report.
// Repetitions of the benchmark add their rounds to it, while the local `rounds` covers a single
// run.
bench::RoundRatios allRounds;

void BM_RenderFrame(benchmark::State& state) {
  Engine::HeadlessRunner runner(
      Engine::HeadlessOptions{.render = false, .width = kWidth, .height = kHeight});
  runner.CreateScene("Bench");
  const int pass = BuildScene();
  runner.Step();  // wakes everything and emits the particles
  Engine::PixelTarget frame(kWidth, kHeight);
  bench::MemcpyBaseline baseline(kWidth, kHeight);
  bench::RoundRatios rounds;
  for (auto _ : state) {
    // The clock is read around four frames at once, which makes its own cost small beside the
    // work. The copies come after the second reading and do not count as frame time.
    const double start = bench::ThreadSeconds();
    for (int i = 0; i < kFramesPerRound; ++i) {
      Engine::Graphics::RenderFrame(frame);
      benchmark::DoNotOptimize(frame.Pixels());
      benchmark::ClobberMemory();
    }
    const double perFrame = (bench::ThreadSeconds() - start) / kFramesPerRound;
    // Reports one frame's time although an iteration draws four, so the table shows time per
    // frame.
    state.SetIterationTime(perFrame);
    const double perCopy = baseline.SecondsPerCopy(kCopiesPerRound);
    rounds.Add(perFrame, perCopy);
    allRounds.Add(perFrame, perCopy);
  }
  rounds.SetCounters(state);
  // The pass and the skybox were set through static calls, so both are undone here before the
  // runner goes and a repetition starts without them.
  Engine::Graphics::RemoveOverlayPass(pass);
  Engine::RenderSettings::SetSkybox(nullptr);
}
// The fixed count stops the library from choosing its own, so a run has exactly 200 rounds, or 800
// frames.
BENCHMARK(BM_RenderFrame)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  allRounds.Print("frame/memcpy ratio");
  return 0;
}
