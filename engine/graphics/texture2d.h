#pragma once
/// Textures: pictures in memory that sprites, meshes and UI images draw with. Pixels are RGBA8
/// with straight alpha, row 0 at the top.
///
///   auto* checker = Engine::AssetDatabase::Create<Engine::Texture2D>("Checker", 8, 8);
///   checker->SetPixel(0, 0, Engine::Color::Black());

#include <cstdint>
#include <span>

#include "engine/assets/data_asset.h"
#include "engine/core/math.h"
#include "engine/graphics/raster.h"

namespace Engine {

/// How a texture is read between its texels.
enum class FilterMode : int32_t {
  /// The nearest texel: crisp pixel art.
  Point = 0,
  /// A blend of the four nearest texels: smooth when stretched.
  Bilinear = 1,
};

class Texture2D : public DataAsset {
 public:
  Texture2D() = default;
  /// Transparent black pixels; negative sizes count as 0.
  Texture2D(int width, int height);

  /// Changes the size; every pixel becomes transparent black.
  void Resize(int width, int height);
  [[nodiscard]] int Width() const { return pixels_.Width(); }
  [[nodiscard]] int Height() const { return pixels_.Height(); }

  /// Pixels outside the texture are left alone.
  void SetPixel(int x, int y, Color color);
  /// Transparent black outside the texture.
  [[nodiscard]] Color GetPixel(int x, int y) const;
  /// Fills the whole texture.
  void Fill(Color color);

  /// Row-major, bytes R,G,B,A in memory (see PackColor).
  [[nodiscard]] std::span<uint32_t> Pixels();
  [[nodiscard]] std::span<const uint32_t> Pixels() const;

  [[nodiscard]] FilterMode Filter() const { return filter_; }
  void SetFilter(FilterMode filter) { filter_ = filter; }

  /// The size and filter; the pixels are made by code, not stored.
  void Serialize(FieldVisitor& v) override;

 protected:
  PixelTarget pixels_;

 private:
  FilterMode filter_ = FilterMode::Bilinear;
};

/// A texture that cameras and the rasterizer draw into; it draws like any other texture.
class RenderTexture : public Texture2D {
 public:
  RenderTexture() = default;
  RenderTexture(int width, int height) : Texture2D(width, height) {}

  /// The picture to draw into.
  [[nodiscard]] PixelTarget& Target() { return pixels_; }
  [[nodiscard]] const PixelTarget& Target() const { return pixels_; }
};

}  // namespace Engine
