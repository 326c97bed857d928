#pragma once
/// The frame: every camera draws in order into the screen's picture, then the overlay passes
/// (the screen-space UI) draw on top. The frame loop renders one frame per frame at the
/// screen's resolution while rendering is on; the backend shows it or saves it.
///
///   int id = Engine::Graphics::AddOverlayPass(100, [](Engine::PixelTarget& screen) {
///     screen.FillRect(0, 0, 200, 40, {0, 0, 0, 0.5f});  // a status bar over the scene
///   });

#include <filesystem>
#include <functional>

#include "engine/graphics/raster.h"

namespace Engine {

class Graphics {
 public:
  /// Draws the render-texture cameras, then the screen cameras by depth into `screen`
  /// (cleared to black first), then the overlay passes. The last frame is left as it was.
  static void RenderFrame(PixelTarget& screen);

  /// Adds a pass drawn over the cameras' picture every frame, lower `order` first (equal
  /// orders in the order they were added); returns its id. A pass added while the passes
  /// draw waits for the next frame.
  static int AddOverlayPass(int order, std::function<void(PixelTarget&)> pass);
  /// Unknown ids are ignored; a pass may remove itself while it draws.
  static void RemoveOverlayPass(int id);

  /// The frame the frame loop rendered last (empty before the first).
  [[nodiscard]] static const PixelTarget& LastFrame();
  /// Writes the last frame as a PNG; false and a logged error when there is none or the file
  /// cannot be written.
  static bool SaveScreenshot(const std::filesystem::path& path);

  /// Whether the frame loop renders a frame each frame. Headless test runs switch it off so
  /// logic tests do not pay for pictures nobody looks at.
  static void SetRenderingEnabled(bool enabled);
  [[nodiscard]] static bool RenderingEnabled();
  /// While rendering is off, the frame loop still renders the coming frame (one that will be
  /// looked at: a shot of it is taken). Drawing changes nothing but the picture, so a run that
  /// renders only the frames it saves takes the same pictures as one that renders them all.
  static void RequestFrame();
  /// While rendering is off, the frame loop also renders a frame in which the application was
  /// asked to quit: the last frame of a run, for a screenshot of it.
  static void SetRenderFinalFrame(bool enabled);
};

namespace internal {
/// The screen's picture, sized to the screen: what the frame loop renders into.
PixelTarget& ScreenFrame();
}  // namespace internal

}  // namespace Engine
