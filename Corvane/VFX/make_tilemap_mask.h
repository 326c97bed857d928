#pragma once
/// `MakeTilemapMask`: turns the painted cells of a tile map into one sprite, at a fixed number
/// of pixels per cell, and hands it to the sprite mask on its object, so that whatever the mask
/// clips keeps to the map's shape. Built once, on the first frame, on the graphics device.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_mask.h"
#include "engine/graphics/texture2d.h"
#include "engine/graphics/tilemap.h"

namespace Corvane::VFX {

class MakeTilemapMask : public Engine::Component {
 public:
  /// The tile map whose shape is copied.
  Engine::Ref<Engine::Tilemap> TargetTilemap;
  /// Mask pixels per cell side; also the mask sprite's pixels per unit.
  int32_t PixelsPerTile = 32;
  /// Receives the mask sprite; the sprite mask of the same object when empty.
  Engine::Ref<Engine::SpriteMask> CachedSpriteMask;

  void Awake() override;
  void Reset() override;
  void Start() override;
  void OnDestroy() override;
  void Serialize(Engine::FieldVisitor& v) override;

  /// The mask picture and its sprite once built (for whoever shows or checks them).
  [[nodiscard]] Engine::Texture2D* MaskTexture() const { return _maskTex.Get(); }
  [[nodiscard]] Engine::Sprite* MaskSprite() const { return _maskSprite.Get(); }

 private:
  void Setup();
  void CreateMask();

  int32_t _maskWidth = 0;
  int32_t _maskHeight = 0;
  Engine::Ref<Engine::Texture2D> _maskTex;
  Engine::Ref<Engine::Sprite> _maskSprite;
  Engine::Vector3Int _tIndex;
  Engine::Ref<Engine::Sprite> _tSprite;
  Engine::Ref<Engine::Texture2D> _tTexEmpty;
  Engine::Ref<Engine::Texture2D> _tTexInitial;
  Engine::Ref<Engine::RenderTexture> _tTexResized;
  int32_t _tX = 0, _tY = 0, _tW = 0, _tH = 0;
  int32_t _dstX = 0, _dstY = 0;
};

}  // namespace Corvane::VFX
