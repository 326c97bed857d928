#include "engine/graphics/screen.h"

#include <string>

#include "engine/core/log.h"

namespace Engine {
namespace {
int gWidth = 1280;
int gHeight = 720;
float gDpi = 96;
int gDisplayWidth = 0;  // 0: not told, the screen's size stands in
int gDisplayHeight = 0;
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

int Screen::DisplayWidth() { return gDisplayWidth > 0 ? gDisplayWidth : gWidth; }
int Screen::DisplayHeight() { return gDisplayHeight > 0 ? gDisplayHeight : gHeight; }

void Screen::SetDisplayResolution(int width, int height) {
  const bool told = width >= 1 && height >= 1;
  gDisplayWidth = told ? width : 0;
  gDisplayHeight = told ? height : 0;
}

float Screen::Dpi() { return gDpi; }

void Screen::SetDpi(float dpi) {
  if (dpi > 0) gDpi = dpi;
}

}  // namespace Engine
