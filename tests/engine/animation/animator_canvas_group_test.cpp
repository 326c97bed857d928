// Animators driving UI: canvas group fades and a menu's jump to the end of a state.

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas_group.h"

namespace {

using Engine::AnimatedProperty;
using Engine::AnimationCurve;

// The menu object carries both the animator and a canvas group, so a curve with the empty path
// drives the group on the animator's own object.
class AnimatorCanvasGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    runner.CreateScene();
    menu = Engine::SceneObject::Create("Menu");
    animator = menu->AddComponent<Engine::Animator>();
    group = menu->AddComponent<Engine::CanvasGroup>();
  }

  Engine::AnimationClip* Clip(const char* name, const char* path, AnimationCurve curve) {
    auto* clip = Engine::AssetDatabase::Create<Engine::AnimationClip>(name);
    clip->SetCurve(path, AnimatedProperty::CanvasGroupAlpha, std::move(curve));
    return clip;
  }
  /// Plays `clip` as the only state of the first layer.
  void Play(Engine::AnimationClip* clip) {
    // The state is added before the controller is handed over. As the only state of its layer it
    // is the one that plays, without any call to Play on the animator.
    controller->AddLayer("Base Layer").stateMachine.AddState("Fade", clip);
    animator->SetController(controller);
  }
  void Step(int frames = 1) { runner.Step(frames, 0.25f); }

  // Members are built in the order they are declared, so the runner exists before the controller
  // asset is created.
  Engine::HeadlessRunner runner;
  Engine::AnimatorController* controller =
      Engine::AssetDatabase::Create<Engine::AnimatorController>("Menu");
  Engine::SceneObject* menu = nullptr;
  Engine::Animator* animator = nullptr;
  Engine::CanvasGroup* group = nullptr;
};

TEST_F(AnimatorCanvasGroup, CurveFadesTheCanvasGroupOfItsBone) {
  // Alpha equals the seconds played: one frame of 0.25 s gives 0.25, and three more reach 1.
  Play(Clip("Fade In", "", AnimationCurve::Linear(0, 0, 1, 1)));
  Step();
  EXPECT_FLOAT_EQ(group->Alpha(), 0.25f);
  Step(3);
  EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

TEST_F(AnimatorCanvasGroup, AlphaStaysWithinZeroToOne) {
  // The line falls by 3 per second from 2. At 0.25 s it stands at 1.25, which is cut to 1, and at
  // 1 s it stands at -1, which is raised to 0.
  Play(Clip("Overshoot", "", AnimationCurve::Linear(0, 2, 1, -1)));
  Step();
  EXPECT_EQ(group->Alpha(), 1);
  Step(3);
  EXPECT_EQ(group->Alpha(), 0);
}

TEST_F(AnimatorCanvasGroup, BoneWithoutACanvasGroupIsLeftAloneAndOthersStillPlay) {
  Engine::SceneObject* panel = Engine::SceneObject::Create("Panel", menu->GetTransform());
  Engine::SceneObject* label = Engine::SceneObject::Create("Label", menu->GetTransform());
  auto* panelGroup = panel->AddComponent<Engine::CanvasGroup>();
  auto* clip = Clip("Panel Fade", "Panel", AnimationCurve::Constant(0.5f));
  // Label has no canvas group, so this curve has nothing to drive. The position curve on the same
  // bone must still play, and no error may be logged.
  clip->SetCurve("Label", AnimatedProperty::CanvasGroupAlpha, AnimationCurve::Constant(0));
  clip->SetCurve("Label", AnimatedProperty::LocalPositionX, AnimationCurve::Constant(3));
  Play(clip);
  Step();
  EXPECT_EQ(panelGroup->Alpha(), 0.5f);
  EXPECT_EQ(group->Alpha(), 1) << "the animator's own group is not animated";
  EXPECT_EQ(label->GetTransform()->LocalPosition().x, 3);
  EXPECT_TRUE(runner.Log().Errors().empty());
}

TEST_F(AnimatorCanvasGroup, OverrideLayerBlendsTheAlphaByItsWeight) {
  controller->AddLayer("Base Layer")
      .stateMachine.AddState("Shown", Clip("Shown", "", AnimationCurve::Constant(1)));
  auto& dim = controller->AddLayer("Dim");
  dim.defaultWeight = 0.5f;
  dim.stateMachine.AddState("Hidden", Clip("Hidden", "", AnimationCurve::Constant(0)));
  animator->SetController(controller);
  Step();
  // The base layer gives 1 and the layer above gives 0 at weight 0.5, so the result is 1 * 0.5 + 0
  // * 0.5 = 0.5.
  EXPECT_FLOAT_EQ(group->Alpha(), 0.5f);
}

TEST_F(AnimatorCanvasGroup, PlayAtTheEndOfAStateFindsItOnWhicheverLayerHoldsIt) {
  controller->AddLayer("Base Layer")
      .stateMachine.AddState("Idle", Clip("Idle", "", AnimationCurve::Constant(1)));
  controller->AddLayer("Overlay").stateMachine.AddState(
      "Closed", Clip("Closed", "", AnimationCurve::Linear(0, 1, 1, 0)));
  animator->SetController(controller);
  // Layer -1 searches the layers for the state, and normalized time 1 is the end of its clip. The
  // state info changes at once, before a frame has run, while layer 0 stays in Idle.
  animator->Play("Closed", -1, 1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Closed"));
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).normalizedTime, 1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // The frame moves the time past the end, where the curve keeps its last value of 0. The overlay
  // wins over the base layer's 1.
  Step();
  EXPECT_EQ(group->Alpha(), 0) << "the overlay holds the last pose of its clip";
}

}  // namespace
