#pragma once
/// The lifter and the spectators: rigs of named bones, authored clips and controllers, the
/// five skins and the ragdoll, built in code as assets and object templates.

#include <cstdint>

namespace Content {

/// Object layers of the level's physics.
namespace Layers {
inline constexpr int32_t Stage = 8;
inline constexpr int32_t Ragdoll = 9;
inline constexpr int32_t Props = 10;
}  // namespace Layers

/// Template and asset names.
inline constexpr const char* kLifterTemplate = "Lifter";
inline constexpr const char* kBarbellTemplate = "Barbell";
inline constexpr const char* kSpectatorTemplate = "Spectator";
inline constexpr const char* kLifterController = "Lifter Controller";
inline constexpr const char* kLifterAvatar = "Lifter Rig";

/// The lifter controller's parameters.
namespace LifterParameters {
inline constexpr const char* Walk = "Walk";            ///< bool: walking to the barbell
inline constexpr const char* Lift = "Lift";            ///< trigger: squat and grip
inline constexpr const char* Pull = "Pull";            ///< trigger: the timing bar was hit
inline constexpr const char* LiftPower = "LiftPower";  ///< float 0-1: the tapping bar
inline constexpr const char* Victory = "Victory";      ///< trigger
inline constexpr const char* VictoryVariant = "VictoryVariant";  ///< int 0-2: the pose
inline constexpr const char* Defeat = "Defeat";                  ///< trigger
}  // namespace LifterParameters

inline constexpr int32_t kVictoryVariants = 3;
/// Where the barbell's bar rests on the stage, in the lifter's space when it stands at it.
inline constexpr float kBarRestHeight = 0.38f;

/// Builds the rigs' assets (meshes, clips, controllers, avatar, spectator looks) and the
/// "Lifter", "Barbell" and "Spectator" templates. Call once per engine run.
void BuildCharacters();

}  // namespace Content
