#include "engine/graphics/screen.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace Engine {
namespace {
int gWidth = 1280;
int gHeight = 720;
float gDpi = 96;
int gDisplayWidth = 0;  // 0: not told, the screen's size stands in
int gDisplayHeight = 0;
std::vector<Resolution> gResolutions;
bool gFullScreen = false;
bool gWindowed = false;
std::optional<ResolutionRequest> gRequest;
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

const std::vector<Resolution>& Screen::Resolutions() { return gResolutions; }
void Screen::SetResolutions(std::vector<Resolution> resolutions) {
  gResolutions = std::move(resolutions);
}

bool Screen::FullScreen() { return gFullScreen; }
void Screen::SetFullScreenState(bool fullScreen) { gFullScreen = fullScreen; }

void Screen::RequestResolution(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1) {
    Log::Error("Cannot switch the screen to " + std::to_string(width) + "x" +
               std::to_string(height) + "; it keeps its size.");
    return;
  }
  if (!gWindowed) {
    SetResolution(width, height);
    gFullScreen = fullScreen;
    return;
  }
  gRequest = ResolutionRequest{{width, height}, fullScreen};
}

std::optional<ResolutionRequest> Screen::TakeRequest() {
  return std::exchange(gRequest, std::nullopt);
}

void Screen::SetWindowed(bool windowed) { gWindowed = windowed; }

}  // namespace Engine
