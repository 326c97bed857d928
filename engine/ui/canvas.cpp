/*
 * Places UI trees on the screen, in front of a camera or in the world, and draws them. An enabled
 * canvas enters a shared registry; each layout or draw pass takes a sorted snapshot of its root
 * canvases. Layout runs top down from the root rectangle, and drawing then walks the same tree,
 * applying group alpha and clip boxes before a graphic paints. Layout must come first, so
 * PrepareFrame runs at every frame's end and again at the start of DrawAll. A scaler feeds its
 * factor into the canvas just before the root is placed.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/screen.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/internal/ui_state.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace Engine {
namespace {

// Drops this canvas and, in the same sweep, entries whose canvas is gone, so the registry does not
// grow with dead references.
void Forget(const Canvas* canvas) {
  std::erase_if(internal::Ui().canvases, [canvas](const Ref<Canvas>& ref) {
    Canvas* target = ref.Get();
    return target == nullptr || target == canvas;
  });
}

// Depth first, parent before children, so a child paints over its parent and a later sibling over
// an earlier one. An inactive object cuts off its whole subtree, while a disabled graphic is
// skipped alone and its children still count. Nested canvases are walked like other objects; their
// sorting order has no effect here.
void CollectGraphics(const SceneObject& object, std::vector<Graphic*>& out) {
  if (!object.ActiveInHierarchy()) return;
  for (const auto& component : object.Components()) {
    auto* graphic = internal::ComponentCast<Graphic>(component.get());
    if (graphic != nullptr && graphic->IsActiveAndEnabled()) out.push_back(graphic);
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectGraphics(*object.Child(i), out);
}

/// Lays the UI out for every frame's end, drawn or not: what the game reads of the UI (where a
/// button is, its tint) must not depend on whether anyone looks at the frame. Keeps the lists
/// that laying out and drawing fill each frame.
class CanvasFrame final : public Subsystem {
 public:
  CanvasFrame() { Runtime::Subscribe(FramePhase::Render, this); }
  void Run(FramePhase /*phase*/) override { Canvas::PrepareFrame(); }

  /// A list to fill, or nullptr while it is in use (a walk that starts another one).
  std::vector<Canvas*>* TakeRoots(bool drawing) {
    // Layout and drawing have separate lists and flags, so a graphic that forces a layout while
    // being drawn does not overwrite the list DrawAll is iterating.
    bool& busy = drawing ? drawRootsBusy_ : layoutRootsBusy_;
    if (busy) return nullptr;
    busy = true;
    return drawing ? &drawRoots_ : &layoutRoots_;
  }
  void GiveBack(bool drawing) { (drawing ? drawRootsBusy_ : layoutRootsBusy_) = false; }
  std::vector<Graphic*>& Graphics() { return graphics_; }

 private:
  std::vector<Canvas*> layoutRoots_, drawRoots_;
  bool layoutRootsBusy_ = false, drawRootsBusy_ = false;
  std::vector<Graphic*> graphics_;
};

/// The active root canvases for a walk, in a reused list when it is free.
class RootsWalk {
 public:
  // When the shared list is taken, frame_ is reset to null and own_ is filled instead. The
  // destructor reads that null as "nothing borrowed", so an inner walk cannot release the list an
  // outer one still uses.
  explicit RootsWalk(bool drawing) : drawing_(drawing) {
    frame_ = &Runtime::Get<CanvasFrame>();
    list_ = frame_->TakeRoots(drawing);
    if (list_ == nullptr) {
      frame_ = nullptr;
      list_ = &own_;
    }
    Canvas::ActiveRootCanvases(*list_);
  }
  ~RootsWalk() {
    if (frame_ != nullptr) frame_->GiveBack(drawing_);
  }
  // A copy would give the borrowed list back twice and could point into another walk's own_.
  RootsWalk(const RootsWalk&) = delete;
  RootsWalk& operator=(const RootsWalk&) = delete;
  [[nodiscard]] const std::vector<Canvas*>& List() const { return *list_; }

 private:
  bool drawing_;
  CanvasFrame* frame_ = nullptr;
  std::vector<Canvas*>* list_ = nullptr;
  std::vector<Canvas*> own_;
};

}  // namespace

Camera* Canvas::WorldCamera() const { return worldCamera_.Get(); }

void Canvas::SetWorldCamera(Camera* camera) { worldCamera_ = camera; }

// The root's mode and camera decide, so a nested canvas's own settings are ignored. Only a world
// canvas falls back to the main camera.
Camera* Canvas::ViewCamera() const {
  const Canvas* root = RootCanvas();
  switch (root->renderMode_) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return root->worldCamera_.Get();  // without one it stays an overlay
    case RenderMode::WorldSpace:
      return root->worldCamera_ ? root->worldCamera_.Get() : Camera::Main();
  }
  return nullptr;
}

void Canvas::SetScaleFactor(float factor) {
  // Written as a negated comparison so that NaN, which fails every ordering test, is refused too;
  // infinity needs the second check.
  if (!(factor > 0) || !std::isfinite(factor)) {
    Log::Error("Canvas \"" + Name() + "\" was given the scale factor " + std::to_string(factor) +
               "; it must be a positive number. Keeping " + std::to_string(scaleFactor_) + ".");
    return;
  }
  scaleFactor_ = factor;
}

// Climbs to the top without stopping at the first hit, so the last enabled canvas found wins. With
// A above B above C and B disabled, C's root is A. A canvas with no scene object or no enabled
// canvas above is its own root, even when disabled itself.
Canvas* Canvas::RootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (SceneObject* o = GetSceneObject() ? GetSceneObject()->Parent() : nullptr; o != nullptr;
       o = o->Parent()) {
    if (Canvas* c = o->GetComponent<Canvas>(); c != nullptr && c->Enabled()) root = c;
  }
  return root;
}

Camera* Canvas::EventCamera() const {
  const Canvas* root = RootCanvas();
  if (root->renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
  return root->ViewCamera();
}

// Without a camera, world x and y are taken as pixels, which matches how PlaceRoot scales an
// overlay. `screen` is written even when the result is false.
bool Canvas::WorldToScreen(Vector3 world, Vector2& screen) const {
  const Camera* camera = ViewCamera();
  if (camera == nullptr) {
    screen = world.XY();
    return true;
  }
  const Vector3 point = camera->WorldToScreenPoint(world);
  screen = point.XY();
  return point.z >= 0;
}

bool Canvas::ScreenRay(Vector2 screen, Vector3& origin, Vector3& direction) const {
  const Camera* camera = ViewCamera();
  if (camera == nullptr) {
    if (RootCanvas()->renderMode_ == RenderMode::WorldSpace) return false;
    // Overlay elements are placed at z = 0, so a ray starting at -1 and heading along +z meets
    // them at distance 1.
    origin = {screen.x, screen.y, -1};
    direction = {0, 0, 1};
    return true;
  }
  // Two depths along the same screen point give the line of sight for either projection.
  const Vector3 near = camera->ScreenToWorldPoint({screen.x, screen.y, 1});
  const Vector3 far = camera->ScreenToWorldPoint({screen.x, screen.y, 2});
  const Vector3 along = far - near;
  // Coinciding points give no direction to normalize.
  if (along.SqrMagnitude() <= 0) return false;
  direction = along.Normalized();
  // Backs up one unit from the depth 1 point, so that things nearer than that depth can still be
  // hit.
  origin = near - direction;
  return true;
}

void Canvas::PlaceRoot(RectTransform& rect) {
  // The scaler has to run first, because scaleFactor_ is read below to size the rectangle.
  if (CanvasScaler* scaler = GetComponent<CanvasScaler>();
      scaler != nullptr && scaler->IsActiveAndEnabled())
    scaler->Apply();
  if (renderMode_ == RenderMode::WorldSpace) {
    rect.ApplyLayout();  // placed by its own transform, sized by its own rectangle
    return;
  }
  const float width = static_cast<float>(Screen::Width());
  const float height = static_cast<float>(Screen::Height());
  const float s = scaleFactor_;
  // With both anchors on one point, sizeDelta_ is the whole size. A 1920 x 1080 screen at factor 2
  // gives 960 x 540 units, and the scale set further down brings them back to 1920 x 1080 pixels.
  rect.anchorMin_ = rect.anchorMax_ = {0, 0};
  rect.sizeDelta_ = {width / s, height / s};
  rect.anchoredPosition_ = {};
  rect.placed_ = false;
  const Vector2 pivot = rect.pivot_;
  if (const Camera* camera = ViewCamera(); camera != nullptr && camera->GetTransform() != nullptr) {
    // The plane fills the camera's view at the plane distance; one pixel there is `unit`.
    const float d = planeDistance_;
    // Differences between neighbouring pixels at the plane's depth give the world length of one
    // pixel, whatever the camera's projection.
    const Vector3 center = camera->ScreenToWorldPoint({width / 2, height / 2, d});
    const Vector3 right = camera->ScreenToWorldPoint({width / 2 + 1, height / 2, d}) - center;
    const Vector3 up = camera->ScreenToWorldPoint({width / 2, height / 2 + 1, d}) - center;
    const float unit = right.Magnitude();
    // The transform sits at the pivot, not the centre. Pivot (0.5, 0.5) adds nothing; pivot (0, 0)
    // at 1920 x 1080 moves it 960 pixels left and 540 down.
    const Vector3 placed =
        center + right * ((pivot.x - 0.5f) * width) + up * ((pivot.y - 0.5f) * height);
    rect.SetPositionAndRotation(placed, camera->GetTransform()->Rotation());
    // Dividing by the parent's world scale cancels it, so the canvas fills the view under a scaled
    // parent too. With 0.01 world units per pixel and factor 2, one canvas unit spans 0.02.
    const Vector3 parentScale =
        rect.Parent() != nullptr ? rect.Parent()->LossyScale() : Vector3::One();
    rect.SetLocalScale(
        {unit * s / parentScale.x, unit * s / parentScale.y, unit * s / parentScale.z});
    return;
  }
  // An overlay's world units are screen pixels, so its elements' positions read as pixels.
  rect.SetPositionAndRotation({width * pivot.x, height * pivot.y, 0}, Quaternion::Identity());
  const Vector3 parentScale =
      rect.Parent() != nullptr ? rect.Parent()->LossyScale() : Vector3::One();
  // Depth is not multiplied by the factor, so world z stays at one to one.
  rect.SetLocalScale({s / parentScale.x, s / parentScale.y, 1 / parentScale.z});
}

// Meant for a root canvas: PlaceRoot fits the rectangle to the whole screen without looking for a
// canvas above.
void Canvas::UpdateCanvasLayout() {
  SceneObject* owner = GetSceneObject();
  if (owner == nullptr) return;
  if (auto* rect = RectTransform::Of(owner->GetTransform())) PlaceRoot(*rect);
  LayOutChildren(*owner);
}

// Inactive children are laid out too, and objects without a RectTransform are passed through to
// reach those below. A nested canvas is placed as an ordinary element.
void Canvas::LayOutChildren(const SceneObject& object) {
  // Top down, so every parent's rectangle is current when its children are placed.
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    const SceneObject& child = *object.Child(i);
    if (const auto* rect = RectTransform::Of(child.GetTransform())) rect->ApplyLayout();
    LayOutChildren(child);
  }
}

std::vector<Canvas*> Canvas::ActiveRootCanvases() {
  std::vector<Canvas*> canvases;
  ActiveRootCanvases(canvases);
  return canvases;
}

// Fills a snapshot, so canvases that enable or disable during a walk change the registry and not
// the list being iterated.
void Canvas::ActiveRootCanvases(std::vector<Canvas*>& canvases) {
  canvases.clear();
  for (const Ref<Canvas>& ref : internal::Ui().canvases) {
    Canvas* c = ref.Get();
    if (c != nullptr && c->IsActiveAndEnabled() && c->IsRootCanvas()) canvases.push_back(c);
  }
  // Enable serials differ, so the order is total and needs no stable (allocating) sort.
  std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    const bool aOverlay = a->renderMode_ == RenderMode::ScreenSpaceOverlay;
    const bool bOverlay = b->renderMode_ == RenderMode::ScreenSpaceOverlay;
    // Non-overlays sort first and so end up underneath: a world canvas of order 50 is still below
    // an overlay of order 0. Only the stored mode counts, so a camera canvas without a camera
    // sorts below overlays as well.
    if (aOverlay != bOverlay) return bOverlay;
    if (a->sortingOrder_ != b->sortingOrder_) return a->sortingOrder_ < b->sortingOrder_;
    return a->enableSerial_ < b->enableSerial_;
  });
}

void Canvas::ForceUpdateCanvases() {
  const RootsWalk roots(false);
  for (Canvas* canvas : roots.List()) canvas->UpdateCanvasLayout();
}

std::vector<Graphic*> Canvas::DrawnGraphics() const {
  std::vector<Graphic*> graphics;
  DrawnGraphics(graphics);
  return graphics;
}

// Takes no account of group alpha or clipping, so it can list graphics that DrawAll skips.
void Canvas::DrawnGraphics(std::vector<Graphic*>& graphics) const {
  graphics.clear();
  if (const SceneObject* owner = GetSceneObject()) CollectGraphics(*owner, graphics);
}

void Canvas::DrawAll(PixelTarget& target) {
  PrepareFrame();
  const RootsWalk roots(true);
  std::vector<Graphic*>& graphics = Runtime::Get<CanvasFrame>().Graphics();
  // Asked once per pass, which spares a clip lookup per graphic when no clip is enabled.
  const bool clips = RectClip::AnyEnabled();
  for (Canvas* canvas : roots.List()) {
    graphics.clear();
    if (const SceneObject* owner = canvas->GetSceneObject()) CollectGraphics(*owner, graphics);
    for (Graphic* graphic : graphics) {
      const RectTransform* rect = graphic->GetRectTransform();
      SceneObject* owner = graphic->GetSceneObject();
      if (rect == nullptr || owner == nullptr) continue;
      // Nested groups multiply: two at 0.5 leave 0.25. At zero nothing would show, so the painting
      // is skipped.
      const float alpha = CanvasGroup::GroupAlpha(*owner);
      if (alpha <= 0) continue;
      PixelBox box;
      const bool clipped = clips && RectClip::ClipOf(*owner, target.Height(), box);
      if (clipped) {
        if (box.Empty()) continue;
        target.SetClip(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
      }
      UiPainter painter(target, *canvas, *rect, alpha);
      // One failing graphic is logged and the rest still draw; catching here also lets the clip
      // reset below run.
      try {
        graphic->OnDraw(painter);
      } catch (const std::exception& e) {
        Log::Error("Drawing \"" + owner->Name() + "\" failed: " + e.what());
      }
      if (clipped) target.ResetClip();
    }
  }
}

void Canvas::PrepareFrame() {
  ForceUpdateCanvases();
  Selectable::RefreshAllTints();
}

void Canvas::OnEnable() {
  internal::UiState& ui = internal::Ui();
  // The UI draws over the cameras' picture; one pass of the run serves every canvas.
  if (ui.overlayPass == 0)
    ui.overlayPass = Graphics::AddOverlayPass(100, [](PixelTarget& frame) { DrawAll(frame); });
  (void)Runtime::Get<CanvasFrame>();
  // Removing any earlier entry first keeps each canvas in the registry once.
  Forget(this);
  // A fresh serial at every enable puts a re-enabled canvas above others of equal sorting order.
  enableSerial_ = ++ui.nextCanvasSerial;
  ui.canvases.emplace_back(this);
}

// The overlay pass and CanvasFrame stay registered; with no canvases left they walk an empty list.
void Canvas::OnDisable() { Forget(this); }

// enableSerial_ is left out because OnEnable assigns it anew.
void Canvas::Serialize(FieldVisitor& v) {
  Field(v, "renderMode", renderMode_);
  Field(v, "worldCamera", worldCamera_);
  Field(v, "planeDistance", planeDistance_);
  Field(v, "sortingOrder", sortingOrder_);
  Field(v, "scaleFactor", scaleFactor_);
}

// ---------------------------------------------------------------- CanvasScaler

float CanvasScaler::FactorFor(float width, float height) const {
  if (UiScaleMode == ScaleMode::ConstantPixelSize) return ScaleFactor;
  if (!(ReferenceResolution.x > 0) || !(ReferenceResolution.y > 0) || !(width > 0) || !(height > 0))
    return 1;
  // Blending the logarithms keeps a 2x wider and 2x lower screen at the same scale at 0.5.
  const float logWidth = std::log2(width / ReferenceResolution.x);
  const float logHeight = std::log2(height / ReferenceResolution.y);
  const float match = Mathf::Clamp01(MatchWidthOrHeight);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Apply() {
  Canvas* canvas = GetComponent<Canvas>();
  if (canvas == nullptr || canvas->GetRenderMode() == RenderMode::WorldSpace) return;
  const float factor =
      FactorFor(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  // Filters bad factors before SetScaleFactor, which would otherwise log an error at every layout.
  if (factor > 0 && std::isfinite(factor) && factor != canvas->ScaleFactor())
    canvas->SetScaleFactor(factor);
}

void CanvasScaler::Serialize(FieldVisitor& v) {
  Field(v, "uiScaleMode", UiScaleMode);
  Field(v, "scaleFactor", ScaleFactor);
  Field(v, "referenceResolution", ReferenceResolution);
  Field(v, "matchWidthOrHeight", MatchWidthOrHeight);
}

}  // namespace Engine
