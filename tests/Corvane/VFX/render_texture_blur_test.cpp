/*
 * Checks a component that blurs a render texture in place, on a 9x9 target small enough to follow
 * texel by texel. Without a camera, each call blurs what the target already holds, so passes add
 * up; with one, the camera is rendered into the target first and replaces the old content. The
 * blur material is left unassigned by the fixture, and a test that wants a blur sets it.
 */
#include "Corvane/VFX/render_texture_blur.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/sprite_renderer.h"

namespace {

/// Fixture for `RenderTextureBlur`: a 9x9 black texture with one white texel in the middle, and
/// a blur of radius 1 (kernel 1/4, 1/2, 1/4).
class RenderTextureBlur : public ::testing::Test {
 protected:
  RenderTextureBlur() {
    target->Fill(Engine::Color::Black());
    target->SetPixel(4, 4, Engine::Color::White());
    material->Shader = Engine::Material::kGaussianBlur;
    material->SetFloat("Radius", 1);
    blur->Target = target;
  }
  // Returns a copy, so a snapshot taken before a blur does not change with the target.
  [[nodiscard]] std::vector<uint32_t> Texels() const {
    return {target->Pixels().begin(), target->Pixels().end()};
  }
  // Red is the low byte of the packed texel. Coordinates must stay in 0..8, as nothing checks
  // them; (5, 4) reads index 4 * 9 + 5 = 41.
  [[nodiscard]] int Red(int x, int y) const {
    return static_cast<int>(target->Pixels()[static_cast<std::size_t>(y * 9 + x)] & 255);
  }

  Engine::HeadlessRunner runner;
  Engine::Scene* scene = runner.CreateScene();
  Engine::RenderTexture* target =
      Engine::AssetDatabase::Create<Engine::RenderTexture>("Shared", 9, 9);
  Engine::Material* material = Engine::AssetDatabase::Create<Engine::Material>("Blur");
  Corvane::VFX::RenderTextureBlur* blur =
      Engine::SceneObject::Create("Blur")->AddComponent<Corvane::VFX::RenderTextureBlur>();
};

TEST_F(RenderTextureBlur, EachCallIsOneMorePassWrittenBackIntoTheTarget) {
  blur->BlurMaterial = material;
  blur->Blur();
  const int once = Red(4, 4);
  EXPECT_LT(once, 255);
  EXPECT_GT(Red(5, 4), 0);
  EXPECT_EQ(Red(6, 4), 0);  // one texel's reach per pass
  blur->Blur();
  EXPECT_LT(Red(4, 4), once);
  // The first pass lit column 5, and the second carries that light one texel further.
  EXPECT_GT(Red(6, 4), 0);
}

TEST_F(RenderTextureBlur, WithoutAMaterialOrCameraTheTextureStaysAsItWas) {
  const std::vector<uint32_t> before = Texels();
  blur->Blur();
  EXPECT_EQ(Texels(), before);
}

TEST_F(RenderTextureBlur, WithACameraAFreshRenderingIsBlurredOnce) {
  auto* camera = Engine::SceneObject::Create("View")->AddComponent<Engine::Camera>();
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor({0, 1, 0});
  blur->GrabCamera = camera;
  blur->BlurMaterial = material;
  blur->Blur();
  // A flat green view: blurred, still flat green; the white texel is gone.
  for (uint32_t texel : Texels()) EXPECT_EQ(texel, Engine::PackColor({0, 1, 0, 1}));
  // The camera must be released afterwards, or it would go on drawing into the shared texture.
  EXPECT_EQ(camera->TargetTexture(), nullptr);
}

TEST_F(RenderTextureBlur, WithoutATargetItLogsAndDoesNothing) {
  Engine::LogCapture log;
  blur->Target = nullptr;
  blur->BlurMaterial = material;
  blur->Blur();
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Target render texture isn't assigned."});
}

}  // namespace
