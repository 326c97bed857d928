/*
 * Checks that the post-processing setting reaches the cameras in the component's list, first on
 * its first frame and then directly on each change, while a camera outside the list stays as it
 * was.
 */
#include "TheGame/setup_post_processing.h"

#include <gtest/gtest.h>

#include "TheGame/application_settings.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"

namespace {

TEST(SetupPostProcessing, EveryListedCameraFollowsTheSetting) {
  Engine::HeadlessRunner runner;
  auto* settings = Engine::AssetDatabase::Create<TheGame::ApplicationSettings>("Settings");
  runner.CreateScene();
  auto* a = Engine::SceneObject::Create("A")->AddComponent<Engine::Camera>();
  auto* b = Engine::SceneObject::Create("B")->AddComponent<Engine::Camera>();
  auto* unlisted = Engine::SceneObject::Create("C")->AddComponent<Engine::Camera>();
  auto* setup = Engine::SceneObject::Create("Post")->AddComponent<TheGame::SetupPostProcessing>();
  // The empty entry sits between two cameras on purpose: it must be skipped without ending the
  // walk, or b would not follow.
  setup->Cameras = {a, nullptr, b};
  EXPECT_FALSE(a->PostProcessing());
  runner.Step();  // the first frame applies the setting (on by default)
  EXPECT_TRUE(a->PostProcessing());
  EXPECT_TRUE(b->PostProcessing());
  settings->SetPostProcessing(false);
  // No step comes between the change and this check, so the cameras must follow within the setter
  // call.
  EXPECT_FALSE(a->PostProcessing());
  EXPECT_FALSE(b->PostProcessing());
  settings->SetPostProcessing(true);
  EXPECT_TRUE(a->PostProcessing());
  EXPECT_FALSE(unlisted->PostProcessing());
}

}  // namespace
