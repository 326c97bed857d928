/*
 * Builds the templates of the lifter, the barbell and the spectator in code and adds them to the
 * asset database, together with the clips, controllers, meshes and materials they use. The lifter
 * grows out of one bone table: its hierarchy, curve paths, avatar, skin meshes and ragdoll are
 * derived from it and share its bone indexes. Key poses become clips, clips become controller
 * states, and events in the clips mark the moments when the game has to act. Order matters inside
 * the templates: bones are placed in the rest pose first, and skins are bound to them before
 * anything moves.
 */
#include "content/characters.h"

#include "content/level_visuals.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TheGame/animation_events_receiver.h"
#include "TheGame/apply_constraint.h"
#include "TheGame/bone_setter.h"
#include "TheGame/character.h"
#include "TheGame/crowd_man.h"
#include "TheGame/ik_control.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/constraints.h"
#include "engine/animation/skinned_mesh_renderer.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_template.h"
#include "engine/core/transform.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"

namespace Content {
namespace {

using Engine::AnimatedProperty;
using Engine::Color;
using Engine::Vector2;
using Param = Engine::AnimatorControllerParameterType;
using Mode = Engine::AnimatorConditionMode;

// ---------------------------------------------------------------- the lifter's skeleton

/// A bone of the rest pose, seen from the front, in metres: placement under its parent and,
/// for the ragdoll, the limb it carries (pointing down from the bone unless `up`).
struct BoneSpec {
  // Used both as the scene object's name and as a step in curve and avatar paths, so a rename here
  // reaches all of them.
  const char* name;
  // A parent must stand earlier in the table than its children, because BuildLifterTemplate
  // creates the bones in one pass and looks up the parent's object as it goes.
  int parent;  // index into kBones, -1 for the lifter's own object
  Vector2 local;
  float limbLength = 0;  // 0: no ragdoll body
  float limbWidth = 0;
  bool up = false;
  // Hinge limits in degrees against the nearest ancestor with a body. The two sides mirror each
  // other: -170 to 60 for the left upper arm is -60 to 170 for the right. Hips has no such
  // ancestor, so its limits stay unused.
  float limitMin = 0;
  float limitMax = 0;
};

// The order is that of the rows in kBones, and the values also serve as bone indexes in the skin
// meshes. A new bone needs its entry and its row at the same position.
enum Bone : int {
  kHips,
  kSpine,
  kChest,
  kNeck,
  kHead,
  kUpperArmL,
  kLowerArmL,
  kHandL,
  kUpperArmR,
  kLowerArmR,
  kHandR,
  kUpperLegL,
  kLowerLegL,
  kFootL,
  kUpperLegR,
  kLowerLegR,
  kFootR,
  kBoneCount,
};

// Each length is used twice in the table, as the offset of the next joint and as the length of the
// limb's capsule, so the capsule ends where the next joint begins.
constexpr float kUpperArm = 0.34f, kForearm = 0.32f, kThigh = 0.45f, kShin = 0.45f;

// Rows that stop after the offset leave the limb length at 0 and so get no body: Spine, Neck, the
// hands and the feet. The other 11 bones form the ragdoll.
const std::array<BoneSpec, kBoneCount> kBones{{
    {"Hips", -1, {0, 1.0f}, 0.22f, 0.34f, true},
    {"Spine", kHips, {0, 0.18f}},
    {"Chest", kSpine, {0, 0.22f}, 0.30f, 0.40f, true, -30, 30},
    {"Neck", kChest, {0, 0.22f}},
    {"Head", kNeck, {0, 0.08f}, 0.26f, 0.24f, true, -40, 40},
    {"UpperArm.L", kChest, {-0.24f, 0.16f}, kUpperArm, 0.11f, false, -170, 60},
    {"LowerArm.L", kUpperArmL, {0, -kUpperArm}, kForearm, 0.09f, false, -10, 150},
    {"Hand.L", kLowerArmL, {0, -kForearm}},
    {"UpperArm.R", kChest, {0.24f, 0.16f}, kUpperArm, 0.11f, false, -60, 170},
    {"LowerArm.R", kUpperArmR, {0, -kUpperArm}, kForearm, 0.09f, false, -150, 10},
    {"Hand.R", kLowerArmR, {0, -kForearm}},
    {"UpperLeg.L", kHips, {-0.12f, -0.04f}, kThigh, 0.15f, false, -90, 30},
    {"LowerLeg.L", kUpperLegL, {0, -kThigh}, kShin, 0.12f, false, -10, 140},
    {"Foot.L", kLowerLegL, {0, -kShin}},
    {"UpperLeg.R", kHips, {0.12f, -0.04f}, kThigh, 0.15f, false, -30, 90},
    {"LowerLeg.R", kUpperLegR, {0, -kThigh}, kShin, 0.12f, false, -140, 10},
    {"Foot.R", kLowerLegR, {0, -kShin}},
}};

// Climbs from the bone to the top and puts each parent's name in front. The lifter's own object is
// left out, as paths start below it: kHandL gives "Hips/Spine/Chest/UpperArm.L/LowerArm.L/Hand.L".
std::string PathOf(int bone) {
  std::string path = kBones[bone].name;
  for (int p = kBones[bone].parent; p >= 0; p = kBones[p].parent)
    path = std::string(kBones[p].name) + "/" + path;
  return path;
}

/// Position of a bone in the lifter's space in the rest pose.
Vector2 RestPosition(int bone) {
  // Adding plain offsets is enough because no bone is rotated or scaled in the rest pose. The
  // head, for example, ends at a height of 1.0 + 0.18 + 0.22 + 0.22 + 0.08 = 1.70.
  Vector2 at = kBones[bone].local;
  for (int p = kBones[bone].parent; p >= 0; p = kBones[p].parent) at = at + kBones[p].local;
  return at;
}

// ---------------------------------------------------------------- the lifter's clips

/// One side's limbs, angles in degrees with raising outwards positive on both sides.
struct Side {
  // Poses fill these by position, so the order of the fields matters. Each angle is relative to
  // the parent bone: a squat of 68, -136, 68 leans the thigh out by 68, the shin back in by 68,
  // and leaves the foot level at 0.
  float thigh = 0, shin = 0, foot = 0, upperArm = 0, forearm = 0;
};

/// A whole-body key pose. `barY` is the height of the bar bone that the barbell follows.
struct Pose {
  // Has to sink by as much as the bent legs shorten, or the feet leave the floor. In kSquat the
  // hip joint is at 0.435 - 0.04 = 0.395 and the 0.9 of leg at 68 degrees spans 0.337, which puts
  // the ankle at 0.058 against 0.06 at rest.
  float hipsY = 1.0f;
  float barY = kBarRestHeight;
  float chest = 0;
  float head = 0;
  Side left;
  Side right;
};

// Both sides get the same angles, since MakeClip does the mirroring. The head is left at 0, and
// poses that tilt it set it afterwards.
Pose Symmetric(float hipsY, float barY, Side both, float chest = 0) {
  return {hipsY, barY, chest, 0, both, both};
}

struct KeyPose {
  float time;
  Pose pose;
};

/// A clip keying every channel of the rig, so that no pose of another state lingers.
Engine::AnimationClip* MakeClip(const std::string& name, float length, bool loop,
                                const std::vector<KeyPose>& keys, bool keyBar = true) {
  auto* clip = Engine::AssetDatabase::Create<Engine::AnimationClip>("Lifter " + name);
  clip->Length = length;
  // The looping clips below pass the same pose at time 0 and at `length`, so that the wrap shows
  // no jump. Keep that when changing their keys.
  clip->Loop = loop;
  // Turns one number of each key pose into one curve: `read` picks the number out of the pose, and
  // the key's time is shared by all channels of the clip.
  const auto channel = [&](int bone, AnimatedProperty property, auto read) {
    std::vector<Engine::Keyframe> frames;
    for (const KeyPose& k : keys) frames.emplace_back(k.time, read(k.pose));
    clip->SetCurve(PathOf(bone), property,
                   Engine::AnimationCurve(std::move(frames), Engine::CurveInterpolation::Linear));
  };
  channel(kHips, AnimatedProperty::LocalPositionY, [](const Pose& p) { return p.hipsY; });
  channel(kChest, AnimatedProperty::LocalRotationZ, [](const Pose& p) { return p.chest; });
  channel(kHead, AnimatedProperty::LocalRotationZ, [](const Pose& p) { return p.head; });
  // The left side mirrors: outwards is clockwise there.
  for (const auto& [sign, side, thigh, shin, foot, upper, fore] :
       {std::tuple{-1.0f, &Pose::left, kUpperLegL, kLowerLegL, kFootL, kUpperArmL, kLowerArmL},
        std::tuple{1.0f, &Pose::right, kUpperLegR, kLowerLegR, kFootR, kUpperArmR, kLowerArmR}}) {
    // Builds the reader for one limb from two member pointers, first the side and then the limb.
    // The values are copied into the returned lambda, so it does not depend on the loop's
    // variables. A thigh of 68 is written as -68 on the left and 68 on the right.
    const auto angle = [&, side = side, sign = sign](float Side::*limb) {
      return [side, sign, limb](const Pose& p) { return sign * ((p.*side).*limb); };
    };
    channel(thigh, AnimatedProperty::LocalRotationZ, angle(&Side::thigh));
    channel(shin, AnimatedProperty::LocalRotationZ, angle(&Side::shin));
    channel(foot, AnimatedProperty::LocalRotationZ, angle(&Side::foot));
    channel(upper, AnimatedProperty::LocalRotationZ, angle(&Side::upperArm));
    channel(fore, AnimatedProperty::LocalRotationZ, angle(&Side::forearm));
  }
  if (!keyBar) return clip;
  std::vector<Engine::Keyframe> bar;
  for (const KeyPose& k : keys) bar.emplace_back(k.time, k.pose.barY);
  // "Bar" is not in kBones. It hangs directly under the lifter's object, and the path must match
  // the name given in BuildLifterTemplate.
  clip->SetCurve("Bar", AnimatedProperty::LocalPositionY,
                 Engine::AnimationCurve(std::move(bar), Engine::CurveInterpolation::Linear));
  return clip;
}

// Key poses of the lift, seen from the front: a deep squat with the knees out, the clean to
// the chest, and the press overhead.
const Pose kStand = Symmetric(1.0f, kBarRestHeight, {0, 0, 0, 6, -4});
// In the squat the arms hang straight from the shoulders to the grips, as long as they reach.
const Pose kSquat = Symmetric(0.435f, kBarRestHeight, {68, -136, 68, 20, 0}, 0);
// This pose joins several clips: Pull ends in it, Press Low holds it and Defeat starts from it. A
// change here moves all three together and keeps the joins smooth.
const Pose kClean = Symmetric(0.92f, 1.42f, {12, -24, 12, 30, 60});
const Pose kPressHigh = Symmetric(1.0f, 2.06f, {0, 0, 0, 150, 10});

// Carries the clips from MakeLifterClips to MakeLifterController. The pointers come from the asset
// database, and nothing here deletes them.
struct LifterClips {
  Engine::AnimationClip* idle;
  Engine::AnimationClip* walk;
  Engine::AnimationClip* setup;
  Engine::AnimationClip* hold;
  Engine::AnimationClip* pull;
  Engine::AnimationClip* pressLow;
  Engine::AnimationClip* pressHigh;
  Engine::AnimationClip* victory;
  std::array<Engine::AnimationClip*, kVictoryVariants> poses;
  Engine::AnimationClip* defeat;
};

LifterClips MakeLifterClips() {
  LifterClips c{};
  Pose breathe = kStand;
  breathe.chest = 1.5f;
  breathe.left.upperArm = breathe.right.upperArm = 9;
  c.idle = MakeClip("Idle", 2.0f, true, {{0, kStand}, {1.0f, breathe}, {2.0f, kStand}});

  // A standing key lies between the two steps, so one leg is back down before the other lifts.
  Pose stepL = kStand, stepR = kStand;
  stepL.hipsY = stepR.hipsY = 0.97f;
  stepL.left = {-28, 40, -12, 4, -10};
  stepR.right = {-28, 40, -12, 4, -10};
  c.walk = MakeClip("Walk", 0.8f, true,
                    {{0, kStand}, {0.2f, stepL}, {0.4f, kStand}, {0.6f, stepR}, {0.8f, kStand}});

  // Has the squat's limb angles with the hips still at 0.7, so from 0.5 to 0.9 seconds the hips
  // are the one thing that moves.
  Pose reach = kSquat;
  reach.hipsY = 0.7f;
  c.setup = MakeClip("Lift Setup", 1.2f, false,
                     {{0, kStand}, {0.5f, reach}, {0.9f, kSquat}, {1.2f, kSquat}});
  // Event names are plain strings, so a misspelt one still compiles. Both events lie before 1.2,
  // where the controller leaves this state at exit time 1; an event must not be moved past the
  // clip's end.
  c.setup->AddEvent({0.85f, "AlignBarbell"});
  c.setup->AddEvent({1.15f, "ShowRoller"});

  Pose strain = kSquat;
  strain.hipsY = 0.44f;
  strain.head = 3;
  c.hold = MakeClip("Lift Hold", 0.6f, true, {{0, kSquat}, {0.3f, strain}, {0.6f, kSquat}});

  Pose lap = kSquat;
  lap.hipsY = 0.62f;
  lap.barY = 0.75f;
  lap.left.thigh = lap.right.thigh = 40;
  lap.left.shin = lap.right.shin = -80;
  lap.left.foot = lap.right.foot = 40;
  // Starts in the pose that Lift Setup and Lift Hold begin or end in, and finishes in the one that
  // Press Low holds, so the states on either side meet it without a jump.
  c.pull = MakeClip("Pull", 1.0f, false, {{0, kSquat}, {0.45f, lap}, {1.0f, kClean}});
  c.pull->AddEvent({0.02f, "ProcessRoller"});
  c.pull->AddEvent({0.95f, "ShowTapper"});

  c.pressLow = MakeClip("Press Low", 1.0f, true, {{0, kClean}, {1.0f, kClean}});
  c.pressHigh = MakeClip("Press High", 1.0f, true, {{0, kPressHigh}, {1.0f, kPressHigh}});

  Pose cheer = kPressHigh;
  cheer.left.upperArm = cheer.right.upperArm = 135;
  cheer.left.forearm = cheer.right.forearm = 20;
  c.victory = MakeClip("Victory", 1.4f, false, {{0, kPressHigh}, {0.5f, cheer}, {1.4f, cheer}});
  c.victory->AddEvent({0.25f, "ReleaseBarbell"});
  // Must come before the clip ends at 1.4, because the transitions to the victory poses compare
  // VictoryVariant from that point on.
  c.victory->AddEvent({0.6f, "NewVictoryVariant"});
  c.victory->AddEvent({0.7f, "LaunchConfetti"});

  // Arms up and waving; a jump; a double biceps.
  Pose waveA = cheer, waveB = cheer;
  waveA.left.forearm = waveA.right.forearm = -25;
  waveB.left.forearm = waveB.right.forearm = 35;
  // The three poses fill indexes 0 to 2, so kVictoryVariants has to change together with them: a
  // slot left unfilled would stay null.
  c.poses[0] = MakeClip("Victory Wave", 0.8f, true, {{0, waveA}, {0.4f, waveB}, {0.8f, waveA}});
  Pose crouch = cheer, air = cheer;
  crouch.hipsY = 0.85f;
  crouch.left = crouch.right = {25, -50, 25, 135, 20};
  air.hipsY = 1.3f;
  c.poses[1] = MakeClip("Victory Jump", 0.9f, true,
                        {{0, cheer}, {0.3f, crouch}, {0.55f, air}, {0.9f, cheer}});
  // The bar bone goes back to its rest height in this pose. The ReleaseBarbell event lies earlier,
  // at 0.25 seconds into Victory.
  Pose flex = Symmetric(1.0f, kBarRestHeight, {8, 0, -8, 90, -110}, 0);
  Pose flexHard = flex;
  flexHard.left.forearm = flexHard.right.forearm = -130;
  flexHard.chest = 2;
  c.poses[2] = MakeClip("Victory Flex", 1.0f, true, {{0, flex}, {0.5f, flexHard}, {1.0f, flex}});

  Pose buckle = kClean;
  buckle.hipsY = 0.8f;
  buckle.head = -15;
  // The bar stays where the failed lift left it: a jump of the bar bone would fling the barbell
  // as it is released.
  c.defeat = MakeClip("Defeat", 0.5f, false, {{0, kClean}, {0.5f, buckle}}, false);
  c.defeat->AddEvent({0.05f, "ReleaseBarbell"});
  return c;
}

Engine::AnimatorController* MakeLifterController(const LifterClips& clips) {
  auto* controller = Engine::AssetDatabase::Create<Engine::AnimatorController>(kLifterController);
  controller->AddParameter(LifterParameters::Walk, Param::Bool);
  controller->AddParameter(LifterParameters::Lift, Param::Trigger);
  controller->AddParameter(LifterParameters::Pull, Param::Trigger);
  controller->AddParameter(LifterParameters::LiftPower, Param::Float);
  controller->AddParameter(LifterParameters::Victory, Param::Trigger);
  controller->AddParameter(LifterParameters::VictoryVariant, Param::Int);
  controller->AddParameter(LifterParameters::Defeat, Param::Trigger);
  // States are linked by name from here on, so the strings in the transitions must repeat those
  // given to AddState exactly.
  auto& base = controller->AddLayer("Base Layer").stateMachine;
  base.AddState("Idle", clips.idle);
  base.AddState("Walk", clips.walk);
  base.AddState("Lift Setup", clips.setup);
  base.AddState("Lift Hold", clips.hold);
  base.AddState("Pull", clips.pull);
  auto& press = base.AddState("Press");
  // Press has no clip of its own. LiftPower mixes the two held poses instead: 0 gives Press Low
  // with the bar at 1.42, and 1 gives Press High with the bar at 2.06.
  press.blendTree.blendParameter = LifterParameters::LiftPower;
  press.blendTree.AddChild(clips.pressLow, 0).AddChild(clips.pressHigh, 1);
  base.AddState("Victory", clips.victory);
  for (int i = 0; i < kVictoryVariants; ++i)
    base.AddState("Victory Pose " + std::to_string(i), clips.poses[i]);
  base.AddState("Defeat", clips.defeat);

  base.AddTransition("Idle", "Walk")
      .AddCondition(Mode::If, LifterParameters::Walk)
      .WithDuration(0.15f);
  base.AddTransition("Walk", "Idle")
      .AddCondition(Mode::IfNot, LifterParameters::Walk)
      .WithDuration(0.2f);
  for (const char* from : {"Idle", "Walk"})
    base.AddTransition(from, "Lift Setup")
        .AddCondition(Mode::If, LifterParameters::Lift)
        .WithDuration(0.2f);
  // With no condition, this is taken as soon as the setup clip has played through. It needs no
  // blend, because the setup ends and the hold starts in kSquat.
  base.AddTransition("Lift Setup", "Lift Hold").WithExitTime(1).WithDuration(0);
  // Has no exit time, so the pull answers the trigger at any point of the hold. The short blend
  // suffices because the strained pose is close to the squat, with the hips at 0.44 against 0.435.
  base.AddTransition("Lift Hold", "Pull")
      .AddCondition(Mode::If, LifterParameters::Pull)
      .WithDuration(0.05f);
  // Tapping before the timing bar was shown still waits for the squat.
  base.AddTransition("Lift Setup", "Pull")
      .AddCondition(Mode::If, LifterParameters::Pull)
      .WithExitTime(1)
      .WithDuration(0.05f);
  // The press starts where the tapping bar starts, above the clean: the bar eases up to it
  // rather than jumping, so the hands holding it by IK keep up.
  base.AddTransition("Pull", "Press").WithExitTime(1).WithDuration(0.15f);
  // A hard cut, which is seamless when LiftPower has reached 1: Victory's first key is the same
  // kPressHigh pose that the blend then shows.
  base.AddTransition("Press", "Victory")
      .AddCondition(Mode::If, LifterParameters::Victory)
      .WithDuration(0);
  // The conditions exclude one another, so at most one pose is chosen once Victory has played
  // through. A value outside 0 to kVictoryVariants - 1 matches none and leaves the lifter in
  // Victory.
  for (int i = 0; i < kVictoryVariants; ++i)
    base.AddTransition("Victory", "Victory Pose " + std::to_string(i))
        .AddCondition(Mode::Equals, LifterParameters::VictoryVariant, static_cast<float>(i))
        .WithExitTime(1)
        .WithDuration(0.2f);
  base.AddAnyStateTransition("Defeat")
      .AddCondition(Mode::If, LifterParameters::Defeat)
      .WithDuration(0.1f);
  // Applies to the transition added just above, so nothing may be added in between. Without it, a
  // trigger set again during Defeat would restart the clip and repeat its ReleaseBarbell event.
  base.anyStateTransitions.back().canTransitionToSelf = false;
  return controller;
}

Engine::Avatar* MakeLifterAvatar() {
  auto* avatar = Engine::AssetDatabase::Create<Engine::Avatar>(kLifterAvatar);
  // Each chain lists the upper joint, the middle joint and the end, in that order. Taking the
  // paths from PathOf keeps them in step with the hierarchy.
  avatar->LeftHand = {PathOf(kUpperArmL), PathOf(kLowerArmL), PathOf(kHandL)};
  avatar->RightHand = {PathOf(kUpperArmR), PathOf(kLowerArmR), PathOf(kHandR)};
  avatar->LeftFoot = {PathOf(kUpperLegL), PathOf(kLowerLegL), PathOf(kFootL)};
  avatar->RightFoot = {PathOf(kUpperLegR), PathOf(kLowerLegR), PathOf(kFootR)};
  return avatar;
}

// ---------------------------------------------------------------- skins

/// Appends a filled circle fully on `bone`.
void AddDisc(Engine::Mesh& mesh, Vector2 center, float radius, int bone, Color color,
             Vector2 squash = {1, 1}, int segments = 16) {
  // The mesh may already hold other parts, so the triangles below count from this index rather
  // than from 0.
  const auto first = static_cast<int32_t>(mesh.Vertices.size());
  mesh.Vertices.push_back({center.x, center.y, 0});
  for (int i = 0; i < segments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    mesh.Vertices.push_back({center.x + radius * squash.x * std::cos(a),
                             center.y + radius * squash.y * std::sin(a), 0});
  }
  // Runs one step further than the ring, to cover the centre too: 16 segments make 17 vertices.
  // Colours and bone weights must stay as long as the vertex list, since they are matched by
  // index.
  for (int i = 0; i <= segments; ++i) {
    mesh.Colors.push_back(color);
    mesh.BoneWeights.push_back(Engine::BoneWeight::Single(bone));
  }
  for (int i = 0; i < segments; ++i) {
    mesh.Triangles.push_back(first);
    mesh.Triangles.push_back(first + 1 + i);
    // The remainder closes the circle: with 16 segments the last triangle joins ring vertex 15 to
    // ring vertex 0.
    mesh.Triangles.push_back(first + 1 + (i + 1) % segments);
  }
}

struct SkinStyle {
  TheGame::CharacterKeys key;
  const char* name;
  Color skin;
  Color shirt;
  Color shorts;
  Color hair;
  // Scales widths and never lengths, so all the skins fit the same skeleton and play the same
  // clips.
  float limb;   // limb thickness factor
  float torso;  // torso width in metres
  float belly;  // belly radius, 0 for none
  bool longHair;
};

const std::array<SkinStyle, 5> kSkins{{
    {TheGame::CharacterKeys::Thinman,
     "Thinman",
     {0.96f, 0.80f, 0.66f},
     {0.30f, 0.62f, 0.92f},
     {0.16f, 0.18f, 0.30f},
     {0.42f, 0.28f, 0.16f},
     0.8f,
     0.34f,
     0,
     false},
    {TheGame::CharacterKeys::Woman,
     "Woman",
     {0.98f, 0.84f, 0.72f},
     {0.92f, 0.36f, 0.52f},
     {0.22f, 0.20f, 0.36f},
     {0.86f, 0.62f, 0.22f},
     0.85f,
     0.32f,
     0,
     true},
    {TheGame::CharacterKeys::Blackman,
     "Blackman",
     {0.42f, 0.27f, 0.18f},
     {0.96f, 0.76f, 0.20f},
     {0.12f, 0.38f, 0.26f},
     {0.08f, 0.06f, 0.06f},
     1.0f,
     0.40f,
     0,
     false},
    {TheGame::CharacterKeys::PotBelly,
     "PotBelly",
     {0.94f, 0.74f, 0.58f},
     {0.90f, 0.90f, 0.86f},
     {0.62f, 0.20f, 0.18f},
     {0.30f, 0.22f, 0.18f},
     1.05f,
     0.42f,
     0.24f,
     false},
    {TheGame::CharacterKeys::Strongman,
     "Strongman",
     {0.86f, 0.62f, 0.46f},
     {0.80f, 0.16f, 0.16f},
     {0.10f, 0.10f, 0.12f},
     {0.18f, 0.12f, 0.08f},
     1.45f,
     0.52f,
     0,
     false},
}};

Engine::Mesh* MakeSkinMesh(const SkinStyle& s) {
  auto* mesh = Engine::AssetDatabase::Create<Engine::Mesh>(std::string("Lifter Skin ") + s.name);
  const Color shoes{0.15f, 0.15f, 0.18f};
  // Draws a strip between two joints in rest-pose coordinates and names a bone for each end, so
  // that the skin can follow both across the joint.
  const auto limb = [&](int from, int to, int fromBone, int toBone, float width, Color color) {
    mesh->AddStrip(RestPosition(from), RestPosition(to), width * s.limb, 4, fromBone, toBone,
                   color);
  };
  // Back to front: legs, torso, arms, head.
  for (const auto& [upper, lower, foot] :
       {std::tuple{kUpperLegL, kLowerLegL, kFootL}, std::tuple{kUpperLegR, kLowerLegR, kFootR}}) {
    limb(upper, lower, upper, lower, 0.15f, s.skin);
    limb(lower, foot, lower, foot, 0.12f, s.skin);
    const Vector2 ankle = RestPosition(foot);
    // Moves the shoe 0.04 outwards on either side: the left ankle at x = -0.12 puts it at -0.16,
    // the right one at 0.16.
    mesh->AddQuad({ankle.x + (ankle.x < 0 ? -0.04f : 0.04f), ankle.y - 0.02f}, {0.18f, 0.08f}, foot,
                  shoes);
    const Vector2 hip = RestPosition(upper);
    // Covers the top 0.2 of the 0.45 thigh. It is added after the leg and is wider, 0.17 against
    // 0.15 before scaling, so no skin shows beside the shorts.
    mesh->AddStrip(hip, {hip.x, hip.y - 0.2f}, 0.17f * s.limb, 2, upper, upper, s.shorts);
  }
  mesh->AddQuad({0, RestPosition(kHips).y - 0.04f}, {s.torso * 0.9f, 0.16f}, kHips, s.shorts);
  mesh->AddStrip(RestPosition(kHips), RestPosition(kNeck), s.torso, 3, kHips, kChest, s.shirt);
  if (s.belly > 0)
    AddDisc(*mesh, {0, RestPosition(kSpine).y + 0.04f}, s.belly, kSpine, s.shirt, {1.0f, 0.85f});
  for (const auto& [upper, lower, hand] :
       {std::tuple{kUpperArmL, kLowerArmL, kHandL}, std::tuple{kUpperArmR, kLowerArmR, kHandR}}) {
    limb(upper, lower, upper, lower, 0.11f, s.skin);
    limb(lower, hand, lower, hand, 0.09f, s.skin);
    AddDisc(*mesh, RestPosition(hand), 0.055f * s.limb, hand, s.skin);
    AddDisc(*mesh, RestPosition(upper), 0.075f * s.limb, upper, s.shirt);
  }
  mesh->AddStrip(RestPosition(kNeck), RestPosition(kHead), 0.09f, 1, kNeck, kHead, s.skin);
  // Lies halfway up the head's 0.26 capsule, at 1.70 + 0.13 = 1.83, so the drawn head and its
  // ragdoll shape agree.
  const Vector2 face = RestPosition(kHead) + Vector2{0, 0.13f};
  // Long hair goes in before the face and so lies behind it. The cap of hair, the eyes and the
  // mouth follow the face to lie on top.
  if (s.longHair) mesh->AddQuad({face.x, face.y - 0.06f}, {0.30f, 0.30f}, kHead, s.hair);
  AddDisc(*mesh, face, 0.13f, kHead, s.skin, {0.92f, 1.0f});
  AddDisc(*mesh, {face.x, face.y + 0.07f}, 0.11f, kHead, s.hair, {1.1f, 0.55f});
  for (float x : {-0.045f, 0.045f})
    mesh->AddQuad({face.x + x, face.y + 0.005f}, {0.03f, 0.035f}, kHead, {0.1f, 0.1f, 0.12f});
  mesh->AddQuad({face.x, face.y - 0.06f}, {0.07f, 0.015f}, kHead, {0.55f, 0.2f, 0.2f});
  return mesh;
}

// ---------------------------------------------------------------- templates

void AddRagdoll(std::array<Engine::SceneObject*, kBoneCount>& bones) {
  // Stays null for bones without a limb. The second loop relies on that to skip them and to find
  // the body a joint should hang from.
  std::array<Engine::Rigidbody2D*, kBoneCount> bodies{};
  for (int i = 0; i < kBoneCount; ++i) {
    const BoneSpec& b = kBones[i];
    if (b.limbLength <= 0) continue;
    Engine::SceneObject* bone = bones[i];
    bone->SetLayer(Layers::Ragdoll);
    // Kinematic bodies follow the animated bones instead of falling. The mass is 20 per metre of
    // limb, so a thigh of 0.45 weighs 9.
    bodies[i] = bone->AddComponent<Engine::Rigidbody2D>(
        Engine::Rigidbody2DSettings{.bodyType = Engine::RigidbodyType2D::Kinematic,
                                    .mass = b.limbLength * 20,
                                    .angularDrag = 2});
    // The collider is centred halfway along the limb: 0.225 below the joint for a thigh, 0.15
    // above it for the chest.
    const float along = (b.up ? 0.5f : -0.5f) * b.limbLength;
    bone->AddComponent<Engine::CapsuleCollider2D>(Engine::CapsuleCollider2DSettings{
        .size = {b.limbWidth, b.limbLength}, .offset = {0, along}});
  }
  for (int i = 0; i < kBoneCount; ++i) {
    if (bodies[i] == nullptr) continue;
    // Climbs past bones without a body. The head's parent is Neck, which has none, so its joint
    // connects to the chest. Hips runs out of parents and gets no joint, which makes it the free
    // root of the ragdoll.
    int parent = kBones[i].parent;
    while (parent >= 0 && bodies[parent] == nullptr) parent = kBones[parent].parent;
    if (parent < 0) continue;
    bones[i]->AddComponent<Engine::HingeJoint2D>(
        Engine::HingeJoint2DSettings{.connectedBody = bodies[parent],
                                     .useLimits = true,
                                     .limits = {kBones[i].limitMin, kBones[i].limitMax}});
  }
}

void BuildLifterTemplate(Engine::AnimatorController* controller, Engine::Avatar* avatar) {
  auto lifter = std::make_unique<Engine::ObjectTemplate>(kLifterTemplate);
  Engine::SceneObject* root = lifter->Root();
  auto* animator = root->AddComponent<Engine::Animator>();
  animator->SetController(controller);
  animator->SetAvatar(avatar);
  std::array<Engine::SceneObject*, kBoneCount> bones{};
  for (int i = 0; i < kBoneCount; ++i) {
    Engine::Transform* parent =
        kBones[i].parent < 0 ? root->GetTransform() : bones[kBones[i].parent]->GetTransform();
    bones[i] = Engine::SceneObject::Create(kBones[i].name, parent);
    bones[i]->GetTransform()->SetLocalPosition({kBones[i].local.x, kBones[i].local.y, 0});
  }
  // Sits beside the skeleton rather than in it, so the clips can move the bar independently of the
  // hips and arms.
  Engine::SceneObject::Create("Bar", root->GetTransform())
      ->GetTransform()
      ->SetLocalPosition({0, kBarRestHeight, 0});
  // Has to come before the character's rigidbodies are collected below, because it is what adds
  // them to the bones.
  AddRagdoll(bones);

  auto* character = root->AddComponent<TheGame::Character>();
  character->CachedAnimator = animator;
  for (const auto& bone : bones)
    if (auto* body = bone->GetComponent<Engine::Rigidbody2D>())
      character->RagdollRigidbodies.emplace_back(body);
  std::vector<std::string> boneNames;
  std::vector<Engine::Ref<Engine::Transform>> boneRefs;
  // Names and transforms are listed in the order of kBones. The weights in the skin meshes are
  // Bone values that index this list, so a different order would attach the skin to the wrong
  // bones.
  for (int i = 0; i < kBoneCount; ++i) {
    boneNames.emplace_back(kBones[i].name);
    boneRefs.emplace_back(bones[i]->GetTransform());
  }
  for (const SkinStyle& style : kSkins) {
    Engine::SceneObject* skin =
        Engine::SceneObject::Create(std::string("Skin ") + style.name, root->GetTransform());
    auto* renderer = skin->AddComponent<Engine::SkinnedMeshRenderer>();
    renderer->SetSharedMesh(MakeSkinMesh(style));
    renderer->SetSortingLayerName(SortingLayers::Characters);
    renderer->SetBones(boneRefs);
    // Must follow SetBones and happen while the bones are still in the rest pose, as MakeSkinMesh
    // drew the vertices around exactly those positions.
    renderer->BindToCurrentPose();
    auto* setter = skin->AddComponent<TheGame::BoneSetter>();
    setter->SetSkeletonRoot(root->GetTransform());
    setter->SetBoneNames(boneNames);
    character->Skins.push_back({style.key, skin});
  }
  root->AddComponent<TheGame::AnimationEventsReceiver>();
  auto* ik = root->AddComponent<TheGame::IKControl>();
  ik->CachedAnimator = animator;
  ik->EnableDuration = 0.6f;  // the grip closes while the squat settles
  // Hands the template over to the database; `lifter` is empty afterwards, so any further setup
  // belongs above this line.
  Engine::AssetDatabase::Add(std::move(lifter));
}

void BuildBarbellTemplate() {
  auto barbell = std::make_unique<Engine::ObjectTemplate>(kBarbellTemplate);
  Engine::SceneObject* root = barbell->Root();
  root->SetLayer(Layers::Props);
  auto* body = root->AddComponent<Engine::Rigidbody2D>(Engine::Rigidbody2DSettings{
      .bodyType = Engine::RigidbodyType2D::Kinematic, .mass = 20, .angularDrag = 1});
  root->AddComponent<Engine::BoxCollider2D>(Engine::BoxCollider2DSettings{.size = {2.0f, 0.06f}});
  auto* constraint = root->AddComponent<Engine::ParentConstraint>();
  constraint->SetWeight(0);  // attached by raising the weight; see ApplyConstraintBasic
  constraint->SetActive(true);
  auto* apply = root->AddComponent<TheGame::ApplyParentConstraint>();
  apply->SetTargetConstraint(constraint);
  apply->EnableDuration = 0.15f;
  apply->OptionalRigidbody = body;
  // The grips sit where the hands of kSquat reach: the shoulder is 0.24 from the middle and a
  // straight arm of 0.66 at 20 degrees adds 0.226, about 0.47 in all. Changing the arms or the
  // squat means changing these too.
  for (const auto& [name, x] : {std::pair{"Grip.L", -0.47f}, std::pair{"Grip.R", 0.47f},
                                std::pair{"Plates.L", -0.8f}, std::pair{"Plates.R", 0.8f}})
    Engine::SceneObject::Create(name, root->GetTransform())
        ->GetTransform()
        ->SetLocalPosition({x, 0, 0});
  // Both ends stack their plates outwards from the collar: the left end is the right one mirrored.
  root->GetTransform()->Find("Plates.L")->SetLocalScale({-1, 1, 1});
  // The plates also land on the stage: a box at each end as wide as the largest plate.
  for (float x : {-0.8f, 0.8f})
    root->AddComponent<Engine::BoxCollider2D>(
        Engine::BoxCollider2DSettings{.size = {0.2f, 2 * kBarRestHeight}, .offset = {x, 0}});
  Engine::AssetDatabase::Add(std::move(barbell));
}

// ---------------------------------------------------------------- spectators

constexpr int kIdleVariants = 3;
// Both counts set the size of the clip array, the number of states and transitions, and the range
// given to CrowdMan. Raising one needs another clip in its array, as a missing entry would be
// null.
constexpr int kUpsetVariants = 3;

// Builds a full set of six curves from the few that a variant moves. A channel without an entry in
// `curves` gets two keys that hold its rest value. An entry whose path and property are not among
// the channels is dropped silently.
Engine::AnimationClip* SpectatorClip(
    const std::string& name, float length,
    std::vector<std::tuple<const char*, AnimatedProperty, std::vector<Engine::Keyframe>>> curves,
    const char* loopEvent) {
  auto* clip = Engine::AssetDatabase::Create<Engine::AnimationClip>("Spectator " + name);
  clip->Length = length;
  clip->Loop = false;  // each play ends in an event that picks the next variant
  // Every clip keys every channel, starting and ending at rest, so variants join seamlessly.
  const std::vector<std::pair<const char*, AnimatedProperty>> channels{
      {"Body", AnimatedProperty::LocalPositionY},
      {"Body", AnimatedProperty::LocalRotationZ},
      {"Body/Head", AnimatedProperty::LocalRotationZ},
      {"Body/Head", AnimatedProperty::LocalPositionY},
      {"Body/Arm.L", AnimatedProperty::LocalRotationZ},
      {"Body/Arm.R", AnimatedProperty::LocalRotationZ}};
  // Runs parallel to `channels` and repeats the positions and arm angles that
  // BuildSpectatorTemplate sets. The two places have to change together, or the spectators shift
  // as soon as a clip plays.
  const std::vector<float> rest{0.55f, 0, 0, 0.45f, -10, 10};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    std::vector<Engine::Keyframe> keys{{0, rest[i]}, {length, rest[i]}};
    // Comparing through std::string matters, since two char pointers would compare by address. If
    // a channel is given twice, the later entry wins.
    for (auto& [path, property, frames] : curves)
      if (channels[i].first == std::string(path) && channels[i].second == property) keys = frames;
    clip->SetCurve(channels[i].first, channels[i].second,
                   Engine::AnimationCurve(std::move(keys), Engine::CurveInterpolation::Linear));
  }
  // Fires just before the end, when the pose is almost at rest: at 1.96 seconds of the 2-second
  // sway, the body is about 0.3 degrees from upright.
  clip->AddEvent({length * 0.98f, loopEvent});
  return clip;
}

// Idle and upset variants each form a chain: a clip ends with an event, and the next state is
// entered when the trigger of that name is set and the variant number matches. The upset states
// have no transition back to the idle ones, so the change is final for this controller.
Engine::AnimatorController* MakeSpectatorController() {
  using K = Engine::Keyframe;
  const auto L = AnimatedProperty::LocalRotationZ;
  const auto Y = AnimatedProperty::LocalPositionY;
  std::array<Engine::AnimationClip*, kIdleVariants> idles{
      SpectatorClip("Idle Sway", 2.0f, {{"Body", L, {K(0, 0), K(0.5f, 4), K(1.5f, -4), K(2, 0)}}},
                    "NewIdle"),
      SpectatorClip("Idle Bob", 1.2f,
                    {{"Body",
                      Y,
                      {K(0, 0.55f), K(0.3f, 0.5f), K(0.6f, 0.55f), K(0.9f, 0.5f), K(1.2f, 0.55f)}}},
                    "NewIdle"),
      SpectatorClip(
          "Idle Clap", 1.0f,
          {{"Body/Arm.L", L, {K(0, -10), K(0.25f, -70), K(0.5f, -40), K(0.75f, -70), K(1, -10)}},
           {"Body/Arm.R", L, {K(0, 10), K(0.25f, 70), K(0.5f, 40), K(0.75f, 70), K(1, 10)}}},
          "NewIdle")};
  // Upset reads apart from the cheer: heads sink, hands go onto heads (turned in over the
  // head, not out into a V), arms fall.
  std::array<Engine::AnimationClip*, kUpsetVariants> upsets{
      SpectatorClip(
          "Upset Hands On Head", 1.6f,
          {{"Body/Arm.L", L, {K(0, -10), K(0.25f, 155), K(1.3f, 155), K(1.6f, -10)}},
           {"Body/Arm.R", L, {K(0, 10), K(0.25f, -155), K(1.3f, -155), K(1.6f, 10)}},
           {"Body/Head", Y, {K(0, 0.45f), K(0.25f, 0.40f), K(1.3f, 0.40f), K(1.6f, 0.45f)}},
           {"Body/Head", L, {K(0, 0), K(0.5f, 8), K(1.0f, -8), K(1.6f, 0)}}},
          "NewUpset"),
      SpectatorClip(
          "Upset Slump", 1.6f,
          {{"Body", Y, {K(0, 0.55f), K(0.3f, 0.46f), K(1.3f, 0.46f), K(1.6f, 0.55f)}},
           {"Body", L, {K(0, 0), K(0.3f, -6), K(1.3f, -6), K(1.6f, 0)}},
           {"Body/Head", Y, {K(0, 0.45f), K(0.3f, 0.37f), K(1.3f, 0.37f), K(1.6f, 0.45f)}},
           {"Body/Head", L, {K(0, 0), K(0.3f, -20), K(1.3f, -20), K(1.6f, 0)}},
           {"Body/Arm.L", L, {K(0, -10), K(0.3f, 0), K(1.3f, 0), K(1.6f, -10)}},
           {"Body/Arm.R", L, {K(0, 10), K(0.3f, 0), K(1.3f, 0), K(1.6f, 10)}}},
          "NewUpset"),
      SpectatorClip(
          "Upset Arms Drop", 1.4f,
          {{"Body/Arm.L", L, {K(0, -10), K(0.2f, -110), K(0.5f, 0), K(1.4f, -10)}},
           {"Body/Arm.R", L, {K(0, 10), K(0.2f, 110), K(0.5f, 0), K(1.4f, 10)}},
           {"Body", Y, {K(0, 0.55f), K(0.5f, 0.48f), K(1.1f, 0.48f), K(1.4f, 0.55f)}},
           {"Body/Head", Y, {K(0, 0.45f), K(0.5f, 0.39f), K(1.1f, 0.39f), K(1.4f, 0.45f)}}},
          "NewUpset")};

  auto* controller =
      Engine::AssetDatabase::Create<Engine::AnimatorController>("Spectator Controller");
  controller->AddParameter("IdleVariant", Param::Int);
  controller->AddParameter("NewIdle", Param::Trigger);
  controller->AddParameter("UpsetVariant", Param::Int);
  controller->AddParameter("NewUpset", Param::Trigger);
  controller->AddParameter("Upset", Param::Trigger);
  auto& base = controller->AddLayer("Base Layer").stateMachine;
  // Plays the first idle clip, so its closing NewIdle event can start the chain of variants.
  base.AddState("Waiting", idles[0]);
  for (int i = 0; i < kIdleVariants; ++i) base.AddState("Idle " + std::to_string(i), idles[i]);
  base.AddState("Upset");  // holds the pose until the first upset variant is picked
  for (int i = 0; i < kUpsetVariants; ++i) base.AddState("Upset " + std::to_string(i), upsets[i]);

  std::vector<std::string> idleSources{"Waiting"};
  for (int i = 0; i < kIdleVariants; ++i) idleSources.push_back("Idle " + std::to_string(i));
  // Links each source to each variant, itself included: 4 sources and 3 targets give 12
  // transitions. The clips do not loop, so picking the same variant again needs the link from a
  // state to itself.
  for (const std::string& from : idleSources)
    for (int to = 0; to < kIdleVariants; ++to)
      base.AddTransition(from, "Idle " + std::to_string(to))
          .AddCondition(Mode::If, "NewIdle")
          .AddCondition(Mode::Equals, "IdleVariant", static_cast<float>(to))
          .WithDuration(0.15f);
  base.AddAnyStateTransition("Upset").AddCondition(Mode::If, "Upset").WithDuration(0.1f);
  // Keeps a repeated trigger from restarting the pose while Upset is current; the numbered upset
  // states can still return to it.
  base.anyStateTransitions.back().canTransitionToSelf = false;
  std::vector<std::string> upsetSources{"Upset"};
  for (int i = 0; i < kUpsetVariants; ++i) upsetSources.push_back("Upset " + std::to_string(i));
  for (const std::string& from : upsetSources)
    for (int to = 0; to < kUpsetVariants; ++to)
      base.AddTransition(from, "Upset " + std::to_string(to))
          .AddCondition(Mode::If, "NewUpset")
          .AddCondition(Mode::Equals, "UpsetVariant", static_cast<float>(to))
          .WithDuration(0.1f);
  return controller;
}

Engine::Mesh* SpectatorMesh(const char* name, bool shirt) {
  auto* mesh = Engine::AssetDatabase::Create<Engine::Mesh>(std::string("Spectator ") + name);
  // Bones: 0 Body, 1 Head, 2 Arm.L, 3 Arm.R; the rest pose stands the body at 0.55.
  if (shirt) {
    // The shirt is a mesh of its own in plain white, so that its colour can come from the
    // material. The arm strips start at 0.95, the arms' rest height of 0.55 + 0.4.
    mesh->AddStrip({0, 0.55f}, {0, 1.0f}, 0.36f, 2, 0, 0, Color::White());
    mesh->AddStrip({-0.2f, 0.95f}, {-0.22f, 0.62f}, 0.09f, 2, 2, 2, Color::White());
    mesh->AddStrip({0.2f, 0.95f}, {0.22f, 0.62f}, 0.09f, 2, 3, 3, Color::White());
  } else {
    AddDisc(*mesh, {0, 1.14f}, 0.12f, 1, {0.93f, 0.76f, 0.62f});
    AddDisc(*mesh, {0, 1.2f}, 0.1f, 1, {0.25f, 0.18f, 0.12f}, {1.1f, 0.6f});
  }
  return mesh;
}

void BuildSpectatorTemplate() {
  Engine::AnimatorController* controller = MakeSpectatorController();
  auto spectator = std::make_unique<Engine::ObjectTemplate>(kSpectatorTemplate);
  Engine::SceneObject* root = spectator->Root();
  auto* animator = root->AddComponent<Engine::Animator>();
  animator->SetController(controller);
  Engine::Transform* body =
      Engine::SceneObject::Create("Body", root->GetTransform())->GetTransform();
  body->SetLocalPosition({0, 0.55f, 0});
  Engine::Transform* head = Engine::SceneObject::Create("Head", body)->GetTransform();
  head->SetLocalPosition({0, 0.45f, 0});
  Engine::Transform* armL = Engine::SceneObject::Create("Arm.L", body)->GetTransform();
  armL->SetLocalPosition({-0.2f, 0.4f, 0});
  // The resting arm angle is set before the skins are bound below, so the drawn arms belong to
  // this pose and not to a rotation of 0.
  armL->SetLocalRotation(Engine::Quaternion::Euler(0, 0, -10));
  Engine::Transform* armR = Engine::SceneObject::Create("Arm.R", body)->GetTransform();
  armR->SetLocalPosition({0.2f, 0.4f, 0});
  armR->SetLocalRotation(Engine::Quaternion::Euler(0, 0, 10));
  auto* crowdMan = root->AddComponent<TheGame::CrowdMan>();
  crowdMan->CachedAnimator = animator;
  crowdMan->IdleVariants = {0, kIdleVariants};
  crowdMan->UpsetVariants = {0, kUpsetVariants};
  for (const auto& [part, shirt] : {std::pair{"Shirt", true}, std::pair{"Head", false}}) {
    auto* renderer = Engine::SceneObject::Create(part, root->GetTransform())
                         ->AddComponent<Engine::SkinnedMeshRenderer>();
    renderer->SetSharedMesh(SpectatorMesh(part, shirt));
    renderer->SetSortingLayerName(SortingLayers::Crowd);
    renderer->SetSortingOrder(shirt ? 10 : 11);
    // The order gives the indexes that SpectatorMesh uses, 0 for the body to 3 for the right arm.
    // Both parts share these bones, so the head and the shirt move together.
    renderer->SetBones({body, head, armL, armR});
    renderer->BindToCurrentPose();
    // Marks the shirt as the part to paint. The head keeps its vertex colours and stays out of it.
    if (shirt) crowdMan->PaintMesh = renderer;
  }
  const std::array<Color, 6> shirts{{{0.86f, 0.28f, 0.26f},
                                     {0.26f, 0.52f, 0.86f},
                                     {0.30f, 0.70f, 0.38f},
                                     {0.96f, 0.76f, 0.22f},
                                     {0.62f, 0.36f, 0.78f},
                                     {0.95f, 0.55f, 0.25f}}};
  for (std::size_t i = 0; i < shirts.size(); ++i) {
    auto* look =
        Engine::AssetDatabase::Create<Engine::Material>("Spectator Shirt " + std::to_string(i));
    look->MainColor = shirts[i];
    crowdMan->PossibleMaterials.emplace_back(look);
  }
  Engine::AssetDatabase::Add(std::move(spectator));
}

}  // namespace

void BuildCharacters() {
  const LifterClips clips = MakeLifterClips();
  // The two arguments may be evaluated in either order, which is fine because the controller and
  // the avatar do not use each other. The clips must exist first, since the controller's states
  // point to them.
  BuildLifterTemplate(MakeLifterController(clips), MakeLifterAvatar());
  BuildBarbellTemplate();
  BuildSpectatorTemplate();
}

}  // namespace Content
