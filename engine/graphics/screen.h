#pragma once
/// The screen: the size in pixels of the frame the cameras and the UI draw, as the window (or a
/// headless run) has it now.

namespace Engine {

class Screen {
 public:
  [[nodiscard]] static int Width();
  [[nodiscard]] static int Height();
  /// Set by the backend (the window's size in pixels); 1280×720 until then. Sizes below 1
  /// are refused with a logged error and the previous resolution kept.
  static void SetResolution(int width, int height);
  /// The display's own resolution, which a window may be smaller than; the screen's size where
  /// the backend has not told it (a headless run).
  [[nodiscard]] static int DisplayWidth();
  [[nodiscard]] static int DisplayHeight();
  /// Set by the backend; a size below 1 forgets it, so that the screen's size stands in.
  static void SetDisplayResolution(int width, int height);
  /// Dots per inch of the display; 96 where the platform does not tell.
  [[nodiscard]] static float Dpi();
  /// Set by the backend; values of 0 or less are ignored.
  static void SetDpi(float dpi);
};

}  // namespace Engine
