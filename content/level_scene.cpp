/*
 * Assembles one playable level and joins its objects by events, so once built the run is driven by
 * listeners. RegisterLevelScene gives the scene manager a builder; each load runs BuildLevelScene,
 * which reads the saved area and level, creates the objects and fills LevelSceneObjects. Control
 * then passes from the gameplay status to the lifter's animator, from its animation events to the
 * timing and tapping bars, and from their results back to the status. Build order counts: the
 * barbell precedes the level manager and the lifter, and the zones and difficulty precede the
 * wiring and the UI.
 */
#include "content/level_scene.h"

#include <memory>
#include <string>
#include <string_view>

#include "Analytics/analytics_initializer.h"
#include "Corvane/Inputs/controller_watcher.h"
#include "Corvane/UI/menu_base2.h"
#include "TheGame/animation_events_receiver.h"
#include "TheGame/apply_constraint.h"
#include "TheGame/character.h"
#include "TheGame/crowd_man.h"
#include "TheGame/day_time_system.h"
#include "TheGame/gameplay_manager.h"
#include "TheGame/ik_control.h"
#include "TheGame/level_manager.h"
#include "TheGame/mass_spawner.h"
#include "TheGame/persistent_data_storage.h"
#include "TheGame/roller.h"
#include "TheGame/setup_post_processing.h"
#include "TheGame/tapper.h"
#include "content/characters.h"
#include "content/difficulty_curve.h"
#include "content/game_analytics.h"
#include "content/level_audio.h"
#include "content/level_controls.h"
#include "content/level_visuals.h"
#include "content/pictures.h"
#include "content/stage_marks.h"
#include "content/weak_listener.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/global_light2d.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/particle_system_renderer.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/selectable.h"

namespace Content {
namespace {

using Status = TheGame::GameplayManager::GameplayStatus;

/// Where the lifter starts and where it lifts, on the stage.
constexpr float kLifterStartX = -4.5f;
// Used twice, for the lifter's move and for the gameplay's walking timer, so that play begins as
// he arrives. From -4.5 to the spot at 0 this makes about 2 units a second; changing only one of
// the two uses would start the lift early or late.
constexpr float kWalkSeconds = 2.2f;
/// Spectators per side of the stage; none stands right behind the lifter.
constexpr int kSpectatorsPerSide = 4;

// Never returns null: a missing template throws with its name, so callers can use the result
// without a test.
Engine::ObjectTemplate& Template(const char* name) {
  if (auto* found = Engine::AssetDatabase::Find<Engine::ObjectTemplate>(name)) return *found;
  throw Engine::NullReferenceException(std::string("The template \"") + name +
                                       "\" is not loaded; run Content::Load first.");
}

Engine::SceneObject* Place(const char* name, Engine::Vector3 at,
                           Engine::Transform* parent = nullptr) {
  Engine::SceneObject* object = Engine::SceneObject::Create(name, parent);
  object->GetTransform()->SetPosition(at);
  return object;
}

// For parts the level cannot do without, such as the grips and plate roots. A renamed or missing
// child stops the build here, with both names in the message, instead of failing later during the
// lift.
Engine::Transform& Child(Engine::SceneObject* root, const char* name) {
  Engine::Transform* found = root->GetTransform()->Find(name);
  if (found == nullptr)
    throw Engine::NullReferenceException(root->Name() + " has no child \"" + name + "\".");
  return *found;
}

/// The first transform named `name` in the tree under `root`, or nullptr.
Engine::Transform* FindInTree(Engine::Transform* root, std::string_view name) {
  // The search is depth first and counts the root itself as a match, so with duplicate names the
  // one met first on the way down wins.
  if (root->GetSceneObject()->Name() == name) return root;
  for (int i = 0; i < root->ChildCount(); ++i)
    if (Engine::Transform* found = FindInTree(root->GetChild(i), name)) return found;
  return nullptr;
}

Engine::SceneObject* BuildStage() {
  // Ragdoll parts neither push each other nor knock against the props. The stage layer is not
  // excluded here, so a fallen body can still land on the floor.
  Engine::Physics2D::IgnoreLayerCollision(Layers::Ragdoll, Layers::Ragdoll);
  Engine::Physics2D::IgnoreLayerCollision(Layers::Ragdoll, Layers::Props);
  Engine::SceneObject* stage = Place("Stage", {0, 0, 0});
  stage->SetLayer(Layers::Stage);
  // The box is 2 high and centred at -1, so it spans -2 to 0 and its top is the floor at height 0,
  // where the lifter and the lift spot are placed.
  stage->AddComponent<Engine::BoxCollider2D>(
      Engine::BoxCollider2DSettings{.size = {40, 2}, .offset = {0, -1}});
  DressStage(stage->GetTransform());
  // This canvas is the surface that receives chalk and sweat, so it is returned for LiftMarks to
  // draw on.
  Engine::SceneObject* marks = AddStageCanvas(*stage);

  Engine::SceneObject* view = Place("Main Camera", {0, 1.3f, -10});
  view->SetTag("MainCamera");
  auto* camera = view->AddComponent<Engine::Camera>();
  camera->SetClearFlags(Engine::CameraClearFlags::Skybox);
  camera->SetBackgroundColor({0.55f, 0.75f, 0.92f});
  view->AddComponent<FitCamera>();
  view->AddComponent<TheGame::SetupPostProcessing>()->Cameras = {camera};
  return marks;
}

/// Two cannons at the stage's edges throw a burst of paper up over the lifter; the air slows
/// the pieces, which flutter down spinning.
void BuildConfetti(TheGame::AnimationEventsReceiver& receiver) {
  for (float x : {-2.6f, 2.6f}) {
    Engine::ParticleSystem::Settings settings;
    settings.main.looping = false;
    settings.main.duration = 0.3f;
    settings.main.startLifetime = 4.0f;
    settings.main.startSpeed = 11;
    settings.main.startSpeedSpread = 0.55f;
    settings.main.startSize = 0.075f;
    settings.main.startAspect = 1.8f;
    settings.main.startColors = {{1.0f, 0.84f, 0.2f},  {0.3f, 0.75f, 1.0f}, {0.95f, 0.36f, 0.45f},
                                 {0.45f, 0.9f, 0.45f}, {0.8f, 0.5f, 1.0f},  {1, 1, 1}};
    settings.main.maxSpin = 600;
    settings.main.drag = 1.6f;
    settings.main.gravityModifier = 0.3f;
    settings.main.maxParticles = 200;
    settings.main.simulationSpace = Engine::ParticleSystem::SimulationSpace::World;
    // The cannons stay silent after creation; they are handed to the receiver's Confetti list to
    // be played from there.
    settings.main.playOnAwake = false;
    // With no steady rate, the paper comes from the single burst at time 0: 90 pieces a cannon,
    // well under the limit of 200.
    settings.emission.rateOverTime = 0;
    settings.emission.bursts = {{0, 90}};
    settings.shape.angle = 22;
    settings.shape.radius = 0.1f;
    Engine::SceneObject* holder = Place(x < 0 ? "Confetti.L" : "Confetti.R", {x, 0.1f, 0});
    // The left holder turns by -24 degrees and the right by +24, so the upward direction of each
    // leans in towards the middle.
    holder->GetTransform()->SetLocalRotation(
        Engine::Quaternion::Euler(0, 0, x < 0 ? -24.0f : 24.0f));
    receiver.Confetti.emplace_back(holder->AddComponent<Engine::ParticleSystem>(settings));
    auto* look = holder->AddComponent<Engine::ParticleSystemRenderer>();
    look->SetSortingLayerName(SortingLayers::Effects);
  }
}

void BuildCrowd() {
  Engine::SceneObject* crowd = Place("Crowd", {0, 0.6f, 0});
  Engine::ObjectTemplate& spectator = Template(kSpectatorTemplate);
  for (int i = 0; i < 2 * kSpectatorsPerSide; ++i) {
    const float side = i < kSpectatorsPerSide ? -1.0f : 1.0f;
    // The first four go left and the rest right, with i % 4 as the step outwards: 1.7, 3.5, 5.3
    // and 7.1 from the centre. For i = 5, side is 1 and the step 1, giving 3.5. The random shift
    // of up to 0.2 keeps the nearest at least about 1.5 away from the lifter.
    const float x = side * (1.7f + 1.8f * static_cast<float>(i % kSpectatorsPerSide)) +
                    Engine::Random::Range(-0.2f, 0.2f);
    Engine::SceneObject* one = Engine::Instantiate(*spectator.Root(), crowd->GetTransform());
    one->GetTransform()->SetLocalPosition({x, Engine::Random::Range(0.0f, 0.15f), 0});
    one->SetName("Spectator " + std::to_string(i + 1));
  }
  DressRail(Place("Rail", {0, 0.95f, 0})->GetTransform());
}

/// The objects the road of one level joins.
struct Road {
  // BuildLevelScene fills these by position in a braced list, so a field added or moved here must
  // be added or moved there too.
  TheGame::GameplayManager* gameplay;
  TheGame::Character* character;
  TheGame::AnimationEventsReceiver* receiver;
  TheGame::IKControl* ik;
  TheGame::ApplyParentConstraint* attach;
  TheGame::Roller* roller;
  TheGame::Tapper* tapper;
  TheGame::LevelManager* levels;
  Engine::Transform* spot;
};

/// The road of one level: walk, lift with the timing and tapping bars, then victory or
/// defeat. Every link holds its objects weakly.
void WireTheRoad(const Road& r) {
  using TheGame::Character;
  using TheGame::GameplayManager;
  r.gameplay->OnStartWalking.AddListener(WhileAlive(
      [](Character& lifter, Engine::Transform& spot) {
        lifter.MoveTo(&spot, kWalkSeconds);
        lifter.SetBool(LifterParameters::Walk, true);
      },
      r.character, r.spot));
  // The timer, not the end of the movement, is what turns walking into playing.
  r.gameplay->WalkingTimer.OnComplete.AddListener(WhileAlive(
      [](GameplayManager& gameplay) { gameplay.SetGameStatus(Status::Playing); }, r.gameplay));
  r.gameplay->OnStartPlaying.AddListener(WhileAlive(
      [](Character& lifter) {
        lifter.SetBool(LifterParameters::Walk, false);
        lifter.SetTrigger(LifterParameters::Lift);
      },
      r.character));
  // From this animation event on, the barbell follows the lifter's body while his hands follow the
  // grips on the barbell, so both are switched on together.
  r.receiver->OnAlignBarbell.AddListener(WhileAlive(
      [](TheGame::ApplyParentConstraint& attach, TheGame::IKControl& hands) {
        attach.ConstraintEnable();
        hands.IKEnable();
      },
      r.attach, r.ik));
  r.receiver->OnShowRoller.AddListener(r.roller, &TheGame::Roller::StartRoller);
  // The roller also stops when its time runs out. The status test keeps that stop from triggering
  // the pull of a lift that is already lost.
  r.roller->OnStopped.AddListener(WhileAlive(
      [](GameplayManager& gameplay, Character& lifter) {
        if (gameplay.GameStatus() == Status::Playing) lifter.SetTrigger(LifterParameters::Pull);
      },
      r.gameplay, r.character));
  // The stop itself judges nothing: the marker's place is evaluated at this later animation event,
  // once the pull is under way.
  r.receiver->OnProcessRoller.AddListener(r.roller, &TheGame::Roller::ProcessRollerResult);
  // The sweet spot's own event stays empty: the lift just goes on.
  r.roller->Zones[1].Event.AddListener(WhileAlive(
      [](GameplayManager& gameplay) { gameplay.SetGameStatus(Status::Defeat); }, r.gameplay));
  r.roller->FailingTimer.OnComplete.AddListener(WhileAlive(
      [](GameplayManager& gameplay, TheGame::Roller& roller) {
        // Defeat is set before the roller is stopped, so that the OnStopped listener finds a
        // status other than Playing. In the reverse order the lifter would get a pull trigger just
        // before the defeat one.
        gameplay.SetGameStatus(Status::Defeat);
        roller.StopRoller();
      },
      r.gameplay, r.roller));
  r.receiver->OnShowTapper.AddListener(WhileAlive(
      [](GameplayManager& gameplay, TheGame::Tapper& tapper) {
        // The animation can still reach this event after a missed timing has set Defeat; the test
        // keeps the tapping bar from opening then.
        if (gameplay.GameStatus() == Status::Playing) tapper.StartTapper();
      },
      r.gameplay, r.tapper));
  r.tapper->OnSuccess.AddListener(WhileAlive(
      [](GameplayManager& gameplay) { gameplay.SetGameStatus(Status::Victory); }, r.gameplay));
  r.tapper->OnFail.AddListener(WhileAlive(
      [](GameplayManager& gameplay) { gameplay.SetGameStatus(Status::Defeat); }, r.gameplay));
  r.gameplay->OnVictory.AddListener(WhileAlive(
      [](Character& lifter, TheGame::LevelManager& levels) {
        lifter.SetTrigger(LifterParameters::Victory);
        // Progress moves on at the win, not when the player leaves the victory screen. What still
        // needs the level just won has to take it while the scene is built, as the lifted weight
        // and the celebration do.
        levels.NextLevel();
      },
      r.character, r.levels));
  r.gameplay->OnDefeat.AddListener(WhileAlive(
      [](Character& lifter) { lifter.SetTrigger(LifterParameters::Defeat); }, r.character));
  r.receiver->OnReleaseBarbell.AddListener(WhileAlive(
      [](TheGame::ApplyParentConstraint& attach, TheGame::IKControl& hands,
         GameplayManager& gameplay, Character& lifter) {
        // The bar and the hands are let go after a win as well as a loss, but only a loss drops
        // the body. The links are cut first, so the ragdoll does not start with its hands held to
        // the bar.
        attach.ConstraintDisable();
        hands.IKDisable();
        if (gameplay.GameStatus() == Status::Defeat) lifter.TurnOnRagdoll();
      },
      r.attach, r.ik, r.gameplay, r.character));
  r.receiver->OnNewVictoryVariant.AddListener(WhileAlive(
      [](Character& lifter) {
        lifter.SetInteger(LifterParameters::VictoryVariant,
                          Engine::Random::Range(0, kVictoryVariants));
      },
      r.character));
}

}  // namespace

// The object pointers in the result are filled in along the way, and BuildLevelUi and
// BuildLevelAudio read them from it, so a new member they need must be set before those calls at
// the end.
LevelSceneObjects BuildLevelScene(Engine::Scene& /*scene*/) {
  LevelSceneObjects out;
  Engine::Time::SetTimeScale(1);  // a level left paused does not stay frozen
  Engine::SceneObject::Create("Photographer")->AddComponent<Photographer>();
  Engine::SceneObject* marks = BuildStage();

  // The day: the global light coloured from dawn through noon to dusk.
  Engine::SceneObject* day = Place("Day", {0, 0, 0});
  auto* light = day->AddComponent<Engine::GlobalLight2D>();
  auto* days = day->AddComponent<TheGame::DayTimeSystem>();
  days->SecondsPerDay = 240;
  days->GlobalLightSource = light;
  const std::vector<Engine::GradientColorKey> colors{
      {{1.0f, 0.92f, 0.86f}, 0}, {{1.0f, 1.0f, 1.0f}, 0.5f}, {{1.0f, 0.86f, 0.78f}, 1}};
  const std::vector<Engine::GradientAlphaKey> alphas{{1, 0}, {1, 1}};
  days->GlobalLightColors.SetKeys(colors, alphas);
  auto* spawner = Place("Spawner", {0, -5, 0})->AddComponent<TheGame::MassSpawner>();
  // These effects are looked up directly instead of through Template, so a level without them
  // still builds and merely has nothing to preload. Each one found is listed with a count of 4.
  for (const char* effect : {kChalkPuffTemplate, kSweatDropsTemplate})
    if (auto* made = Engine::AssetDatabase::Find<Engine::ObjectTemplate>(effect))
      spawner->Preload.push_back({made->Root()->GetComponent<Corvane::VFX::VFXParticles>(), 4});

  Engine::SceneObject* gameplayObject = Place("Gameplay", {0, 0, 0});
  auto* gameplay = gameplayObject->AddComponent<TheGame::GameplayManager>();
  gameplay->WalkingTimer.Duration = kWalkSeconds;
  // A controller plugged in turns the hints to its buttons.
  gameplayObject->AddComponent<Corvane::Inputs::ControllerWatcher>();
  out.gameplay = gameplay;

  // The barbell first: the level builder puts the plates on its ends at creation.
  Engine::SceneObject* barbell = Engine::Instantiate(*Template(kBarbellTemplate).Root(), nullptr);
  barbell->GetTransform()->SetPosition({0, kBarRestHeight, 0});
  DressBarbell(*barbell);
  out.barbell = barbell;
  Engine::SceneObject* location = Place("Location", {0, 0, 0});
  Engine::SceneObject* levelObject = Engine::SceneObject::Create("Level");
  // The manager is added to an inactive object so that its start-up waits for SetActive(true)
  // below, when the location and both plate roots are set. On an active object it would start with
  // these still empty.
  levelObject->SetActive(false);
  auto* levels = levelObject->AddComponent<TheGame::LevelManager>();
  levels->LocationRoot = location->GetTransform();
  levels->LeftWeightRoot = &Child(barbell, "Plates.L");
  levels->RightWeightRoot = &Child(barbell, "Plates.R");
  levelObject->SetActive(true);
  out.levels = levels;

  BuildCrowd();

  Engine::SceneObject* spot = Place("Lift Spot", {0, 0, 0});
  Engine::SceneObject* lifter = Engine::Instantiate(*Template(kLifterTemplate).Root(), nullptr);
  lifter->GetTransform()->SetPosition({kLifterStartX, 0, 0});
  auto* character = lifter->GetComponent<TheGame::Character>();
  // The lifter's template has to carry these components, since the receiver and the hand control
  // are used below without a null test.
  auto* receiver = lifter->GetComponent<TheGame::AnimationEventsReceiver>();
  auto* ik = lifter->GetComponent<TheGame::IKControl>();
  auto* animator = lifter->GetComponent<Engine::Animator>();
  out.character = character;
  ik->LeftHandGoal = &Child(barbell, "Grip.L");
  ik->RightHandGoal = &Child(barbell, "Grip.R");
  auto* attach = barbell->GetComponent<TheGame::ApplyParentConstraint>();
  // The single source, at weight 1, makes the barbell follow the lifter's "Bar" child. That starts
  // when OnAlignBarbell enables the constraint and ends at OnReleaseBarbell.
  attach->TargetConstraint()->SetSources({{&Child(lifter, "Bar"), 1}});
  BuildConfetti(*receiver);

  // Chalk as the hands grip, sweat while the press goes on: both leave marks on the stage.
  auto* lift = lifter->AddComponent<LiftMarks>();
  lift->Spawner = spawner;
  lift->LeftHand = &Child(barbell, "Grip.L");
  lift->RightHand = &Child(barbell, "Grip.R");
  // The head may sit at any depth in the skeleton, hence the search of the whole tree. Unlike a
  // missing grip, a missing head does not stop the build; the field is then null.
  lift->Head = FindInTree(lifter->GetTransform(), "Head");
  lift->Surface = marks;
  marks->ReserveChildren(32);  // the chalk and sweat effects land on it during the lift
  // Chalk shares the event that attaches the bar, so the puff comes at the moment of gripping.
  receiver->OnAlignBarbell.AddListener(lift, &LiftMarks::Chalk);

  Engine::SceneObject* games = Place("Skill Games", {0, 0, 0});
  auto* roller = games->AddComponent<TheGame::Roller>();
  // The wiring indexes zone 1 and the timing bar draws zone 0 as the good one, so both must exist,
  // in this order, before either is built.
  roller->Zones.resize(2);
  roller->Zones[0].Value = {0.40f, 0.60f};  // the sweet spot: the lift goes on
  // This zone spans the whole bar and overlaps the sweet spot: with the values set here 0.5 lies
  // in both, 0.3 only in this one. It has to stay second, as the catch-all that means a miss.
  roller->Zones[1].Value = {0, 1};
  out.roller = roller;
  auto* tapper = games->AddComponent<TheGame::Tapper>();
  // The tapper gets the lifter's animator and a parameter name, which link the tapping to the pose
  // of the lift.
  tapper->CharacterAnimator = animator;
  tapper->AnimParamName = LifterParameters::LiftPower;
  // How hard this level plays is data: the difficulty curve's entry for it.
  const auto* storage = TheGame::PersistentDataStorage::Instance();
  const DifficultyCurve* curve = DifficultyCurve::Loaded();
  if (curve == nullptr) Engine::Log::Error("No difficulty curve is loaded; levels play alike.");
  // Without a curve the default difficulty is applied, so the level stays playable. This runs
  // after the zones are created and before BuildLevelUi, which sizes the drawn zone from the
  // roller's values.
  ApplyDifficulty(curve != nullptr ? curve->At(storage->CurrentArea(), storage->CurrentLevel())
                                   : LevelDifficulty{},
                  *roller, *tapper, levels);
  out.tapper = tapper;
  // Sweating is bounded by the tapping game: it starts with it and stops on either outcome, so a
  // new way for the tapper to end would need its own StopSweating link.
  tapper->OnStarted.AddListener(lift, &LiftMarks::StartSweating);
  tapper->OnSuccess.AddListener(lift, &LiftMarks::StopSweating);
  tapper->OnFail.AddListener(lift, &LiftMarks::StopSweating);

  // The values stand in the order of Road's fields. Wiring before the UI also puts the lifter's
  // and the progress's victory listeners ahead of the one that opens the victory screen.
  WireTheRoad(
      {gameplay, character, receiver, ik, attach, roller, tapper, levels, spot->GetTransform()});
  Engine::SceneObject* analytics = Engine::SceneObject::Create("Analytics");
  analytics->AddComponent<AnalyticsInitializer>();
  auto* record = analytics->AddComponent<LevelAnalytics>();
  record->Gameplay = gameplay;
  record->TimingBar = roller;
  record->TappingBar = tapper;
  out.ui = BuildLevelUi(out);
  BuildLevelAudio(out, *receiver);
  return out;
}

LevelSceneObjects BuildLevelScene(Engine::Scene& scene, const LevelSceneOptions& options) {
  LevelSceneObjects objects = BuildLevelScene(scene);
  // The level is built the same way with or without a bot; autoplay only adds one more object that
  // works through the finished result.
  if (options.autoplay == AutoplayMode::Off) return objects;
  auto* bot = Engine::SceneObject::Create("Autoplay")->AddComponent<AutoPlayer>();
  bot->Mode = options.autoplay;
  bot->Seed = options.seed;
  bot->Gameplay = objects.gameplay;
  bot->TimingBar = objects.roller;
  bot->TappingBar = objects.tapper;
  bot->TapPoint = {40, 40};  // a corner clear of the controls
  // The references are weak, so a destroyed button reads as null and gives no point.
  // PressablePoint also gives none until the button's screen is fully shown, which makes the bot
  // wait as a player must. Next is tried before retry, and after a defeat the closed victory
  // screen yields nothing, so retry is pressed.
  bot->ContinueControl = [next = Engine::Ref<Engine::Button>(objects.ui.nextButton),
                          retry = Engine::Ref<Engine::Button>(objects.ui.retryButton)] {
    if (auto at = PressablePoint(next.Get())) return at;
    return PressablePoint(retry.Get());
  };
  return objects;
}

void RegisterLevelScene(LevelSceneOptions options,
                        std::function<void(const LevelSceneObjects&)> built) {
  Engine::SceneManager::RegisterScene(
      // The scene manager may copy the builder per load: the count of attempts is shared.
      kLevelScene, [options, built = std::move(built),
                    attempts = std::make_shared<uint32_t>(0)](Engine::Scene& scene) {
        // The captured options stay as registered; only this copy gets the shifted seed, so the
        // offsets do not add up from load to load.
        LevelSceneOptions thisAttempt = options;
        // The count is read before it is raised: with a seed of 5 the first build gets 5, the
        // second 6 and the third 7. Each load counts as an attempt, whether it follows a win or a
        // loss.
        thisAttempt.seed += (*attempts)++;
        const LevelSceneObjects objects = BuildLevelScene(scene, thisAttempt);
        // An empty callback is allowed and is the default; calling it untested would throw.
        if (built) built(objects);
      });
}

}  // namespace Content
