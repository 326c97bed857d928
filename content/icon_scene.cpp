/*
 * Sets up a still picture for the icon: a lifter holding a loaded barbell in front of a rounded
 * badge. BuildIconScene creates the camera and badge, instantiates the lifter and barbell from
 * their templates and wires them to each other: the barbell follows the lifter's bar point, and
 * the hands aim at the barbell's grips. The wiring is switched on later, when IconPose starts. The
 * templates must already be in the asset database, so the content has to be loaded before the
 * scene is built.
 */
#include "content/icon_scene.h"

#include <string>

#include "TheGame/apply_constraint.h"
#include "TheGame/character.h"
#include "TheGame/ik_control.h"
#include "content/characters.h"
#include "content/level_visuals.h"
#include "engine/animation/animator.h"
#include "engine/animation/constraints.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"

namespace Content {
namespace {

// Throws when the template is missing, so callers can use the result without a null check.
Engine::SceneObject* FromTemplate(const char* name) {
  auto* found = Engine::AssetDatabase::Find<Engine::ObjectTemplate>(name);
  if (found == nullptr)
    throw Engine::NullReferenceException(std::string("The template \"") + name +
                                         "\" is not loaded; run Content::Load first.");
  return Engine::Instantiate(*found->Root(), nullptr);
}

// Throws when the child is missing, naming both objects, so a renamed part shows up while the
// scene is built.
Engine::Transform& Child(Engine::SceneObject* root, const char* name) {
  Engine::Transform* found = root->GetTransform()->Find(name);
  if (found == nullptr)
    throw Engine::NullReferenceException(root->Name() + " has no child \"" + name + "\".");
  return *found;
}

/// Two plates a side, the heaviest colours, so the barbell reads even at the smallest size.
void LoadPlates(Engine::SceneObject* barbell) {
  // The same red and blue that PlateColour uses, without its darkening.
  const Engine::Color red{0.85f, 0.18f, 0.16f}, blue{0.16f, 0.36f, 0.80f};
  // The sign mirrors the offsets for the left end. On the right the inner plate spans 0.015 to
  // 0.125 and the outer one 0.145 to 0.235, leaving a gap of 0.02.
  for (const auto& [end, outwards] : {std::pair{"Plates.L", -1.0f}, std::pair{"Plates.R", 1.0f}}) {
    Engine::Transform* at = &Child(barbell, end);
    AddBox(at, "Plate", {outwards * 0.07f, 0}, {0.11f, 0.62f}, red, SortingLayers::Barbell, 1);
    AddBox(at, "Plate", {outwards * 0.19f, 0}, {0.09f, 0.46f}, blue, SortingLayers::Barbell, 1);
  }
}

/// Puts on the strongman's skin and strikes the pose on the first frame, once the character has
/// put on the saved skin at its creation.
class IconPose : public Engine::Component {
 public:
  Engine::Ref<TheGame::Character> Lifter;
  Engine::Ref<TheGame::ApplyParentConstraint> Grip;
  Engine::Ref<TheGame::IKControl> Hands;

  // The skin goes on before the animator is fetched and posed. The barbell's constraint is then
  // enabled ahead of the hands, whose goals sit on the barbell. Without a lifter nothing is posed.
  void Start() override {
    TheGame::Character* lifter = Lifter.Get();
    if (lifter == nullptr) return;
    lifter->ApplyNewSkin(TheGame::CharacterKeys::Strongman);
    auto* animator = lifter->GetComponent<Engine::Animator>();
    animator->Play("Press");
    animator->SetFloat(LifterParameters::LiftPower, 1);
    if (auto* grip = Grip.Get()) grip->ConstraintEnable();
    if (auto* hands = Hands.Get()) hands->IKEnable();
  }
};

/// A square of half-side `half` with corners rounded to `radius`, drawn at `order` and the next.
void AddRoundedSquare(Engine::Transform* parent, const std::string& name, Engine::Vector2 centre,
                      float half, float radius, Engine::Color color, int order) {
  const char* layer = SortingLayers::Background;
  // Two crossed boxes leave the corners open and four discs fill them. For the rim, 1.34 - 0.34 =
  // 1.0, so the boxes are 2.68 by 2 and 2 by 2.68, with discs centred 1.0 from the middle on both
  // axes. The radius must not exceed the half-side, or the inner size turns negative.
  const float inner = half - radius;
  AddBox(parent, name, centre, {2 * half, 2 * inner}, color, layer, order);
  AddBox(parent, name, centre, {2 * inner, 2 * half}, color, layer, order);
  for (float x : {-inner, inner})
    for (float y : {-inner, inner})
      AddDisc(parent, name, {centre.x + x, centre.y + y}, radius, color, layer, order + 1);
}

}  // namespace

void BuildIconScene(Engine::Scene& /*scene*/) {
  // The badge and the lift are framed for a square: the plates' outer edges and the top of the
  // barbell stay inside the disc.
  constexpr float kCentreY = 1.22f;
  Engine::SceneObject* view = Engine::SceneObject::Create("Icon Camera");
  view->GetTransform()->SetPosition({0, kCentreY, -10});
  view->SetTag("MainCamera");
  auto* camera = view->AddComponent<Engine::Camera>();
  camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
  // Zero alpha leaves the area outside the rounded badge transparent.
  camera->SetBackgroundColor({0, 0, 0, 0});
  // The view reaches 1.4 above and below the centre and the rim 1.34, which leaves a margin of
  // 0.06.
  camera->SetOrthographicSize(1.4f);

  Engine::Transform* badge = Engine::SceneObject::Create("Badge")->GetTransform();
  // A rounded square takes two orders, so the rim uses 0 and 1, the sky 2 and 3, and the sun and
  // floor come at 4. The half-sides differ by 0.09, the visible width of the rim.
  AddRoundedSquare(badge, "Rim", {0, kCentreY}, 1.34f, 0.34f, {0.96f, 0.62f, 0.16f}, 0);
  AddRoundedSquare(badge, "Sky", {0, kCentreY}, 1.25f, 0.26f, {0.55f, 0.75f, 0.92f}, 2);
  AddDisc(badge, "Sun", {-0.78f, 1.05f}, 0.24f, {1.0f, 0.93f, 0.55f}, SortingLayers::Background, 4);
  AddBox(badge, "Floor", {0, 0.02f}, {2.1f, 0.1f}, {0.62f, 0.42f, 0.26f}, SortingLayers::Background,
         4);

  Engine::SceneObject* lifter = FromTemplate(kLifterTemplate);
  Engine::SceneObject* barbell = FromTemplate(kBarbellTemplate);
  barbell->GetTransform()->SetPosition({0, kBarRestHeight, 0});
  DressBarbell(*barbell);
  LoadPlates(barbell);
  auto* grip = barbell->GetComponent<TheGame::ApplyParentConstraint>();
  // The bar point is the sole source, with weight 1. The constraint stays as the template left it
  // until IconPose enables it.
  grip->TargetConstraint()->SetSources({{&Child(lifter, "Bar"), 1}});
  auto* hands = lifter->GetComponent<TheGame::IKControl>();
  // The goals are children of the barbell, so they move with it once it follows the lifter.
  hands->LeftHandGoal = &Child(barbell, "Grip.L");
  hands->RightHandGoal = &Child(barbell, "Grip.R");

  // The pose sits on an object of its own and gets its references here, before its Start runs.
  auto* pose = Engine::SceneObject::Create("Icon Pose")->AddComponent<IconPose>();
  pose->Lifter = lifter->GetComponent<TheGame::Character>();
  pose->Grip = grip;
  pose->Hands = hands;
}

// Registering stores the builder under the scene's name; nothing is created until that scene is
// loaded.
void RegisterIconScene() { Engine::SceneManager::RegisterScene(kIconScene, BuildIconScene); }

}  // namespace Content
