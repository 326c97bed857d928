#pragma once
/// What a renderer draws with: the camera's picture, its mapping from world units to pixels,
/// the light's tint and scratch lists reused from renderer to renderer and frame to frame.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/raster.h"

namespace Engine {

class Texture2D;

class DrawContext {
 public:
  /// Maps world (x, y) to target pixels: x * scale + offsetX, offsetY - y * scale.
  DrawContext(PixelTarget& target, float scale, float offsetX, float offsetY, Color tint)
      : target_(&target), scale_(scale), offsetX_(offsetX), offsetY_(offsetY), tint_(tint) {}
  /// A context that draws nowhere until `Retarget` (a camera keeps one, with its scratch
  /// lists, from frame to frame).
  DrawContext() = default;
  void Retarget(PixelTarget& target, float scale, float offsetX, float offsetY, Color tint) {
    target_ = &target;
    scale_ = scale;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    tint_ = tint;
  }

  [[nodiscard]] PixelTarget& Target() const { return *target_; }
  /// Pixels per world unit.
  [[nodiscard]] float Scale() const { return scale_; }
  [[nodiscard]] Vector2 ToPixels(Vector3 world) const {
    return {world.x * scale_ + offsetX_, offsetY_ - world.y * scale_};
  }
  /// The colour as the scene's light shows it (red, green and blue times the tint).
  [[nodiscard]] Color Lit(Color color) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a};
  }

  /// Draws the rectangle `localMin`..`localMax` of a local space placed by `localToWorld`,
  /// lit. uv (0, 0) is the texture's top left and goes on the rectangle's top left corner
  /// (`localMin.x`, `localMax.y`). Unrotated rectangles take the rasterizer's rectangle path.
  void DrawQuad(const Matrix4x4& localToWorld, Vector2 localMin, Vector2 localMax,
                const Texture2D* texture, Vector2 uvMin, Vector2 uvMax, Color color);

  /// The target rows (half-open) that `DrawQuad` of an untextured `color` paints opaque from
  /// the target's left edge to its right; false when it does not.
  [[nodiscard]] bool OpaqueRows(const Matrix4x4& localToWorld, Vector2 localMin, Vector2 localMax,
                                Color color, int& rowBegin, int& rowEnd) const;

  /// Scratch lists for renderers that build triangles; their contents do not last.
  std::vector<RasterVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Vector3> worldPoints;

 private:
  PixelTarget* target_ = nullptr;
  float scale_ = 1;
  float offsetX_ = 0;
  float offsetY_ = 0;
  Color tint_ = Color::White();
};

}  // namespace Engine
