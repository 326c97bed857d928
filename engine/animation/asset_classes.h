#pragma once
/// The animation room's classes that asset files may name.

namespace Engine {

/// Makes "AnimatorController", "AnimationClip" and "Avatar" loadable from asset files.
void RegisterAnimationAssetClasses();

}  // namespace Engine
