/*
 * Stores painted cells sparsely in a hash map and draws those of layer z = 0 as one quad each. The
 * renderer finds the map on its own object at every draw, walks the map's cell bounds and skips
 * cells without a sprite. Saving goes through a sorted list, because the hash map's own order is
 * not stable.
 */
#include "engine/graphics/tilemap.h"

#include <algorithm>
#include <vector>

#include "engine/core/field_visitor.h"
#include "engine/core/transform.h"
#include "engine/graphics/draw_context.h"

namespace Engine {

void Tilemap::SetTile(Vector3Int cell, Sprite* sprite) {
  // Erasing instead of storing an empty sprite keeps the cell out of TileCount and CellBounds.
  if (sprite == nullptr)
    cells_.erase(cell);
  else
    cells_[cell] = sprite;
}

Sprite* Tilemap::GetSprite(Vector3Int cell) const {
  auto it = cells_.find(cell);
  return it == cells_.end() ? nullptr : it->second.Get();
}

void Tilemap::ClearAllTiles() { cells_.clear(); }

BoundsInt Tilemap::CellBounds() const {
  if (cells_.empty()) return {};
  // Both corners start from a painted cell, not from zero, so a map painted far from the origin
  // still gets tight bounds.
  Vector3Int lo = cells_.begin()->first, hi = lo;
  for (const auto& [cell, sprite] : cells_) {
    lo = {std::min(lo.x, cell.x), std::min(lo.y, cell.y), std::min(lo.z, cell.z)};
    hi = {std::max(hi.x, cell.x), std::max(hi.y, cell.y), std::max(hi.z, cell.z)};
  }
  // hi is the last painted cell, inclusive, hence the + 1: cells from x = -2 to x = 3 give a size
  // of 6.
  return {lo, {hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1}};
}

void Tilemap::Serialize(FieldVisitor& v) {
  Component::Serialize(v);
  // Cells are listed lowest row first so that a copy or a saved map reads the same.
  struct CellEntry {
    Vector3Int cell;
    Ref<Sprite> sprite;
    void Serialize(FieldVisitor& visitor) {
      Field(visitor, "cell", cell);
      Field(visitor, "sprite", sprite);
    }
  };
  std::vector<CellEntry> entries;
  if (!v.IsReading()) {
    for (const auto& [cell, sprite] : cells_) entries.push_back({cell, sprite});
    // Cells are unique map keys, so comparing z, then y, then x leaves no ties and the order is
    // fully determined.
    std::sort(entries.begin(), entries.end(), [](const CellEntry& a, const CellEntry& b) {
      if (a.cell.z != b.cell.z) return a.cell.z < b.cell.z;
      if (a.cell.y != b.cell.y) return a.cell.y < b.cell.y;
      return a.cell.x < b.cell.x;
    });
  }
  Field(v, "cells", entries);
  Field(v, "cellSize", cellSize_);
  if (v.IsReading()) {
    // Reading replaces the map: cells missing from the data disappear, and if a cell is listed
    // twice the later entry wins.
    cells_.clear();
    for (const CellEntry& entry : entries) cells_[entry.cell] = entry.sprite;
  }
}

void TilemapRenderer::Draw(DrawContext& context) {
  const Tilemap* map = GetComponent<Tilemap>();
  const Transform* transform = GetTransform();
  if (map == nullptr || transform == nullptr || map->TileCount() == 0) return;
  const BoundsInt bounds = map->CellBounds();
  const Vector3 size = map->CellSize();
  const Matrix4x4& toWorld = transform->LocalToWorldMatrix();
  // The cost follows the bounding box, not the tile count: two tiles at (0, 0) and (99, 99) cause
  // 10,000 lookups.
  for (int y = bounds.min.y; y < bounds.min.y + bounds.size.y; ++y)
    for (int x = bounds.min.x; x < bounds.min.x + bounds.size.x; ++x) {
      const Sprite* sprite = map->GetSprite({x, y, 0});
      if (sprite == nullptr) continue;
      // The cell alone sets the rectangle; the sprite's size and pivot play no part. With cell
      // size 0.5, cell (-1, 2) covers x from -0.5 to 0 and y from 1 to 1.5.
      const Vector2 min{static_cast<float>(x) * size.x, static_cast<float>(y) * size.y};
      const Vector2 max{min.x + size.x, min.y + size.y};
      const Texture2D* texture = sprite->Texture.Get();
      Vector2 uvMin, uvMax;
      sprite->UvRect(uvMin, uvMax);
      const Engine::Color color = texture != nullptr ? color_ : sprite->Tint * color_;
      context.DrawQuad(toWorld, min, max, texture, uvMin, uvMax, color);
    }
}

void TilemapRenderer::Serialize(FieldVisitor& v) {
  Renderer::Serialize(v);
  Field(v, "color", color_);
}

}  // namespace Engine
