#pragma once
/// `DecalsCanvas`: marks that stay on a 2D surface. A sprite renderer shows a canvas texture
/// across the surface; decals queued by `Paint` are stamped into it once per frame, after the
/// frame's updates, on the graphics device, and stay until the canvas is destroyed.
///
///   canvas->Size = {16, 4};  // world units, before the renderer's scale
///   canvas->PixelsPerUnit = 64;
///   canvas->TargetSpriteRenderer = decalsRenderer;
///   canvas->BlitMaterial = overMaterial;  // each decal layer blended over the canvas
///   canvas->Paint({chalk, {0.4f, 0.0f}});

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/graphics/material.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_renderer.h"
#include "engine/graphics/texture2d.h"

namespace Corvane::VFX {

/// One decal waiting to be stamped: its picture and its centre in the world.
struct DecalEntry {
  Engine::Ref<Engine::Texture2D> Tex;
  Engine::Vector2 WPos;
};

class DecalsCanvas : public Engine::Component {
 public:
  /// Size of the canvas in world-space units.
  Engine::Vector2Int Size;
  int32_t PixelsPerUnit = 32;
  Engine::FilterMode TextureFilterMode = Engine::FilterMode::Point;
  /// Shows the canvas; its transform defines the canvas's space.
  Engine::Ref<Engine::SpriteRenderer> TargetSpriteRenderer;
  /// Draws each decal layer onto the canvas; without it the canvas becomes a copy of the layer.
  Engine::Ref<Engine::Material> BlitMaterial;

  /// Queues a decal; nothing is drawn before the end of the frame.
  void Paint(DecalEntry decal);

  /// Works out the canvas size; subclasses that extend it call this first.
  void Awake() override;
  /// Makes the canvas's textures and sprite and shows the sprite.
  void Start() override;
  /// The stamping pass: every queued decal, once a renderer shows the canvas.
  void LateUpdate() override;
  /// Frees the textures and the sprite.
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

  /// The canvas as shown (for checks and screenshots).
  [[nodiscard]] Engine::Texture2D* CanvasTexture() const { return _canvasTex.Get(); }
  [[nodiscard]] Engine::Sprite* CanvasSprite() const { return _canvasSprite.Get(); }
  [[nodiscard]] int32_t CanvasWidth() const { return _canvasWidth; }
  [[nodiscard]] int32_t CanvasHeight() const { return _canvasHeight; }
  /// Decals waiting for a stamping pass.
  [[nodiscard]] std::size_t QueuedCount() const { return _entries.size(); }

 private:
  /// Stamps one decal centred on pixel (px, py), rows counted from the bottom.
  void DrawDecalTexute(const Engine::Texture2D* tex, int32_t px, int32_t py);

  // Drained whole by each pass, so a vector keeps its room where a queue would give blocks
  // back and take them again.
  std::vector<DecalEntry> _entries;
  bool _entriesChanged = false;
  DecalEntry _currentDecal;
  int32_t _canvasWidth = 0;
  int32_t _canvasHeight = 0;
  Engine::Ref<Engine::RenderTexture> _decalRendTex;
  Engine::Ref<Engine::RenderTexture> _combinedRendTex;
  Engine::Ref<Engine::Texture2D> _canvasTex;
  Engine::Ref<Engine::Sprite> _canvasSprite;
  Engine::Vector3 _decalLocPos;
  int32_t _decalPixPosX = 0;
  int32_t _decalPixPosY = 0;
};

}  // namespace Corvane::VFX
