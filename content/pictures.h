#pragma once
/// The pictures of the progress views, drawn by the game itself: each location's scenery and
/// each character in its own skin, photographed by a camera into textures.

#include "engine/core/component.h"

namespace Content {

/// Gives every location and character picture of the game data that has no texture yet its
/// photograph (a character's silhouette is its photograph in black). Sets its subjects in the
/// active scene, which must be running (not loading), and leaves nothing behind in it. Does
/// nothing the second time in a run.
void PaintPictures();

/// Paints the pictures on its first frame, once the scene's objects are drawable.
class Photographer : public Engine::Component {
 public:
  void Start() override;
};

}  // namespace Content
