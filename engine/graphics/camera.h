#pragma once
/// Cameras: orthographic 2D views of the scene. Each draws the renderers of the layers in its
/// culling mask, in sorting order, lit by the global light, into the screen or into a render
/// texture. The view is centred on the camera's position; its rotation is not used.
///
///   auto* view = Engine::SceneObject::Create("Main Camera");
///   view->SetTag("MainCamera");
///   auto* camera = view->AddComponent<Engine::Camera>();
///   camera->SetOrthographicSize(5);  // ten world units from the bottom to the top
///
/// Screen points are pixels with the origin at the bottom left, as the pointer reports them:
/// the pixel in column x and row y from the bottom covers x..x+1 and y..y+1.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/raster.h"

namespace Engine {

class RenderTexture;
class Renderer;

/// What a camera paints before its renderers.
enum class CameraClearFlags : int32_t {
  /// The scene's sky (RenderSettings::Skybox), or the background colour when there is none.
  Skybox = 1,
  SolidColor = 2,
  /// Nothing: the camera draws over what earlier cameras drew.
  Depth = 3,
  Nothing = 4,
};

class Camera : public Component {
 public:
  Camera();
  /// A copy is a new camera: among cameras of the same depth it draws after the others.
  Camera(const Camera& other);
  ~Camera() override;

  /// Half the view's height in world units; values of 0 or less are refused with a logged
  /// error. The width follows from the target's aspect.
  [[nodiscard]] float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size);
  /// The target's width over its height.
  [[nodiscard]] float Aspect() const;

  [[nodiscard]] Color BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color color) { backgroundColor_ = color; }
  [[nodiscard]] CameraClearFlags ClearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  /// Cameras draw from the lowest depth up; the highest is on top.
  [[nodiscard]] float Depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  /// The object layers drawn; all by default.
  [[nodiscard]] LayerMask CullingMask() const { return cullingMask_; }
  void SetCullingMask(LayerMask mask) { cullingMask_ = mask; }
  /// Where the camera draws: a render texture, or nullptr for the screen.
  [[nodiscard]] RenderTexture* TargetTexture() const;
  void SetTargetTexture(RenderTexture* texture);
  /// Whether post-processing effects apply to this camera's picture.
  [[nodiscard]] bool PostProcessing() const { return postProcessing_; }
  void SetPostProcessing(bool enabled) { postProcessing_ = enabled; }

  /// The size of the target in pixels: the render texture's, or the screen's.
  [[nodiscard]] int PixelWidth() const;
  [[nodiscard]] int PixelHeight() const;

  /// A world point as a screen point of this camera's target (pixels, origin bottom left); z
  /// is the point's distance in front of the camera.
  [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The world point under a screen point, `screen.z` in front of the camera.
  [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;

  /// Whether drawing paints every pixel of the target before the renderers (a solid or sky
  /// clear).
  [[nodiscard]] bool ClearsWholeTarget() const {
    return clearFlags_ == CameraClearFlags::Skybox || clearFlags_ == CameraClearFlags::SolidColor;
  }

  /// Draws the camera's view now into its render texture, or into the screen's frame.
  void Render();
  /// Draws the camera's view into `target`, whatever its own target is.
  void RenderInto(PixelTarget& target);

  /// The enabled camera tagged "MainCamera", else the first enabled camera; nullptr if none.
  [[nodiscard]] static Camera* Main();
  /// The enabled cameras in drawing order: render-texture cameras first, then by depth, then
  /// by creation.
  [[nodiscard]] static std::vector<Camera*> AllCameras();
  /// The same into `out` (cleared first), which keeps its memory from call to call.
  static void AllCameras(std::vector<Camera*>& out);

  void Serialize(FieldVisitor& v) override;

 private:
  /// Paints the clear colour or the sky on the rows of `target` that `coveredRows_` leaves
  /// open.
  void DrawBackground(PixelTarget& target);

  float orthographicSize_ = 5;
  Color backgroundColor_{0.19f, 0.30f, 0.47f, 1};
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  float depth_ = 0;
  LayerMask cullingMask_{-1};
  Ref<RenderTexture> targetTexture_;
  bool postProcessing_ = false;
  uint64_t creationIndex_ = 0;
  // Reused from frame to frame: rows that opaque renderers paint over whole (1 = covered), and
  // the sky's packed colour per row for the size and colours it was made for.
  std::vector<uint8_t> coveredRows_;
  DrawContext drawContext_;
  struct DrawEntry {
    int32_t layer;
    int32_t order;
    uint64_t creation;
    Renderer* renderer;
  };
  std::vector<DrawEntry> drawList_;
  std::vector<Renderer*> sortedRenderers_;
  std::vector<uint32_t> skyRows_;
  Color skyTop_, skyBottom_, skyTint_;
};

}  // namespace Engine
