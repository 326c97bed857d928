/*
 * Owns an SDL window, its renderer and one streaming texture. Open builds the first two or
 * nothing; Present creates the texture when the first frame comes and again whenever the frame
 * size changes, copies the pixels in and stretches them over the window. Apply carries out
 * resolution requests and reports the resulting full-screen state to Screen.
 */
#include "engine/backend/sdl_window.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace Engine {

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings) {
  const Uint32 flags = (settings.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                       (settings.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       settings.width, settings.height, flags);
  SDL_Renderer* renderer =
      window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  // Covers both failures, since no renderer is made without a window. The error is logged before
  // the clean-up, which could replace SDL's message.
  if (renderer == nullptr) {
    Log::Error(std::string("The window could not open: ") + SDL_GetError());
    if (window != nullptr) SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer));
}

SdlWindow::~SdlWindow() {
  // The texture belongs to the renderer and the renderer to the window, so they go in that order.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void SdlWindow::PixelSize(int& width, int& height) const {
  width = 0;
  height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
    SDL_GetWindowSize(window_, &width, &height);
}

void SdlWindow::Apply(const ResolutionRequest& request) {
  if (SDL_SetWindowFullscreen(window_, request.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Error(std::string("The window cannot switch full screen: ") + SDL_GetError());
  // The size matters only for a window, so it is set after full screen has been left.
  if (!request.fullScreen) SDL_SetWindowSize(window_, request.size.width, request.size.height);
  // Read back from the window rather than taken from the request, so that a refused switch is not
  // recorded as done.
  Screen::SetFullScreenState((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

std::vector<Resolution> SdlWindow::DisplayModes() const {
  std::vector<Resolution> modes;
  const int display = SDL_GetWindowDisplayIndex(window_);
  const int count = display >= 0 ? SDL_GetNumDisplayModes(display) : 0;
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    const Resolution size{mode.w, mode.h};
    // Modes that differ only in refresh rate or pixel format share a size: 1920 x 1080 at 60 and
    // at 144 Hz is listed once.
    if (std::find(modes.begin(), modes.end(), size) == modes.end()) modes.push_back(size);
  }
  return modes;  // SDL lists them largest first
}

void SdlWindow::Present(const PixelTarget& frame) {
  if (frame.Width() > 0 && frame.Height() > 0) {
    if (textureWidth_ != frame.Width() || textureHeight_ != frame.Height()) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      // Tried once per size: a refusal is reported once, not every frame.
      // RGBA32 is bytes R, G, B, A in memory on any machine: the frame's own layout.
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                   frame.Width(), frame.Height());
      textureWidth_ = frame.Width();
      textureHeight_ = frame.Height();
      if (texture_ == nullptr)
        Log::Error(std::string("The window cannot show frames: ") + SDL_GetError());
    }
    // The last argument is the bytes per row, 4 for each pixel: 1280 * 4 = 5120.
    if (texture_ != nullptr)
      SDL_UpdateTexture(texture_, nullptr, frame.Pixels(), frame.Width() * 4);
  }
  // The back buffer's contents are undefined after a present, so it is cleared each time; without
  // a texture the window is plain black.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace Engine
