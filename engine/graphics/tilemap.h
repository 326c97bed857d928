#pragma once
/// Tile maps: a grid of cells, each holding a sprite (usually a piece of an atlas), and the
/// renderer that draws them. Cell (x, y) covers x..x+1 times y..y+1 cell sizes in the map's
/// local space; its sprite is stretched over the cell.
///
///   auto* map = stage->AddComponent<Engine::Tilemap>();
///   map->SetTile({0, 0, 0}, plank);
///   map->SetTile({1, 0, 0}, plank);
///   stage->AddComponent<Engine::TilemapRenderer>();

#include <cstdint>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/sprite.h"

namespace Engine {

class Tilemap : public Component {
 public:
  /// Paints a cell; an empty sprite clears it.
  void SetTile(Vector3Int cell, Sprite* sprite);
  /// The cell's sprite, or nullptr for an unpainted cell.
  [[nodiscard]] Sprite* GetSprite(Vector3Int cell) const;
  [[nodiscard]] bool HasTile(Vector3Int cell) const { return GetSprite(cell) != nullptr; }
  /// Clears every cell.
  void ClearAllTiles();
  /// How many cells are painted.
  [[nodiscard]] int32_t TileCount() const { return static_cast<int32_t>(cells_.size()); }

  /// The smallest box of cells holding every painted cell; empty (size 0) with none.
  [[nodiscard]] BoundsInt CellBounds() const;
  /// The lowest cell of the bounds.
  [[nodiscard]] Vector3Int Origin() const { return CellBounds().min; }
  /// The number of cells of the bounds along each axis.
  [[nodiscard]] Vector3Int Size() const { return CellBounds().size; }
  /// A cell's size in the map's local units; (1, 1, 0) by default.
  [[nodiscard]] Vector3 CellSize() const { return cellSize_; }
  void SetCellSize(Vector3 size) { cellSize_ = size; }

  void Serialize(FieldVisitor& v) override;

 private:
  struct CellHash {
    std::size_t operator()(const Vector3Int& c) const {
      return (static_cast<std::size_t>(static_cast<uint32_t>(c.x)) * 73856093u) ^
             (static_cast<std::size_t>(static_cast<uint32_t>(c.y)) * 19349663u) ^
             (static_cast<std::size_t>(static_cast<uint32_t>(c.z)) * 83492791u);
    }
  };
  std::unordered_map<Vector3Int, Ref<Sprite>, CellHash> cells_;
  Vector3 cellSize_{1, 1, 0};
};

/// Draws its object's tile map, cell by cell, lowest row first.
class TilemapRenderer : public Renderer {
 public:
  /// Multiplies every tile.
  [[nodiscard]] Engine::Color Color() const { return color_; }
  void SetColor(Engine::Color color) { color_ = color; }

  void Draw(DrawContext& context) override;
  void Serialize(FieldVisitor& v) override;

 private:
  Engine::Color color_ = Engine::Color::White();
};

}  // namespace Engine
