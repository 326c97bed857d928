#pragma once
/// The graphics room's classes that asset files may name.

namespace Engine {

/// Makes "Material" and "Sprite" loadable from asset files.
void RegisterGraphicsAssetClasses();

}  // namespace Engine
