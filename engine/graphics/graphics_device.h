#pragma once
/// Operations on whole textures, as a graphics device offers them: region copies between
/// textures and blits of one texture over a render texture, plain or through a material's
/// pixel program. Positions count texel rows from the bottom of a texture, as world y points
/// up; textures keep row 0 at the top in memory.
///
///   // Stamp a decal's lower-left 8x8 texels at (20, 4) of a canvas, then blend the layer over.
///   Engine::GraphicsDevice::CopyTexture(decal, 0, 0, 8, 8, layer, 20, 4);
///   Engine::GraphicsDevice::Blit(layer, canvas, overMaterial);

#include "engine/graphics/material.h"
#include "engine/graphics/texture2d.h"

namespace Engine {

class GraphicsDevice {
 public:
  /// Copies the `width` x `height` texels of `source` from (`srcX`, `srcY`) into
  /// `destination` at (`dstX`, `dstY`), replacing what was there. The parts that fall outside
  /// either texture are cut off; an empty region copies nothing. Overlapping regions of one
  /// texture copy as if through a scratch texture.
  static void CopyTexture(const Texture2D& source, int srcX, int srcY, int width, int height,
                          Texture2D& destination, int dstX, int dstY);
  /// The whole of `source` into `destination` from their lower-left corners.
  static void CopyTexture(const Texture2D& source, Texture2D& destination);

  /// Stretches `source` over the whole of `destination`, replacing it: texel for texel when the
  /// sizes match, otherwise filtered by the source's filter mode.
  static void Blit(const Texture2D& source, RenderTexture& destination);
  /// Runs `material`'s blit program (Material::kOver, kPremultipliedAdd, kGaussianBlur,
  /// kBilinearScale) with `source` stretched over `destination`. An unknown program is a
  /// plain blit, with a logged error.
  static void Blit(const Texture2D& source, RenderTexture& destination, const Material& material);
};

namespace internal {
/// Blends `count` texels of `source` "over" `target` (straight alpha, exact to 8 bits).
void OverRow(uint32_t* target, const uint32_t* source, int count);
}  // namespace internal

}  // namespace Engine
