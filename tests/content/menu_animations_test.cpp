/*
 * Runs the same three tests over a fade, a slide and a scale controller. Each case brings a
 * factory for its controller and a function that reads the object's look back as one number, so
 * the test bodies need not know what is being animated. The fixture puts the controller on a menu
 * object; the tests then open or close the menu, or load a scene holding another one, step frames,
 * and compare state names and that number with the ends 0 and 1.
 */
#include "content/menu_animations.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/application_settings_base.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas_group.h"

namespace {

using Corvane::UI::MenuBase2;
using Engine::Vector3;

/// What a controller moves, read back as one number: 0 closed, 1 open.
struct Look {
  // Becomes the last part of the generated test name, so it must be unique among the cases and
  // hold only letters, digits and underscores.
  const char* name;
  std::function<Engine::AnimatorController*()> create;
  std::function<float(Engine::SceneObject*)> openness;
};

class MenuAnimations : public ::testing::TestWithParam<Look> {
 protected:
  // The canvas group is added for every case, though only the fade reads it back, which keeps the
  // setup free of branches by case.
  void SetUp() override {
    runner.CreateScene();
    Engine::SceneObject* object = Engine::SceneObject::Create("Pause");
    object->AddComponent<Engine::CanvasGroup>();
    object->AddComponent<Engine::Animator>()->SetController(GetParam().create());
    menu = object->AddComponent<MenuBase2>();
    menu->WhenClosed = MenuBase2::CloseAction::DoNothing;  // keep it readable when closed
  }

  [[nodiscard]] float Openness() const { return GetParam().openness(menu->GetSceneObject()); }
  [[nodiscard]] bool InState(const char* state) const {
    return menu->GetComponent<Engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName(state);
  }
  /// Steps until the menu's last transition completed; false after a generous second.
  bool StepUntil(const bool& done) {
    // `done` is a reference to the flag that the test's listener sets while a step runs. Taken by
    // value it would keep its first value, and the loop would run all 60 frames and report false.
    for (int frame = 0; frame < 60 && !done; ++frame) runner.Step(1, 1.0f / 60.0f);
    return done;
  }

  Engine::HeadlessRunner runner;
  // Members are initialised in declaration order, so the runner already exists when this asset is
  // created.
  Corvane::ApplicationSettingsBase* settings =
      Engine::AssetDatabase::Create<Corvane::ApplicationSettingsBase>("Settings");
  MenuBase2* menu = nullptr;
};

TEST_P(MenuAnimations, MenuOpenedWithItReachesOpenedAndClosedWithItReachesClosed) {
  bool opened = false, closed = false;
  menu->OnOpenCompleted.AddListener([&] { opened = true; });
  menu->OnCloseCompleted.AddListener([&] { closed = true; });

  menu->Open();
  // One frame only, to catch the menu between its two ends. The scale case is the tightest, as its
  // whole animation is taken as one frame and must still read below 1 here.
  runner.Step(1, 1.0f / 60.0f);
  EXPECT_TRUE(InState("Opening"));
  const float midway = Openness();
  ASSERT_TRUE(StepUntil(opened));
  EXPECT_TRUE(InState("Opened"));
  EXPECT_FLOAT_EQ(Openness(), 1);
  EXPECT_LT(midway, 1) << "it animates rather than jumping";

  menu->Close();
  ASSERT_TRUE(StepUntil(closed));
  EXPECT_TRUE(InState("Closed"));
  EXPECT_FLOAT_EQ(Openness(), 0);
}

TEST_P(MenuAnimations, AnimatesWhileTheGameIsPaused) {
  bool opened = false;
  menu->OnOpenCompleted.AddListener([&] { opened = true; });
  // The steps still pass 1/60 s each, so completion shows that the animation does not wait for
  // scaled time.
  Engine::Time::SetTimeScale(0);
  menu->Open();
  ASSERT_TRUE(StepUntil(opened));
  EXPECT_FLOAT_EQ(Openness(), 1);
}

TEST_P(MenuAnimations, SceneLoadSnapsAClosedMenuToItsClosedLook) {
  // Clearing first leaves only the menu's own hooks to run; clearing again afterwards leaves none
  // registered for a later test.
  Engine::Application::ClearStartupHooksForTesting();
  MenuBase2::RegisterStartupHooks();
  Engine::Application::RunStartupHooks();
  Engine::Application::ClearStartupHooksForTesting();
  Engine::AnimatorController* controller = GetParam().create();
  MenuBase2* loaded = nullptr;
  Engine::SceneManager::RegisterScene("Title", [&](Engine::Scene& scene) {
    Engine::SceneObject* object = scene.CreateObject("Shop");
    object->AddComponent<Engine::CanvasGroup>();
    object->AddComponent<Engine::Animator>()->SetController(controller);
    loaded = object->AddComponent<MenuBase2>();
    loaded->WhenClosed = MenuBase2::CloseAction::DoNothing;
  });
  Engine::SceneManager::LoadSceneNow("Title");
  // Nothing has opened or closed this menu, so its look can only come from the load. A slide left
  // at y 0 would read (0 + 980) / 1000 = 0.98, not 0.
  runner.Step();
  EXPECT_FLOAT_EQ(GetParam().openness(loaded->GetSceneObject()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, MenuAnimations,
    ::testing::Values(Look{"Fade", [] { return Content::MenuAnimations::CreateFade("Pause Fade"); },
                           [](Engine::SceneObject* o) {
                             return o->GetComponent<Engine::CanvasGroup>()->Alpha();
                           }},
                      Look{"Slide",
                           [] {
                             Content::SlideOptions slide;
                             slide.openedPosition = {10, 20};
                             slide.closedPosition = {10, -980};
                             return Content::MenuAnimations::CreateSlide("Pause Slide", slide);
                           },
                           [](Engine::SceneObject* o) {
                             const Vector3 p = o->GetTransform()->LocalPosition();
                             // Both ends of the slide share x 10, so x must hold at every reading,
                             // midway included.
                             EXPECT_EQ(p.x, 10);
                             // Maps y -980 to 0 and y 20 to 1; halfway, y -480 gives 0.5.
                             return (p.y + 980) / 1000;
                           }},
                      Look{"Scale",
                           [] {
                             Content::ScaleOptions scale;
                             scale.seconds = 0;  // taken as one frame
                             return Content::MenuAnimations::CreateScale("Pause Scale", scale);
                           },
                           [](Engine::SceneObject* o) {
                             return o->GetTransform()->LocalScale().y;
                           }}),
    [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

}  // namespace
