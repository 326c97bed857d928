/*
 * Bakes a tilemap into one texture and gives it to a sprite mask as its sprite. Start() runs
 * Setup(), which has CreateMask() build the picture cell by cell and then centres the mask on the
 * map's cell bounds. Each tile's picture is cut from its atlas, resized to a square of
 * PixelsPerTile pixels and copied to its place. The result is a snapshot: nothing here follows
 * later changes to the tilemap.
 */
#include "Corvane/VFX/make_tilemap_mask.h"

#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/field_visitor.h"
#include "engine/core/lifetime.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/graphics/graphics_device.h"

namespace Corvane::VFX {

void MakeTilemapMask::Awake() {
  // A mask assigned beforehand is kept, while Reset() replaces it with the one on this object.
  if (!CachedSpriteMask) CachedSpriteMask = GetComponent<Engine::SpriteMask>();
}

void MakeTilemapMask::Reset() { CachedSpriteMask = GetComponent<Engine::SpriteMask>(); }

void MakeTilemapMask::Start() { Setup(); }

void MakeTilemapMask::Setup() {
  Engine::Tilemap* map = TargetTilemap.Get();
  if (map == nullptr) return;
  CreateMask();
  Engine::SpriteMask* mask = CachedSpriteMask.Get();
  if (mask == nullptr) {
    Engine::Log::Error("MakeTilemapMask of \"" + Name() +
                       "\" has no sprite mask to give its mask to; add one to its object.");
    return;
  }
  mask->SetSprite(_maskSprite.Get());
  // The sprite's pivot is its centre, so the mask goes to the centre of the bounds. The position
  // is in cell units and relative to the mask's parent: an origin of (-5, -2) with a size of (10,
  // 4) gives (0, 0).
  const Engine::Vector3 centre = map->CellBounds().Center();
  mask->GetTransform()->SetLocalPosition({centre.x, centre.y, 0});
}

void MakeTilemapMask::CreateMask() {
  const Engine::Tilemap* map = TargetTilemap.Get();
  if (map == nullptr) return;
  const int32_t p = PixelsPerTile;
  if (p < 1) {
    Engine::Log::Error("MakeTilemapMask of \"" + Name() + "\": PixelsPerTile is " +
                       std::to_string(p) + "; a cell needs at least one pixel.");
    return;
  }
  const Engine::BoundsInt bounds = map->CellBounds();
  // Ten by four cells at 16 pixels per tile make a texture of 160 by 64.
  _maskWidth = bounds.size.x * p;
  _maskHeight = bounds.size.y * p;
  Engine::Texture2D* maskTex =
      Engine::AssetDatabase::Create<Engine::Texture2D>(Name() + " mask", _maskWidth, _maskHeight);
  _maskTex = maskTex;
  // One transparent cell is made up front and reused for each cell without a picture. The mask
  // texture is not cleared as a whole, so those cells have to be written too.
  Engine::Texture2D* empty =
      Engine::AssetDatabase::Create<Engine::Texture2D>(Name() + " empty cell", p, p);
  empty->Fill(Engine::Color::Clear());
  _tTexEmpty = empty;

  for (int32_t y = map->Origin().y; y < map->Origin().y + map->Size().y; ++y) {
    for (int32_t x = map->Origin().x; x < map->Origin().x + map->Size().x; ++x) {
      _tIndex = {x, y, 0};
      _tSprite = map->GetSprite(_tIndex);
      // Subtracting the origin makes the offset start at 0 even when cell coordinates are
      // negative: x = -3 with an origin of -5 and 16 pixels per tile lands at pixel 32.
      _dstX = p * (x - map->Origin().x);
      _dstY = p * (y - map->Origin().y);
      const Engine::Sprite* sprite = _tSprite.Get();
      const Engine::Texture2D* atlas = sprite != nullptr ? sprite->Texture.Get() : nullptr;
      if (atlas == nullptr) {
        // A cell without a picture (unpainted, or a flat sprite) masks nothing.
        Engine::GraphicsDevice::CopyTexture(*empty, 0, 0, p, p, *maskTex, _dstX, _dstY);
        continue;
      }
      const Engine::Rect rect = sprite->PixelRect();
      _tX = static_cast<int32_t>(rect.x);
      _tY = static_cast<int32_t>(rect.y);
      _tW = static_cast<int32_t>(rect.width);
      _tH = static_cast<int32_t>(rect.height);
      // The tile is first cut out into a texture of its own, because the Blit below takes a whole
      // texture and no source rectangle.
      Engine::Texture2D* initial =
          Engine::AssetDatabase::Create<Engine::Texture2D>(Name() + " tile", _tW, _tH);
      _tTexInitial = initial;
      Engine::GraphicsDevice::CopyTexture(*atlas, _tX, _tY, _tW, _tH, *initial, 0, 0);
      // The blit does the scaling that CopyTexture cannot: an 8 by 8 tile fills a 16 by 16 target.
      // The temporary is released only after its pixels have been copied into the mask.
      Engine::RenderTexture* resized = Engine::RenderTexture::GetTemporary(p, p);
      _tTexResized = resized;
      Engine::GraphicsDevice::Blit(*initial, *resized);
      Engine::GraphicsDevice::CopyTexture(*resized, 0, 0, p, p, *maskTex, _dstX, _dstY);
      Engine::RenderTexture::ReleaseTemporary(resized);
      _tTexResized = nullptr;
      // Each scratch texture goes as soon as its cell is drawn, so none outlives its cell.
      Engine::DestroyImmediate(initial);
    }
  }
  // With p pixels per unit, each cell covers exactly one unit of the sprite, whatever
  // PixelsPerTile is.
  _maskSprite = Engine::Sprite::Create(
      maskTex, {0, 0, static_cast<float>(_maskWidth), static_cast<float>(_maskHeight)},
      {0.5f, 0.5f}, static_cast<float>(p), Name() + " mask");
}

void MakeTilemapMask::OnDestroy() {
  for (Engine::Object* made : {static_cast<Engine::Object*>(_maskTex.Get()),
                               static_cast<Engine::Object*>(_maskSprite.Get()),
                               static_cast<Engine::Object*>(_tTexEmpty.Get()),
                               static_cast<Engine::Object*>(_tTexInitial.Get())})
    if (made != nullptr) Engine::Destroy(made);
}

void MakeTilemapMask::Serialize(Engine::FieldVisitor& v) {
  Engine::Component::Serialize(v);
  Engine::Field(v, "TargetTilemap", TargetTilemap);
  Engine::Field(v, "PixelsPerTile", PixelsPerTile);
  Engine::Field(v, "CachedSpriteMask", CachedSpriteMask);
}

}  // namespace Corvane::VFX
