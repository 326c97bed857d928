/*
 * Maps world units to pixels for an orthographic view and draws the visible renderers into a
 * render texture or the screen frame. Cameras enter a per-run list when constructed, from which
 * Main and AllCameras pick the active ones. RenderInto culls renderers, notes the rows that opaque
 * ones cover, sorts the rest into drawing order, fills the uncovered rows with background and then
 * draws. The draw lists, row flags and sky colours live in the camera between frames, so their
 * memory is reused.
 */
#include "engine/graphics/camera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/global_light2d.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/render_settings.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite_mask.h"
#include "engine/graphics/texture2d.h"

namespace Engine {
namespace {
/// Every camera of the run, in creation order.
struct CameraList final : Subsystem {
  // Not owned: the constructors add each camera and its destructor takes it out.
  std::vector<Camera*> cameras;
  // Each value is handed out once, which lets it settle ties between cameras of equal depth.
  uint64_t nextCreationIndex = 1;
};
CameraList& Cameras() { return Runtime::Get<CameraList>(); }

struct View {
  float scale;  // pixels per world unit
  float width, height;
  Vector3 centre;
};

// The height spans twice the orthographic size: 1080 rows at size 5 give 108 pixels per unit. Just
// the transform's position is used, so turning or scaling the camera does not change the view.
View ViewOf(const Camera& camera, int width, int height) {
  const Transform* transform = camera.GetTransform();
  return {static_cast<float>(height) / (2 * camera.OrthographicSize()), static_cast<float>(width),
          static_cast<float>(height), transform != nullptr ? transform->Position() : Vector3{}};
}
}  // namespace

Camera::Camera() : creationIndex_(Cameras().nextCreationIndex++) {
  Cameras().cameras.push_back(this);
}

// Spelled out because a copy needs its own creation index and its own place in the list. A new
// setting must be added here by hand; the per-frame buffers start empty.
Camera::Camera(const Camera& other)
    : Component(other),
      orthographicSize_(other.orthographicSize_),
      backgroundColor_(other.backgroundColor_),
      clearFlags_(other.clearFlags_),
      depth_(other.depth_),
      cullingMask_(other.cullingMask_),
      targetTexture_(other.targetTexture_),
      postProcessing_(other.postProcessing_),
      creationIndex_(Cameras().nextCreationIndex++) {
  Cameras().cameras.push_back(this);
}

Camera::~Camera() {
  CameraList* list = Runtime::Find<CameraList>();  // none when the camera outlives its run
  if (list == nullptr) return;
  auto it = std::find(list->cameras.begin(), list->cameras.end(), this);
  if (it != list->cameras.end()) list->cameras.erase(it);
}

void Camera::SetOrthographicSize(float size) {
  // The negated comparison also rejects NaN. A size of 0 would make ViewOf divide by zero.
  if (!(size > 0) || !std::isfinite(size)) {
    Log::Error("Camera \"" + Name() + "\": an orthographic size of " + std::to_string(size) +
               " shows nothing; it must be above 0. Keeping " + std::to_string(orthographicSize_) +
               ".");
    return;
  }
  orthographicSize_ = size;
}

float Camera::Aspect() const {
  // A height of 0 is treated as 1 to avoid dividing by zero.
  return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(PixelHeight(), 1));
}

RenderTexture* Camera::TargetTexture() const { return targetTexture_.Get(); }
void Camera::SetTargetTexture(RenderTexture* texture) { targetTexture_ = texture; }

int Camera::PixelWidth() const {
  const RenderTexture* texture = TargetTexture();
  return texture != nullptr ? texture->Descriptor().width : Screen::Width();
}

int Camera::PixelHeight() const {
  const RenderTexture* texture = TargetTexture();
  return texture != nullptr ? texture->Descriptor().height : Screen::Height();
}

// On a 1920 by 1080 target at size 5, with the camera at the origin, world (1, 2) becomes (108 +
// 960, 216 + 540) = (1068, 756). Here y grows upwards as in the world, and z is the offset from
// the camera.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const View view = ViewOf(*this, PixelWidth(), PixelHeight());
  return {(world.x - view.centre.x) * view.scale + view.width * 0.5f,
          (world.y - view.centre.y) * view.scale + view.height * 0.5f, world.z - view.centre.z};
}

// The inverse of WorldToScreenPoint at the same size: (1068, 756) goes back to (1, 2).
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const View view = ViewOf(*this, PixelWidth(), PixelHeight());
  return {(screen.x - view.width * 0.5f) / view.scale + view.centre.x,
          (screen.y - view.height * 0.5f) / view.scale + view.centre.y, view.centre.z + screen.z};
}

void Camera::Render() {
  if (RenderTexture* texture = TargetTexture())
    RenderInto(texture->Target());
  else
    RenderInto(internal::ScreenFrame());
}

void Camera::DrawBackground(PixelTarget& target) {
  // These two modes leave the target's earlier pixels in place.
  if (clearFlags_ == CameraClearFlags::Depth || clearFlags_ == CameraClearFlags::Nothing) return;
  // Skybox mode without a sky material falls through to the plain background colour.
  const Material* sky =
      clearFlags_ == CameraClearFlags::Skybox ? RenderSettings::Skybox() : nullptr;
  const int height = target.Height(), width = target.Width();
  const Color tint = GlobalLight2D::SceneTint();
  // The scene tint scales the colour and leaves alpha as it was.
  auto lit = [&tint](Color c) { return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a}; };
  const bool gradient = sky != nullptr && sky->Shader == "SkyGradient";
  uint32_t flat = 0;
  if (gradient) {
    // A vertical gradient: one colour per row, from the main colour at the top, worked out
    // again only when the size or a colour changes.
    if (skyRows_.size() != static_cast<std::size_t>(height) || !(skyTop_ == sky->MainColor) ||
        !(skyBottom_ == sky->SecondColor) || !(skyTint_ == tint)) {
      skyRows_.resize(static_cast<std::size_t>(height));
      for (int row = 0; row < height; ++row) {
        // Samples the middle of the row: 4 rows give 0.125, 0.375, 0.625 and 0.875, so the blend
        // is even at both ends.
        const float t = (static_cast<float>(row) + 0.5f) / static_cast<float>(height);
        skyRows_[row] = PackColor(lit(Color::Lerp(sky->MainColor, sky->SecondColor, t)));
      }
      // Remembers the inputs the rows were built from, for the comparison on the next frame.
      skyTop_ = sky->MainColor;
      skyBottom_ = sky->SecondColor;
      skyTint_ = tint;
    }
  } else {
    // The background colour is used as set, while a sky colour is tinted by the scene light.
    flat = PackColor(sky == nullptr ? backgroundColor_ : lit(sky->MainColor));
  }
  uint32_t* pixels = target.Pixels();
  for (int row = 0; row < height; ++row) {
    // Skips rows that an opaque renderer will paint anyway. RenderInto must have sized the flags
    // to this target's height beforehand.
    if (coveredRows_[row] != 0) continue;
    uint32_t* line = pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    std::fill(line, line + width, gradient ? skyRows_[row] : flat);
  }
}

void Camera::RenderInto(PixelTarget& target) {
  // An empty target would give a scale of 0, and the margin below divides by the scale.
  if (target.Width() <= 0 || target.Height() <= 0) return;
  target.ResetClip();
  const View view = ViewOf(*this, target.Width(), target.Height());
  DrawContext& context = drawContext_;
  // The two offsets are the pixel where world (0, 0) lands. Rows count downwards, hence the plus
  // for y: a camera at (2, 1) with 108 pixels per unit on 1920 by 1080 gives 960 - 216 = 744 and
  // 540 + 108 = 648.
  context.Retarget(target, view.scale, view.width * 0.5f - view.centre.x * view.scale,
                   view.height * 0.5f + view.centre.y * view.scale, GlobalLight2D::SceneTint());
  // What the view shows of the world, a pixel wider all round.
  const float margin = 1 / view.scale;
  const Vector2 seenMin{view.centre.x - view.width * 0.5f / view.scale - margin,
                        view.centre.y - view.height * 0.5f / view.scale - margin};
  const Vector2 seenMax{view.centre.x + view.width * 0.5f / view.scale + margin,
                        view.centre.y + view.height * 0.5f / view.scale + margin};

  // Cleared each frame, because the loop below marks rows afresh from the renderers that pass
  // culling.
  coveredRows_.assign(static_cast<std::size_t>(target.Height()), 0);
  const bool masked = internal::SpriteMasksEnabled();
  std::vector<DrawEntry>& drawn = drawList_;
  drawn.clear();
  // Room for every renderer and as many again for those spawned later, made on the camera's
  // first frame: the list does not grow as the show goes on.
  if (const std::size_t all = Renderer::All().size(); drawn.capacity() < all) {
    drawn.reserve(2 * all);
    sortedRenderers_.reserve(2 * all);
  }
  for (Renderer* renderer : Renderer::All()) {
    if (!renderer->IsActiveAndEnabled()) continue;
    const SceneObject* object = renderer->GetSceneObject();
    if (object == nullptr || !cullingMask_.Includes(object->Layer())) continue;
    // A renderer that reports no bounds is kept, and so is one that just touches the edge of the
    // view.
    if (Vector2 min, max;
        renderer->WorldBounds(min, max) &&
        (max.x < seenMin.x || min.x > seenMax.x || max.y < seenMin.y || min.y > seenMax.y))
      continue;
    // A shape that a mask clips may not cover its rows: they keep their background.
    if (int begin = 0, end = 0; !(masked && internal::SpriteMasksClip(renderer->SortingLayerID(),
                                                                      renderer->SortingOrder())) &&
                                renderer->OpaqueRows(context, begin, end))
      std::fill(coveredRows_.begin() + begin, coveredRows_.begin() + end, uint8_t{1});
    // Layers sort by their value, not their ID, so it is looked up once here rather than in every
    // comparison.
    drawn.push_back({SortingLayer::GetLayerValueFromID(renderer->SortingLayerID()),
                     renderer->SortingOrder(), renderer->CreationIndex(), renderer});
  }
  // Lower entries are drawn first, so later ones land on top. The creation index separates equal
  // layers and orders, which keeps the result steady although std::sort is not stable.
  std::sort(drawn.begin(), drawn.end(), [](const DrawEntry& a, const DrawEntry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.creation < b.creation;
  });

  // Has to wait for the loop above to finish the covered rows, and has to precede the drawing,
  // which goes on top.
  DrawBackground(target);
  if (masked) {
    sortedRenderers_.clear();
    // Mask drawing receives the whole sorted list in one call, as a mask affects several
    // renderers.
    for (const DrawEntry& entry : drawn) sortedRenderers_.push_back(entry.renderer);
    internal::DrawSortedRenderers(context, sortedRenderers_);
  } else {
    for (const DrawEntry& entry : drawn) entry.renderer->Draw(context);
  }
  target.ResetClip();
}

// Prefers the earliest created active camera tagged "MainCamera", then the earliest active one of
// any tag, and returns null when none is active.
Camera* Camera::Main() {
  Camera* first = nullptr;
  for (Camera* camera : Cameras().cameras) {
    if (!camera->IsActiveAndEnabled()) continue;
    if (camera->GetSceneObject()->CompareTag("MainCamera")) return camera;
    if (first == nullptr) first = camera;
  }
  return first;
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> cameras;
  AllCameras(cameras);
  return cameras;
}

// Refills the caller's vector, so one kept between frames reuses its memory.
void Camera::AllCameras(std::vector<Camera*>& cameras) {
  cameras.clear();
  for (Camera* camera : Cameras().cameras)
    if (camera->IsActiveAndEnabled()) cameras.push_back(camera);
  // Render textures are drawn first, so that screen cameras can show them the same frame. The
  // creation order settles ties, so the sort needs no (allocating) stable sort.
  std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    const bool aTexture = a->TargetTexture() != nullptr, bTexture = b->TargetTexture() != nullptr;
    if (aTexture != bTexture) return aTexture;
    // Depth orders cameras of the same kind: a texture camera of depth 5 still comes before a
    // screen camera of depth -1.
    if (a->Depth() != b->Depth()) return a->Depth() < b->Depth();
    return a->creationIndex_ < b->creationIndex_;
  });
}

void Camera::Serialize(FieldVisitor& v) {
  Component::Serialize(v);
  Field(v, "orthographicSize", orthographicSize_);
  Field(v, "backgroundColor", backgroundColor_);
  Field(v, "clearFlags", clearFlags_);
  Field(v, "depth", depth_);
  Field(v, "cullingMask", cullingMask_.value);
  Field(v, "targetTexture", targetTexture_);
  Field(v, "postProcessing", postProcessing_);
  // Reading writes the field directly, past the check in SetOrthographicSize, so a stored zero,
  // negative or NaN size is replaced here.
  if (v.IsReading() && !(orthographicSize_ > 0)) orthographicSize_ = 5;
}

}  // namespace Engine
