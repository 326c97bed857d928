#pragma once
/// The software rasterizer: the one place pictures are drawn, for the window and headless runs
/// alike, so a frame rendered offscreen is exactly the one the window shows.
///
/// Pixels are stored with straight (not premultiplied) alpha. Drawing blends "over": a source
/// of alpha a covers a*source + (1-a)*destination; on a transparent destination (a render
/// texture) the result keeps the correct combined alpha and colour.
///
///   Engine::PixelTarget frame(1280, 720);
///   frame.Clear(Engine::Color::Black());
///   frame.FillRect(10, 10, 100, 50, {1, 0, 0, 0.5f});
///   Engine::SavePng(frame, "frame.png");

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

class Texture2D;

/// A vertex in target pixels: origin top left, y down; uv 0..1 over the texture; colour
/// multiplies the texel.
struct RasterVertex {
  Vector2 position;
  Vector2 uv;
  Color color;
};

/// Packs a colour (components clamped to 0..1) as bytes R, G, B, A in memory.
[[nodiscard]] uint32_t PackColor(Color color);
/// The colour of packed bytes R, G, B, A.
[[nodiscard]] Color UnpackColor(uint32_t pixel);

/// The first pixel whose centre is at or past `edge`: where a rectangle's edge at `edge` starts
/// (or, for its far edge, ends) covering pixels.
[[nodiscard]] int PixelEdge(float edge);

/// The longest side of a picture, in pixels.
inline constexpr int kMaxPictureSide = 16384;

/// An RGBA8 picture that the rasterizer draws into (a frame, a render texture's pixels).
class PixelTarget {
 public:
  PixelTarget() = default;
  PixelTarget(int width, int height);
  /// Negative sizes count as 0, sides above kMaxPictureSide are held to it (with a logged
  /// error). The pixels become transparent black and the clip resets.
  void Resize(int width, int height);
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  /// Row-major, bytes R,G,B,A in memory.
  [[nodiscard]] const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t* Pixels() { return pixels_.data(); }
  /// Transparent black outside the picture.
  [[nodiscard]] Color GetPixel(int x, int y) const;
  /// Fills the clip rectangle.
  void Clear(Color color);

  /// Clips all drawing to a rectangle (pixels); ResetClip draws everywhere again.
  void SetClip(int x, int y, int width, int height);
  void ResetClip();

  /// Alpha-blended ("over") triangles; texture may be nullptr (vertex colours only). Either
  /// winding draws. A pixel is covered when its centre is inside (top-left rule on edges), so
  /// triangles sharing an edge never draw a pixel twice. Indices out of range are skipped.
  void DrawTriangles(std::span<const RasterVertex> vertices, std::span<const uint32_t> indices,
                     const Texture2D* texture);
  /// A convex quad with corners in order (either winding), drawn as one shape: the pixels of
  /// the two triangles 0-1-2 and 0-2-3, each once. Colours and uv are planes through corners
  /// 0, 1 and 2, exact for a parallelogram (a placed rectangle); any other quad is drawn as
  /// those two triangles.
  void DrawQuad(std::span<const RasterVertex, 4> corners, const Texture2D* texture);
  /// Convenience: an axis-aligned rectangle, optionally textured with the uv rectangle.
  void FillRect(float x, float y, float width, float height, Color color);
  void DrawTexture(float x, float y, float width, float height, const Texture2D& texture,
                   Color tint, Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});

 private:
  /// Fills a convex polygon of 3 or 4 corners, wound so that its area is positive, at
  /// fixed-point positions `x`, `y`; attributes from corners 0, 1 and 2.
  void FillConvex(const RasterVertex* const* corners, const int64_t* x, const int64_t* y, int count,
                  const Texture2D* texture);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;  // half-open
};

/// Writes the target as a PNG (stb_image_write); false and a logged error on failure.
bool SavePng(const PixelTarget& target, const std::filesystem::path& path);

}  // namespace Engine
