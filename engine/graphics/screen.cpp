#include "engine/graphics/screen.h"

#include <string>

#include "engine/core/log.h"

namespace Engine {
namespace {
int gWidth = 1280;
int gHeight = 720;
float gDpi = 96;
}  // namespace

int Screen::Width() { return gWidth; }
int Screen::Height() { return gHeight; }

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("Screen resolution " + std::to_string(width) + "x" + std::to_string(height) +
               " has no pixels; keeping " + std::to_string(gWidth) + "x" + std::to_string(gHeight) +
               ".");
    return;
  }
  gWidth = width;
  gHeight = height;
}

float Screen::Dpi() { return gDpi; }

void Screen::SetDpi(float dpi) {
  if (dpi > 0) gDpi = dpi;
}

}  // namespace Engine
