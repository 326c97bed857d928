#pragma once
/// Canvases: the roots of UI trees. A canvas maps its tree onto the screen (an overlay in
/// screen pixels), onto a plane in front of a camera, or into the world; its scaler sizes it to
/// the screen.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/graphics/camera.h"

namespace Engine {

class Graphic;
class PixelTarget;
class RectTransform;

enum class RenderMode : int32_t {
  /// Drawn over everything; one canvas unit is `ScaleFactor` screen pixels.
  ScreenSpaceOverlay = 0,
  /// On a plane `PlaneDistance` in front of `WorldCamera`, filling its view; without a camera
  /// it behaves as an overlay.
  ScreenSpaceCamera = 1,
  /// Placed in the world by its own transform; seen through `WorldCamera` (or the main one).
  WorldSpace = 2,
};

class Canvas : public Component {
 public:
  [[nodiscard]] RenderMode GetRenderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
  /// The camera of a camera or world canvas (may be empty).
  [[nodiscard]] Camera* WorldCamera() const;
  void SetWorldCamera(Camera* camera);
  /// Distance of a camera canvas's plane in front of its camera, in world units.
  [[nodiscard]] float PlaneDistance() const { return planeDistance_; }
  void SetPlaneDistance(float distance) { planeDistance_ = distance; }
  /// Canvases draw by ascending order (and later-enabled ones above equal ones); overlays
  /// draw above camera and world canvases.
  [[nodiscard]] int32_t SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int32_t order) { sortingOrder_ = order; }
  /// Screen pixels per canvas unit of a screen-space canvas (set by a `CanvasScaler`).
  [[nodiscard]] float ScaleFactor() const { return scaleFactor_; }
  /// Values of 0 or less (and NaN) are refused and the previous factor kept.
  void SetScaleFactor(float factor);

  /// The outermost canvas above (or at) this one; it decides the mapping of the whole tree.
  [[nodiscard]] Canvas* RootCanvas() const;
  [[nodiscard]] bool IsRootCanvas() const { return RootCanvas() == this; }
  /// The camera that pointer events on this canvas are seen through; nullptr for an overlay.
  [[nodiscard]] Camera* EventCamera() const;

  /// A world point of this canvas's tree to screen pixels (origin bottom left); false when it
  /// is behind the camera.
  [[nodiscard]] bool WorldToScreen(Vector3 world, Vector2& screen) const;
  /// The ray from the eye through a screen point: `origin` and a unit `direction`, in world
  /// space; false when there is no camera to look through and the canvas is not an overlay.
  [[nodiscard]] bool ScreenRay(Vector2 screen, Vector3& origin, Vector3& direction) const;

  /// Root canvases that are active and enabled, in drawing order (the last one on top).
  [[nodiscard]] static std::vector<Canvas*> ActiveRootCanvases();
  /// The same into `out` (cleared first), which keeps its memory from call to call.
  static void ActiveRootCanvases(std::vector<Canvas*>& out);
  /// Lays out every active canvas for the current screen.
  static void ForceUpdateCanvases();
  /// Lays out every canvas and refreshes the controls' tints: what drawing the UI starts with,
  /// run at every frame's end whether the frame is drawn or not.
  static void PrepareFrame();
  /// Places this canvas's root for the current screen, then every element below it.
  void UpdateCanvasLayout();
  /// Draws every active canvas into `target` (the screen's frame), in drawing order. The
  /// frame's UI pass calls it after the cameras.
  static void DrawAll(PixelTarget& target);
  /// The graphics of this canvas's tree that draw, in drawing order (the last one on top).
  [[nodiscard]] std::vector<Graphic*> DrawnGraphics() const;
  /// The same into `graphics` (cleared first).
  void DrawnGraphics(std::vector<Graphic*>& graphics) const;

  void OnEnable() override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  friend class RectTransform;
  void PlaceRoot(RectTransform& rect);
  static void LayOutChildren(const SceneObject& object);
  /// The camera the tree is seen through, or nullptr when it maps straight to pixels.
  [[nodiscard]] Camera* ViewCamera() const;

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100;
  int32_t sortingOrder_ = 0;
  float scaleFactor_ = 1;
  uint64_t enableSerial_ = 0;
};

/// Sizes a screen-space canvas to the screen.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode : int32_t {
    /// The canvas keeps `ScaleFactor` pixels per unit at any screen size.
    ConstantPixelSize = 0,
    /// The canvas grows with the screen relative to `ReferenceResolution`.
    ScaleWithScreenSize = 1,
  };

  ScaleMode UiScaleMode = ScaleMode::ConstantPixelSize;
  /// Pixels per unit with a constant pixel size.
  float ScaleFactor = 1;
  /// The screen size the layout was designed for.
  Vector2 ReferenceResolution{800, 600};
  /// 0 follows the width, 1 the height; between them a blend (in powers of two), so that a
  /// portrait and a landscape screen keep comparable sizes.
  float MatchWidthOrHeight = 0;

  /// The factor for a screen of `width` x `height` pixels.
  [[nodiscard]] float FactorFor(float width, float height) const;
  /// Sets the canvas's factor for the current screen; canvases call it when they lay out.
  void Apply();

  void Serialize(FieldVisitor& v) override;
};

}  // namespace Engine
