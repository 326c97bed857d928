#include <string>

#include "engine/core/log.h"
#include "engine/graphics/raster.h"

// The writer's functions stay private to this file, so another copy elsewhere cannot clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Engine {

bool SavePng(const PixelTarget& target, const std::filesystem::path& path) {
  if (target.Width() <= 0 || target.Height() <= 0) {
    Log::Error("Cannot write \"" + path.string() + "\": the picture has no pixels.");
    return false;
  }
  const int ok = stbi_write_png(path.string().c_str(), target.Width(), target.Height(), 4,
                                target.Pixels(), target.Width() * 4);
  if (ok == 0) {
    Log::Error("Could not write the PNG \"" + path.string() +
               "\": check that its folder exists and can be written.");
    return false;
  }
  return true;
}

}  // namespace Engine
