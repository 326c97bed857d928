/*
 * Turns a placed local rectangle into target pixels and hands it to the rasterizer, as a plain
 * rectangle when its edges stay level and upright, otherwise as a quad of four free corners. The
 * row query repeats the same corner mapping and edge arithmetic without painting, so the two must
 * change together. Both read the target, scale, offsets and tint held by the context, so a target
 * has to be set first.
 */
#include "engine/graphics/draw_context.h"

#include <algorithm>
#include <utility>

#include "engine/graphics/texture2d.h"

namespace Engine {

namespace {

/// A local rectangle's corners in target pixels, from the top left, clockwise on screen.
struct PixelCorners {
  Vector2 topLeft, topRight, bottomRight, bottomLeft;
  // Compares floats exactly, so the slightest tilt fails; a quarter turn fails too, since its top
  // edge runs vertically.
  [[nodiscard]] bool AxisAligned() const {
    return topLeft.y == topRight.y && topLeft.x == bottomLeft.x && bottomRight.x == topRight.x &&
           bottomRight.y == bottomLeft.y;
  }
};

}  // namespace

bool DrawContext::OpaqueRows(const Matrix4x4& localToWorld, Vector2 localMin, Vector2 localMax,
                             Color color, int& rowBegin, int& rowEnd) const {
  if ((PackColor(Lit(color)) >> 24) != 255) return false;
  const PixelCorners c{ToPixels(localToWorld.MultiplyPoint({localMin.x, localMax.y})),
                       ToPixels(localToWorld.MultiplyPoint({localMax.x, localMax.y})),
                       ToPixels(localToWorld.MultiplyPoint({localMax.x, localMin.y})),
                       ToPixels(localToWorld.MultiplyPoint({localMin.x, localMin.y}))};
  if (!c.AxisAligned()) return false;
  const float x0 = std::min(c.topLeft.x, c.topRight.x), x1 = std::max(c.topLeft.x, c.topRight.x);
  const float y0 = std::min(c.topLeft.y, c.bottomLeft.y);
  const float y1 = std::max(c.topLeft.y, c.bottomLeft.y);
  // The same edges as the rectangle fill that DrawQuad makes of it.
  if (PixelEdge(x0) > 0 || PixelEdge(x0 + (x1 - x0)) < target_->Width()) return false;
  // Clips to the target: edges at rows -3 and 10 on a target 8 rows high give 0..8. A rectangle
  // wholly above or below it leaves an empty range, which the return value reports as false.
  rowBegin = std::max(PixelEdge(y0), 0);
  rowEnd = std::min(PixelEdge(y0 + (y1 - y0)), target_->Height());
  return rowBegin < rowEnd;
}

void DrawContext::DrawQuad(const Matrix4x4& localToWorld, Vector2 localMin, Vector2 localMax,
                           const Texture2D* texture, Vector2 uvMin, Vector2 uvMax, Color color) {
  const Color lit = Lit(color);
  if (!(lit.a > 0)) return;
  const PixelCorners c{ToPixels(localToWorld.MultiplyPoint({localMin.x, localMax.y})),
                       ToPixels(localToWorld.MultiplyPoint({localMax.x, localMax.y})),
                       ToPixels(localToWorld.MultiplyPoint({localMax.x, localMin.y})),
                       ToPixels(localToWorld.MultiplyPoint({localMin.x, localMin.y}))};
  const Vector2 topLeft = c.topLeft, topRight = c.topRight, bottomRight = c.bottomRight,
                bottomLeft = c.bottomLeft;
  if (c.AxisAligned()) {
    // A mirrored placement (negative scale) mirrors the texture as well.
    float x0 = topLeft.x, x1 = topRight.x, y0 = topLeft.y, y1 = bottomLeft.y;
    // With x mirrored, corners at 30 and 10 become 10..30, and u running 0 to 1 now runs 1 to 0.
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
  // v grows downwards like the pixel rows, so the top corners take uvMin.y.
  const RasterVertex corners[4] = {{topLeft, {uvMin.x, uvMin.y}, lit},
                                   {topRight, {uvMax.x, uvMin.y}, lit},
                                   {bottomRight, {uvMax.x, uvMax.y}, lit},
                                   {bottomLeft, {uvMin.x, uvMax.y}, lit}};
  target_->DrawQuad(corners, texture);
}

}  // namespace Engine
