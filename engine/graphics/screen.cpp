/*
 * Holds the screen and display settings in one per-run state behind static methods. A requested
 * size takes one of two ways: without a window it changes the state at once, with one it waits
 * until the backend collects it through TakeRequest.
 */
#include "engine/graphics/screen.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {
struct ScreenState final : Subsystem {
  int width = 1280;
  int height = 720;
  float dpi = 96;
  int displayWidth = 0;  // 0: not told, the screen's size stands in
  int displayHeight = 0;
  std::vector<Resolution> resolutions;
  bool fullScreen = false;
  bool windowed = false;
  std::optional<ResolutionRequest> request;
};
ScreenState& S() { return Runtime::Get<ScreenState>(); }
}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("Screen resolution " + std::to_string(width) + "x" + std::to_string(height) +
               " has no pixels; keeping " + std::to_string(S().width) + "x" +
               std::to_string(S().height) + ".");
    return;
  }
  S().width = width;
  S().height = height;
}

int Screen::DisplayWidth() { return S().displayWidth > 0 ? S().displayWidth : S().width; }
int Screen::DisplayHeight() { return S().displayHeight > 0 ? S().displayHeight : S().height; }

void Screen::SetDisplayResolution(int width, int height) {
  // Both sides must be valid or both are forgotten: 1920x0 stores 0x0, so the display's width and
  // height never come from different sources.
  const bool told = width >= 1 && height >= 1;
  S().displayWidth = told ? width : 0;
  S().displayHeight = told ? height : 0;
}

float Screen::Dpi() { return S().dpi; }

void Screen::SetDpi(float dpi) {
  // NaN fails this comparison too and is ignored.
  if (dpi > 0) S().dpi = dpi;
}

const std::vector<Resolution>& Screen::Resolutions() { return S().resolutions; }
void Screen::SetResolutions(std::vector<Resolution> resolutions) {
  S().resolutions = std::move(resolutions);
}

bool Screen::FullScreen() { return S().fullScreen; }
void Screen::SetFullScreenState(bool fullScreen) { S().fullScreen = fullScreen; }

void Screen::RequestResolution(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1) {
    Log::Error("Cannot switch the screen to " + std::to_string(width) + "x" +
               std::to_string(height) + "; it keeps its size.");
    return;
  }
  if (!S().windowed) {
    SetResolution(width, height);
    S().fullScreen = fullScreen;
    return;
  }
  // Replaces a request still waiting. Width, Height and FullScreen keep their old values until
  // their setters are called.
  S().request = ResolutionRequest{{width, height}, fullScreen};
}

std::optional<ResolutionRequest> Screen::TakeRequest() {
  // The exchange empties the slot, so a request is handed out once; moving from the optional would
  // leave it set.
  return std::exchange(S().request, std::nullopt);
}

void Screen::SetWindowed(bool windowed) { S().windowed = windowed; }

}  // namespace Engine
