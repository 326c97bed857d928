#include <string>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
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
  // Encoded in memory first: the library's own file output checks no write, so a full disk
  // would leave an empty picture and report success.
  std::string bytes;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  if (stbi_write_png_to_func(append, &bytes, target.Width(), target.Height(), 4, target.Pixels(),
                             target.Width() * 4) == 0) {
    Log::Error("Could not write the PNG \"" + path.string() + "\": it could not be encoded.");
    return false;
  }
  std::string error;
  if (!WriteFileInPlace(path, bytes, error)) {
    Log::Error("Could not write the PNG \"" + path.string() + "\": " + error +
               ". Check that its folder exists and can be written, and that the disk has room.");
    return false;
  }
  return true;
}

}  // namespace Engine
