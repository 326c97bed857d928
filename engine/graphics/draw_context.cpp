#include "engine/graphics/draw_context.h"

#include <algorithm>
#include <utility>

#include "engine/graphics/texture2d.h"

namespace Engine {

void DrawContext::DrawQuad(const Matrix4x4& localToWorld, Vector2 localMin, Vector2 localMax,
                           const Texture2D* texture, Vector2 uvMin, Vector2 uvMax, Color color) {
  const Color lit = Lit(color);
  if (!(lit.a > 0)) return;
  // Corners from the top left, clockwise on screen.
  const Vector2 topLeft = ToPixels(localToWorld.MultiplyPoint({localMin.x, localMax.y}));
  const Vector2 topRight = ToPixels(localToWorld.MultiplyPoint({localMax.x, localMax.y}));
  const Vector2 bottomRight = ToPixels(localToWorld.MultiplyPoint({localMax.x, localMin.y}));
  const Vector2 bottomLeft = ToPixels(localToWorld.MultiplyPoint({localMin.x, localMin.y}));

  const bool axisAligned = topLeft.y == topRight.y && topLeft.x == bottomLeft.x &&
                           bottomRight.x == topRight.x && bottomRight.y == bottomLeft.y;
  if (axisAligned) {
    // A mirrored placement (negative scale) mirrors the texture as well.
    float x0 = topLeft.x, x1 = topRight.x, y0 = topLeft.y, y1 = bottomLeft.y;
    if (x1 < x0) {
      std::swap(x0, x1);
      std::swap(uvMin.x, uvMax.x);
    }
    if (y1 < y0) {
      std::swap(y0, y1);
      std::swap(uvMin.y, uvMax.y);
    }
    if (texture != nullptr)
      target_->DrawTexture(x0, y0, x1 - x0, y1 - y0, *texture, lit, uvMin, uvMax);
    else
      target_->FillRect(x0, y0, x1 - x0, y1 - y0, lit);
    return;
  }
  const RasterVertex corners[4] = {{topLeft, {uvMin.x, uvMin.y}, lit},
                                   {topRight, {uvMax.x, uvMin.y}, lit},
                                   {bottomRight, {uvMax.x, uvMax.y}, lit},
                                   {bottomLeft, {uvMin.x, uvMax.y}, lit}};
  static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  target_->DrawTriangles(corners, kQuad, texture);
}

}  // namespace Engine
