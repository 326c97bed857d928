/*
 * Builds the icon scene, renders it at 128 by 128 and checks it twice: first the objects, for the
 * right skin and a barbell held above the head, then the pixels of the last frame, for an opaque
 * badge with clear corners. Rendering is switched on for the run because the second half needs a
 * real picture.
 */
#include "content/icon_scene.h"

#include <gtest/gtest.h>

#include "TheGame/character.h"
#include "content/game_content.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/transform.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"

namespace {

// The build renders this scene into the desktop icons; the picture must be the lift itself.
TEST(IconScene, TheStrongmanHoldsTheBarbellOverheadOnAnOpaqueBadge) {
  Engine::HeadlessRunner runner({.render = true, .width = 128, .height = 128});
  ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
  runner.CreateScene(Content::kIconScene);
  Content::BuildIconScene(*Engine::SceneManager::GetActiveScene());
  // The pose and the picture are both judged as they stand after these 60 frames.
  runner.Step(60);
  EXPECT_TRUE(runner.Log().Errors().empty());

  Engine::SceneObject* barbell = nullptr;
  TheGame::Character* lifter = nullptr;
  for (Engine::SceneObject* object : Engine::SceneManager::GetActiveScene()->GetRootObjects()) {
    if (auto* character = object->GetComponent<TheGame::Character>()) lifter = character;
    // The barbell is recognised by its child "Plates.L", so the test does not depend on the name
    // of the root object.
    if (object->GetTransform()->Find("Plates.L") != nullptr) barbell = object;
  }
  ASSERT_NE(lifter, nullptr);
  ASSERT_NE(barbell, nullptr);
  for (const auto& skin : lifter->Skins)
    EXPECT_EQ(skin.SkinGO->ActiveSelf(), skin.Key == TheGame::CharacterKeys::Strongman)
        << skin.SkinGO->Name();
  const Engine::Transform* head = lifter->GetTransform();
  // Walks down the skeleton one child at a time. A missing bone leaves `head` null for the rest of
  // the loop, so the single check after it covers the whole chain.
  for (const char* bone : {"Hips", "Spine", "Chest", "Neck", "Head"})
    if (head != nullptr) head = head->Find(bone);
  ASSERT_NE(head, nullptr);
  EXPECT_GT(barbell->GetTransform()->Position().y, head->Position().y + 0.3f)
      << "the bar is pressed overhead";
  EXPECT_NEAR(barbell->GetTransform()->Position().x, lifter->GetTransform()->Position().x, 0.05f);

  // The badge fills the square but for its rounded corners, which stay transparent.
  const Engine::PixelTarget& picture = Engine::Graphics::LastFrame();
  // Fatal, since the pixel positions below are chosen for a picture 128 wide: two opposite
  // corners, the centre, and points 4 pixels in from the middle of two edges.
  ASSERT_EQ(picture.Width(), 128);
  EXPECT_LT(picture.GetPixel(0, 0).a, 0.01f);
  EXPECT_LT(picture.GetPixel(127, 127).a, 0.01f);
  EXPECT_GT(picture.GetPixel(64, 64).a, 0.99f);
  EXPECT_GT(picture.GetPixel(64, 4).a, 0.99f);
  EXPECT_GT(picture.GetPixel(4, 64).a, 0.99f);
}

}  // namespace
