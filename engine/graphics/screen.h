#pragma once
/// The screen: the size in pixels of the frame the cameras and the UI draw, as the window (or a
/// headless run) has it now.

#include <optional>
#include <vector>

namespace Engine {

/// A size in pixels that the screen can take.
struct Resolution {
  int width = 0;
  int height = 0;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

/// A switch of the screen's size or full-screen state, waiting for the backend.
struct ResolutionRequest {
  Resolution size;
  bool fullScreen = false;
};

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

  /// The display's sizes, largest first; set by the backend (empty without a display).
  [[nodiscard]] static const std::vector<Resolution>& Resolutions();
  static void SetResolutions(std::vector<Resolution> resolutions);
  /// Whether the window fills the display; set by the backend.
  [[nodiscard]] static bool FullScreen();
  static void SetFullScreenState(bool fullScreen);
  /// Asks for a window of `width`×`height` pixels, full screen or not. A window switches
  /// between frames; without a window the frame takes the size at once.
  static void RequestResolution(int width, int height, bool fullScreen);
  /// The backend's side: the latest request since the last call, if any.
  [[nodiscard]] static std::optional<ResolutionRequest> TakeRequest();
  /// Whether a backend with a window takes the requests (otherwise they apply at once).
  static void SetWindowed(bool windowed);
};

}  // namespace Engine
