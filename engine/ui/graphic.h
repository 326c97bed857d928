#pragma once
/// Graphics: the UI elements that draw something in their rectangle and that pointer raycasts
/// can hit. `Image` fills its rectangle with a sprite or a colour.

#include <span>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

class Camera;
class Canvas;
class PixelTarget;
class Texture2D;

/// Lets a component decide whether a pointer at a screen point may hit the graphic on its
/// object (or below it), for shapes that are not the whole rectangle.
class IRaycastFilter {
 public:
  virtual ~IRaycastFilter() = default;
  /// `eventCamera` is nullptr on an overlay canvas.
  [[nodiscard]] virtual bool IsRaycastLocationValid(Vector2 screenPosition,
                                                    Camera* eventCamera) = 0;
};

/// Draws into the frame on behalf of one graphic: shapes are given in the graphic's local
/// space (canvas units) and land where its canvas puts them on the screen.
class UiPainter {
 public:
  UiPainter(PixelTarget& target, const Canvas& canvas, const RectTransform& rect, float alpha);

  /// Fills a local rectangle; the canvas groups' alpha multiplies `color`.
  void FillRect(const LayoutRect& local, Color color);
  /// Draws the uv rectangle of `texture` over a local rectangle, tinted.
  void DrawTexture(const LayoutRect& local, const Texture2D& texture, Color tint,
                   Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});
  /// Screen pixels per local unit along x, for drawing text at its real size.
  [[nodiscard]] float PixelScale() const { return pixelScale_; }
  /// Whether local rectangles land on the screen unturned (the rasterizer's fastest path).
  [[nodiscard]] bool DrawsUpright() const;
  [[nodiscard]] float Alpha() const { return alpha_; }

 private:
  bool Corners(const LayoutRect& local, Vector2 (&pixels)[4]) const;

  PixelTarget& target_;
  const Canvas& canvas_;
  const RectTransform& rect_;
  float alpha_ = 1;
  float pixelScale_ = 1;
};

class Graphic : public Component {
 public:
  /// The colour the graphic draws with.
  [[nodiscard]] Color GetColor() const { return color_; }
  virtual void SetColor(Color color) { color_ = color; }
  /// Whether pointer raycasts can hit it.
  [[nodiscard]] bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }
  /// A multiplier on the colour that controls set for their state (highlighted, pressed...);
  /// kept apart from the colour so that code and controls do not overwrite each other.
  [[nodiscard]] Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  /// The colour as drawn: colour × tint.
  [[nodiscard]] Color DrawColor() const { return color_ * tint_; }

  /// The canvas the graphic belongs to, or nullptr.
  [[nodiscard]] Canvas* GetCanvas() const;
  /// Its rectangle, or nullptr when its object has a plain transform.
  [[nodiscard]] RectTransform* GetRectTransform() const;
  /// Whether a pointer at `screenPosition` hits this graphic: inside its rectangle and let
  /// through by the raycast filters on its object and ancestors.
  [[nodiscard]] virtual bool Raycast(Vector2 screenPosition) const;

  /// Draws the graphic; the frame's UI pass calls it in drawing order.
  virtual void OnDraw(UiPainter& painter) = 0;

  void Serialize(FieldVisitor& v) override;

 private:
  Color color_ = Color::White();
  bool raycastTarget_ = true;
  Color tint_ = Color::White();
};

/// A picture (a sprite) or a plain colour over the rectangle.
class Image : public Graphic {
 public:
  /// The picture; empty draws the colour alone.
  [[nodiscard]] Sprite* GetSprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* sprite) { sprite_ = sprite; }
  /// Keep the picture's proportions inside the rectangle.
  [[nodiscard]] bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool value) { preserveAspect_ = value; }
  /// The share of the picture shown, from its bottom edge up (1: all of it); clamped to 0..1.
  [[nodiscard]] float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  void OnDraw(UiPainter& painter) override;
  void Serialize(FieldVisitor& v) override;

 private:
  Ref<Sprite> sprite_;
  bool preserveAspect_ = false;
  float fillAmount_ = 1;
};

}  // namespace Engine
