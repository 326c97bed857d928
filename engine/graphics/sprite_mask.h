#pragma once
/// Sprite masks: a renderer that draws nothing itself and clips the renderers in its sorting
/// range to the texels of its sprite whose alpha is above a cutoff. A renderer is in the range
/// when it sorts after the back (layer, order) and not after the front one. Renderers inside
/// the ranges of several masks show where any of them lets them through.
///
///   auto* mask = stage->AddComponent<Engine::SpriteMask>();
///   mask->SetSprite(stageShape);
///   mask->SetBackSortingOrder(0);   // renderers of order 1 ...
///   mask->SetFrontSortingOrder(5);  // ... to 5, on the mask's layers, are clipped

#include <cstdint>
#include <span>

#include "engine/graphics/renderer.h"
#include "engine/graphics/sprite.h"

namespace Engine {

class DrawContext;

class SpriteMask : public Renderer {
 public:
  [[nodiscard]] Engine::Sprite* Sprite() const { return sprite_.Get(); }
  void SetSprite(Engine::Sprite* sprite) { sprite_ = sprite; }
  /// Texels with this alpha or less hide what the mask clips; 0.2 by default.
  [[nodiscard]] float AlphaCutoff() const { return alphaCutoff_; }
  void SetAlphaCutoff(float cutoff) { alphaCutoff_ = cutoff; }

  /// The range clipped: after (back layer, back order), up to (front layer, front order).
  [[nodiscard]] int32_t FrontSortingLayerID() const { return frontLayer_; }
  void SetFrontSortingLayerID(int32_t id) { frontLayer_ = id; }
  [[nodiscard]] int32_t FrontSortingOrder() const { return frontOrder_; }
  void SetFrontSortingOrder(int32_t order) { frontOrder_ = order; }
  [[nodiscard]] int32_t BackSortingLayerID() const { return backLayer_; }
  void SetBackSortingLayerID(int32_t id) { backLayer_ = id; }
  [[nodiscard]] int32_t BackSortingOrder() const { return backOrder_; }
  void SetBackSortingOrder(int32_t order) { backOrder_ = order; }

  /// Whether a renderer of this sorting layer id and order is clipped by the mask.
  [[nodiscard]] bool Clips(int32_t sortingLayerId, int32_t sortingOrder) const;

  void OnEnable() override;
  void OnDisable() override;
  void Serialize(FieldVisitor& v) override;

 private:
  Ref<Engine::Sprite> sprite_;
  float alphaCutoff_ = 0.2f;
  int32_t frontLayer_ = 0;
  int32_t frontOrder_ = 0;
  int32_t backLayer_ = 0;
  int32_t backOrder_ = 0;
};

namespace internal {
/// Whether any sprite mask is enabled (drawing takes the plain path when none is).
[[nodiscard]] bool SpriteMasksEnabled();
/// Whether an enabled mask's range holds this sorting place (a renderer there is clipped).
[[nodiscard]] bool SpriteMasksClip(int32_t sortingLayerId, int32_t sortingOrder);
/// Draws renderers sorted back to front, each clipped by the enabled masks whose range holds
/// it; the cameras call it.
void DrawSortedRenderers(DrawContext& context, std::span<Renderer* const> sorted);
}  // namespace internal

}  // namespace Engine
