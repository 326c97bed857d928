/*
 * Keeps a texture's picture in a PixelTarget, packing colors into its row-major 32-bit pixels and
 * saving only size and filter.
 */
#include "engine/graphics/texture2d.h"

#include <algorithm>

#include "engine/core/field_visitor.h"

namespace Engine {

Texture2D::Texture2D(int width, int height) : pixels_(width, height) {}

void Texture2D::Resize(int width, int height) { pixels_.Resize(width, height); }

void Texture2D::SetPixel(int x, int y, Color color) {
  // The write below goes through a raw pointer and needs this test: in a texture 8 wide, (8, 0)
  // would give index 8, which is pixel (0, 1).
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  pixels_.Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                   static_cast<std::size_t>(x)] = PackColor(color);
}

Color Texture2D::GetPixel(int x, int y) const { return pixels_.GetPixel(x, y); }

void Texture2D::Fill(Color color) {
  std::span<uint32_t> all = Pixels();
  std::fill(all.begin(), all.end(), PackColor(color));
}

std::span<uint32_t> Texture2D::Pixels() {
  // The span views the target's own storage, so fetch it again after a resize.
  return {pixels_.Pixels(), static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height())};
}

std::span<const uint32_t> Texture2D::Pixels() const {
  return {pixels_.Pixels(), static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height())};
}

void Texture2D::Serialize(FieldVisitor& v) {
  int32_t width = Width();
  int32_t height = Height();
  Field(v, "width", width);
  Field(v, "height", height);
  Field(v, "filterMode", filter_);
  // Resizing clears the picture, so reading back an unchanged size leaves the existing pixels
  // alone.
  if (v.IsReading() && (width != Width() || height != Height())) Resize(width, height);
}

}  // namespace Engine
