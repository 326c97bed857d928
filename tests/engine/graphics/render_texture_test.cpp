/*
 * Takes render textures through their life, both ones a test owns and ones borrowed from the
 * temporary pool. An owned texture has pixels only between creation and release, while its
 * descriptor outlives them and sizes the next creation. The pool tests keep a HeadlessRunner
 * alive, because unused textures are freed as its frames pass.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/graphics/texture2d.h"

namespace {

using Engine::RenderTexture;

TEST(RenderTexture, IsCreatedReleasedAndCreatedAgainAtItsDescriptor) {
  RenderTexture texture(Engine::RenderTextureDescriptor{6, 4});
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_EQ(texture.Width(), 0);  // no pixels before it is created
  texture.Create();
  EXPECT_TRUE(texture.IsCreated());
  EXPECT_EQ(texture.Width(), 6);
  EXPECT_EQ(texture.Height(), 4);
  texture.Target().Clear(Engine::Color::White());

  texture.Release();
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_TRUE(texture.Pixels().empty());
  // Release drops the pixels but keeps the descriptor, so the texture can be created again without
  // being told its size.
  EXPECT_EQ(texture.Descriptor(), (Engine::RenderTextureDescriptor{6, 4}));
  // The new size is accepted only because the texture is released at this point.
  texture.SetWidth(3);
  texture.SetHeight(2);
  // Drawing into it creates it again, transparent, at the new size.
  Engine::PixelTarget& target = texture.Target();
  EXPECT_TRUE(texture.IsCreated());
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(target.Height(), 2);
  EXPECT_EQ(texture.GetPixel(0, 0), Engine::Color::Clear());
}

TEST(RenderTexture, RefusesANewSizeWhileCreated) {
  Engine::LogCapture log;
  RenderTexture texture(4, 4);
  texture.SetWidth(8);
  EXPECT_EQ(texture.Width(), 4);
  EXPECT_EQ(texture.Descriptor().width, 4);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Release it first"));
}

TEST(RenderTexture, TheTemporaryPoolReusesAReleasedTextureOfTheSameDescriptor) {
  Engine::HeadlessRunner runner;
  RenderTexture* first = RenderTexture::GetTemporary(32, 16);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsCreated());
  EXPECT_EQ(first->Width(), 32);
  RenderTexture* busy = RenderTexture::GetTemporary(32, 16);
  EXPECT_NE(busy, first);  // the first is still taken
  RenderTexture::ReleaseTemporary(first);
  // One 32x16 texture is free and busy is still out, so the same pointer has to come back.
  EXPECT_EQ(RenderTexture::GetTemporary(32, 16), first);
  RenderTexture* other = RenderTexture::GetTemporary(16, 16);
  EXPECT_NE(other, first);
  EXPECT_NE(other, busy);
  RenderTexture::ReleaseTemporary(first);
  RenderTexture::ReleaseTemporary(busy);
  RenderTexture::ReleaseTemporary(other);
}

TEST(RenderTexture, TheTemporaryPoolFreesTexturesNobodyTookAgain) {
  Engine::HeadlessRunner runner;
  RenderTexture* kept = RenderTexture::GetTemporary(8, 8);
  RenderTexture* dropped = RenderTexture::GetTemporary(8, 8);
  // The refs turn false once their texture is freed, which a raw pointer could not show.
  const Engine::Ref<RenderTexture> keptRef(kept), droppedRef(dropped);
  RenderTexture::ReleaseTemporary(dropped);
  runner.Step(10);
  EXPECT_TRUE(droppedRef);  // a few frames: still there for a taker
  // With the ten frames before, the texture has now lain unused for 50. The test fixes no exact
  // frame for the freeing.
  runner.Step(40);
  EXPECT_FALSE(droppedRef);
  EXPECT_TRUE(keptRef);  // in use: never freed
  RenderTexture::ReleaseTemporary(kept);
}

TEST(RenderTexture, GivingBackATextureNotFromThePoolIsRefused) {
  Engine::HeadlessRunner runner;
  Engine::LogCapture log;
  RenderTexture own(4, 4);
  RenderTexture::ReleaseTemporary(&own);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is not a temporary texture"));
  RenderTexture* pooled = RenderTexture::GetTemporary(4, 4);
  RenderTexture::ReleaseTemporary(pooled);
  // Only the second return of the same pointer is an error.
  RenderTexture::ReleaseTemporary(pooled);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "was already given back"));
}

}  // namespace
