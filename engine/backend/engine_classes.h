#pragma once
/// The engine's own registrations, made by the backend before a run loads anything.

namespace Engine {

/// Each room's asset classes, so that asset files may name them. Repeating it changes nothing.
void RegisterEngineAssetClasses();

}  // namespace Engine
