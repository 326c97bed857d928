#pragma once
/// The game's window: shows the rasterizer's frames through an SDL streaming texture, with
/// vsync. Kept apart from the rasterizer, which knows nothing of windows.

#include <SDL.h>

#include <memory>
#include <string>

#include <vector>

#include "engine/graphics/raster.h"
#include "engine/graphics/screen.h"

namespace Engine {

struct WindowSettings {
  std::string title;
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool fullScreen = false;
};

class SdlWindow {
 public:
  /// Opens the window (SDL's video must be initialised); nullptr and a logged error when the
  /// platform refuses.
  static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  [[nodiscard]] SDL_Window* Handle() const { return window_; }
  /// The drawable size in pixels, which the frames should have.
  void PixelSize(int& width, int& height) const;
  /// Switches to the requested size, or in or out of full screen on the window's display.
  void Apply(const ResolutionRequest& request);
  /// The sizes the window's display offers, largest first, each once.
  [[nodiscard]] std::vector<Resolution> DisplayModes() const;
  /// Shows `frame`, stretched to the window if their sizes differ.
  void Present(const PixelTarget& frame);

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
};

}  // namespace Engine
