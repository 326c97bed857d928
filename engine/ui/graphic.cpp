/*
 * Turns rectangles given in an element's local units into pixels on a render target, and answers
 * whether a pointer hits an element. A UiPainter sends each rectangle through the element's world
 * matrix and the canvas projection, then picks a plain box draw when the result is unturned and a
 * four-vertex quad otherwise. An Image works out its area, colour and uv range first and hands
 * them to the painter, which applies the group alpha last. Raycasts test the rectangle, then the
 * filters from the element's object up to its root canvas.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/field_visitor.h"
#include "engine/core/scene_object.h"
#include "engine/graphics/raster.h"
#include "engine/graphics/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

namespace Engine {

// ---------------------------------------------------------------- UiPainter

UiPainter::UiPainter(PixelTarget& target, const Canvas& canvas, const RectTransform& rect,
                     float alpha)
    : target_(target), canvas_(canvas), rect_(rect), alpha_(alpha) {
  // The scale is the screen distance between the local points (0,0) and (1,0): a unit that lands 2
  // pixels long gives 2. It keeps its default of 1 if either point cannot be projected, and the
  // floor of 0.001 keeps it above zero for an element scaled to nothing.
  Vector2 origin, unitX;
  const Matrix4x4& m = rect_.LocalToWorldMatrix();
  if (canvas_.WorldToScreen(m.MultiplyPoint({0, 0, 0}), origin) &&
      canvas_.WorldToScreen(m.MultiplyPoint({1, 0, 0}), unitX))
    pixelScale_ = std::max(1e-3f, (unitX - origin).Magnitude());
}

bool UiPainter::Corners(const LayoutRect& local, Vector2 (&pixels)[4]) const {
  const Matrix4x4& m = rect_.LocalToWorldMatrix();
  // The order is bottom left, top left, top right, bottom right. Upright and the vertex arrays
  // below index the corners by it, so it must not change alone.
  const Vector3 corners[4] = {{local.x, local.y, 0},
                              {local.x, local.y + local.height, 0},
                              {local.x + local.width, local.y + local.height, 0},
                              {local.x + local.width, local.y, 0}};
  const float height = static_cast<float>(target_.Height());
  for (int i = 0; i < 4; ++i) {
    Vector2 screen;
    // One corner that cannot be projected rejects the whole rectangle. `pixels` may then be partly
    // written, so callers draw nothing on false.
    if (!canvas_.WorldToScreen(m.MultiplyPoint(corners[i]), screen)) return false;
    // With a height of 600, a screen y of 100 becomes row 500.
    pixels[i] = {screen.x, height - screen.y};  // the target counts rows from the top
  }
  return true;
}

namespace {

/// An unturned screen box: top left corner and size in pixels.
struct UprightBox {
  float x = 0, y = 0, width = 0, height = 0;
  bool mirroredX = false, mirroredY = false;
};

/// Whether corners bottom left, top left, top right, bottom right (target pixels) make an
/// unturned box, which the rasterizer draws row by row without edge tests.
bool Upright(const Vector2 (&p)[4], UprightBox& box) {
  // The comparison is exact on purpose of choice, not of shape: a box turned by a hair, or by a
  // quarter turn, fails here and is drawn as a quad instead.
  if (!(p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[0].y == p[3].y)) return false;
  // Unmirrored, the right edge has the larger x and the bottom edge the larger y, since rows grow
  // downwards. A top left corner at x 300 with a top right at x 100 gives mirroredX, x 100 and
  // width 200.
  box.mirroredX = p[2].x < p[1].x;
  box.mirroredY = p[0].y < p[1].y;
  box.x = std::min(p[1].x, p[2].x);
  box.y = std::min(p[1].y, p[0].y);
  box.width = std::fabs(p[2].x - p[1].x);
  box.height = std::fabs(p[0].y - p[1].y);
  return true;
}

}  // namespace

// Probes with the unit square, because turning comes from the transform and the canvas, not from
// the rectangle drawn. A failed projection counts as not upright.
bool UiPainter::DrawsUpright() const {
  Vector2 p[4];
  UprightBox box;
  return Corners({0, 0, 1, 1}, p) && Upright(p, box);
}

void UiPainter::FillRect(const LayoutRect& local, Color color) {
  // `color` is a copy, so the caller's value stays as it was. An alpha of 0.5 in a group at 0.5
  // draws at 0.25, and a result of 0 or less skips the projection altogether.
  color.a *= alpha_;
  if (color.a <= 0) return;
  Vector2 p[4];
  if (!Corners(local, p)) return;
  if (UprightBox box; Upright(p, box)) {
    // The mirror flags are ignored here, as a single colour looks the same either way round.
    target_.FillRect(box.x, box.y, box.width, box.height, color);
    return;
  }
  const RasterVertex vertices[4] = {
      {p[0], {0, 1}, color}, {p[1], {0, 0}, color}, {p[2], {1, 0}, color}, {p[3], {1, 1}, color}};
  target_.DrawQuad(vertices, nullptr);
}

void UiPainter::DrawTexture(const LayoutRect& local, const Texture2D& texture, Color tint,
                            Vector2 uvMin, Vector2 uvMax) {
  tint.a *= alpha_;
  if (tint.a <= 0) return;
  Vector2 p[4];
  if (!Corners(local, p)) return;
  // Texture rows start at the top, so the rectangle's bottom edge reads the uv's bottom row.
  if (UprightBox box; Upright(p, box)) {
    // A mirrored box reads its texture mirrored.
    if (box.mirroredX) std::swap(uvMin.x, uvMax.x);
    // The box holds only a top left corner and a positive size, so a flip can survive only in the
    // uvs: a range of 0 to 1 becomes 1 to 0.
    if (box.mirroredY) std::swap(uvMin.y, uvMax.y);
    target_.DrawTexture(box.x, box.y, box.width, box.height, texture, tint, uvMin, uvMax);
    return;
  }
  // No mirror handling is needed on this path, since each corner carries its own uv wherever it
  // lands.
  const RasterVertex vertices[4] = {{p[0], {uvMin.x, uvMax.y}, tint},
                                    {p[1], {uvMin.x, uvMin.y}, tint},
                                    {p[2], {uvMax.x, uvMin.y}, tint},
                                    {p[3], {uvMax.x, uvMax.y}, tint}};
  target_.DrawQuad(vertices, &texture);
}

// ---------------------------------------------------------------- Graphic

Canvas* Graphic::GetCanvas() const {
  // The nearest canvas may be nested in another; its root is returned, and Raycast relies on that
  // to know where its walk ends.
  Canvas* canvas = GetComponentInParent<Canvas>();
  return canvas != nullptr ? canvas->RootCanvas() : nullptr;
}

RectTransform* Graphic::GetRectTransform() const { return RectTransform::Of(GetTransform()); }

bool Graphic::Raycast(Vector2 screenPosition) const {
  const RectTransform* rect = GetRectTransform();
  Canvas* canvas = GetCanvas();
  if (rect == nullptr || canvas == nullptr) return false;
  if (!rect->ContainsScreenPoint(screenPosition)) return false;
  Camera* camera = canvas->EventCamera();
  // Any enabled filter on the way up can veto the hit. The check for the canvas comes after the
  // object's components, so filters on the root canvas's own object still count, and nested
  // canvases do not stop the walk.
  for (const SceneObject* o = GetSceneObject(); o != nullptr; o = o->Parent()) {
    for (const auto& component : o->Components()) {
      auto* filter = internal::ComponentCast<IRaycastFilter>(component.get());
      if (filter != nullptr && component->IsActiveAndEnabled() &&
          !filter->IsRaycastLocationValid(screenPosition, camera))
        return false;
    }
    if (o->GetComponent<Canvas>() == canvas) break;
  }
  return true;
}

void Graphic::Serialize(FieldVisitor& v) {
  // The tint is not passed to the visitor, because it reflects a control's current state.
  Field(v, "color", color_);
  Field(v, "raycastTarget", raycastTarget_);
}

// ---------------------------------------------------------------- Image

void Image::OnDraw(UiPainter& painter) {
  const RectTransform* rect = GetRectTransform();
  if (rect == nullptr) return;
  LayoutRect area = rect->Rect();
  const Sprite* sprite = GetSprite();
  Color color = DrawColor();
  if (sprite != nullptr) color = color * sprite->Tint;
  if (sprite != nullptr && preserveAspect_ && sprite->Size.x > 0 && sprite->Size.y > 0 &&
      area.width > 0 && area.height > 0) {
    // A square sprite (aspect 1) in a 200 by 100 area finds 2 > 1, so the width shrinks to 100 and
    // the height stays. The tests above keep both divisions away from zero.
    const float aspect = sprite->Size.x / sprite->Size.y;
    const Vector2 center = area.Center();
    if (area.width / area.height > aspect) {
      area.width = area.height * aspect;
    } else {
      area.height = area.width / aspect;
    }
    // The centre was taken before the resize, so the smaller area stays in the middle of the
    // rectangle.
    area.x = center.x - area.width / 2;
    area.y = center.y - area.height / 2;
  }
  if (fillAmount_ <= 0) return;
  // Cutting after the aspect fit makes the share one of the picture, not of the whole rectangle.
  // Only the height changes, so the bottom edge stays in place.
  if (fillAmount_ < 1) area.height *= fillAmount_;
  if (sprite != nullptr && sprite->Texture) {
    Vector2 uvMin, uvMax;
    // With uvs from 0 to 1 and a fill of 0.25, uvMin.y becomes 0.75, which matches the quarter of
    // the height kept above and avoids squashing the picture.
    sprite->UvRect(uvMin, uvMax);
    // Texture rows run from the top: the filled bottom part reads the picture's lower rows.
    uvMin.y = uvMax.y - (uvMax.y - uvMin.y) * fillAmount_;
    painter.DrawTexture(area, *sprite->Texture, color, uvMin, uvMax);
  } else {
    painter.FillRect(area, color);
  }
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::Serialize(FieldVisitor& v) {
  Graphic::Serialize(v);
  Field(v, "sprite", sprite_);
  Field(v, "preserveAspect", preserveAspect_);
  Field(v, "fillAmount", fillAmount_);
}

}  // namespace Engine
