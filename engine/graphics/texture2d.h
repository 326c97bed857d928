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

/// How a texture's texels are stored. Every texture of ours is 8-bit RGBA.
enum class TextureFormat : int32_t {
  RGBA32 = 4,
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

  [[nodiscard]] static constexpr TextureFormat Format() { return TextureFormat::RGBA32; }
  [[nodiscard]] FilterMode Filter() const { return filter_; }
  void SetFilter(FilterMode filter) { filter_ = filter; }

  /// The size and filter; the pixels are made by code, not stored.
  void Serialize(FieldVisitor& v) override;

 protected:
  PixelTarget pixels_;

 private:
  FilterMode filter_ = FilterMode::Bilinear;
};

/// The creation settings of a render texture.
struct RenderTextureDescriptor {
  int32_t width = 0;
  int32_t height = 0;
  TextureFormat colorFormat = TextureFormat::RGBA32;
  /// Our rasterizer draws in sorting order and keeps no depth: only 0 is made.
  int32_t depthBufferBits = 0;
  friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

/// A texture that cameras and the rasterizer draw into; it draws like any other texture.
/// Its pixels exist while it is created: `Release` frees them and keeps the descriptor, and
/// drawing into a released texture creates it again.
///
///   Engine::RenderTexture* scratch = Engine::RenderTexture::GetTemporary(320, 180);
///   Engine::GraphicsDevice::Blit(frame, *scratch);
///   Engine::RenderTexture::ReleaseTemporary(scratch);
class RenderTexture : public Texture2D {
 public:
  RenderTexture() = default;
  /// Created at once, transparent black.
  RenderTexture(int width, int height);
  /// Not created until `Create` or the first drawing.
  explicit RenderTexture(const RenderTextureDescriptor& descriptor);

  /// The size and format it is (or will be) created with.
  [[nodiscard]] const RenderTextureDescriptor& Descriptor() const { return descriptor_; }
  /// The size to create; refused with a logged error while the texture is created.
  void SetWidth(int width);
  void SetHeight(int height);

  [[nodiscard]] bool IsCreated() const { return created_; }
  /// Allocates transparent black pixels at the descriptor's size; nothing when created.
  void Create();
  /// Frees the pixels; the descriptor stays, so `Create` makes it again.
  void Release();

  /// The picture to draw into; a released texture is created first.
  [[nodiscard]] PixelTarget& Target();
  [[nodiscard]] const PixelTarget& Target() const { return pixels_; }

  /// A texture from the run's temporary pool: a released one of the same descriptor when there
  /// is one, else a new one. Give it back with `ReleaseTemporary`.
  [[nodiscard]] static RenderTexture* GetTemporary(const RenderTextureDescriptor& descriptor);
  [[nodiscard]] static RenderTexture* GetTemporary(int width, int height);
  /// Gives a temporary texture back for reuse; textures not from the pool are refused with a
  /// logged error. Pooled textures unused for a while are freed.
  static void ReleaseTemporary(RenderTexture* texture);

  void Serialize(FieldVisitor& v) override;

 private:
  RenderTextureDescriptor descriptor_;
  bool created_ = false;
};

}  // namespace Engine
