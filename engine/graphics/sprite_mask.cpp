/*
 * Clips renderers to the shapes of sprite masks. Masks join a per-run list in OnEnable and leave
 * it in OnDisable. DrawSortedRenderers takes renderers already in drawing order, finds the masks
 * that apply to each and splits the list into runs with the same set. A run without masks draws
 * straight into the camera's target; a masked run is drawn into a spare layer, wiped there outside
 * the masks' sprites, and then blended over the target.
 */
#include "engine/graphics/sprite_mask.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/field_visitor.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/graphics/draw_context.h"
#include "engine/graphics/graphics_device.h"

namespace Engine {
namespace {

/// The enabled masks of the run and the pictures that clipped drawing reuses frame to frame.
struct SpriteMasks final : Subsystem {
  std::vector<SpriteMask*> enabled;
  PixelTarget layer;     // what the clipped renderers draw
  PixelTarget coverage;  // one mask's sprite, drawn to read its alpha
  std::vector<uint8_t> inside;
  // Rebuilt by each DrawSortedRenderers call; a mask's index here is its bit number.
  std::vector<SpriteMask*> active;
  void Run(FramePhase /*phase*/) override {}
};

SpriteMasks& Masks() { return Runtime::Get<SpriteMasks>(); }

/// Sorting position: the layer's place in the drawing order, then the order in the layer.
struct SortKey {
  int32_t layer, order;
  friend bool operator<(SortKey a, SortKey b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  }
};

SortKey KeyOf(int32_t layerId, int32_t order) {
  // Compares by the layer's position, not its id, so keys follow the drawing order.
  return {SortingLayer::GetLayerValueFromID(layerId), order};
}

/// The masks (bits into `active`) that clip a renderer.
uint64_t MasksOf(const Renderer& renderer, const std::vector<SpriteMask*>& active) {
  // Shifting by 64 or more is undefined, so `active` must hold at most 64 masks.
  uint64_t bits = 0;
  for (std::size_t i = 0; i < active.size(); ++i)
    if (active[i]->Clips(renderer.SortingLayerID(), renderer.SortingOrder())) bits |= 1ull << i;
  return bits;
}

/// A pixel rectangle, half-open.
struct Box {
  int x0, y0, x1, y1;
  [[nodiscard]] bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

/// The target pixels the mask's sprite covers.
Box BoxOf(const SpriteMask& mask, const DrawContext& context) {
  // Sprite and transform are used unchecked; DrawSortedRenderers lets only masks that have both
  // into `active`.
  const Sprite* sprite = mask.Sprite();
  const Matrix4x4& toWorld = mask.GetTransform()->LocalToWorldMatrix();
  const Vector2 min{-sprite->Pivot.x * sprite->Size.x, -sprite->Pivot.y * sprite->Size.y};
  const Vector2 max = min + sprite->Size;
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  // All four corners are needed because a turned sprite's extremes can lie at any of them.
  for (Vector2 corner : {min, max, Vector2{min.x, max.y}, Vector2{max.x, min.y}}) {
    const Vector2 p = context.ToPixels(toWorld.MultiplyPoint(corner));
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  const PixelTarget& target = context.Target();
  // Limits the value before the cast, since converting a float that does not fit an int is
  // undefined.
  auto hold = [](float v, int hi) {
    if (!(v > 0)) return 0;  // NaN too
    return v >= static_cast<float>(hi) ? hi : static_cast<int>(v);
  };
  // Rounds outwards: x from 10.7 to 20.2 gives 10 to 21, which is pixels 10 to 20. A sprite wholly
  // off one side ends up with equal edges, an empty box.
  return {hold(std::floor(x0), target.Width()), hold(std::floor(y0), target.Height()),
          hold(std::ceil(x1), target.Width()), hold(std::ceil(y1), target.Height())};
}

/// Draws `group` through the masks of `bits`.
void DrawClipped(DrawContext& context, std::span<Renderer* const> group, uint64_t bits,
                 SpriteMasks& s) {
  PixelTarget& target = context.Target();
  // Starts inside out, so the first mask's box replaces it and later ones widen it.
  Box box{target.Width(), target.Height(), 0, 0};
  for (std::size_t i = 0; i < s.active.size(); ++i) {
    if ((bits & (1ull << i)) == 0) continue;
    const Box b = BoxOf(*s.active[i], context);
    box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
           std::max(box.y1, b.y1)};
  }
  if (box.Empty()) return;  // the masks show nothing here: everything is clipped away
  const int width = box.x1 - box.x0, height = box.y1 - box.y0;
  for (PixelTarget* picture : {&s.layer, &s.coverage})
    if (picture->Width() != target.Width() || picture->Height() != target.Height())
      picture->Resize(target.Width(), target.Height());

  // The same mapping and light as the camera's, onto the layer and the coverage.
  const Vector2 origin = context.ToPixels({0, 0, 0});
  const Color light = context.Lit(Color::White());
  // One byte per pixel of the box, not of the target; it is set where at least one mask shows the
  // pixel.
  s.inside.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // Clear fills only the clip rectangle, so the clip comes first and each clear costs just the
  // box. Pixels outside it may be stale, but the loops below never read them.
  s.coverage.SetClip(box.x0, box.y0, width, height);
  DrawContext maskContext(s.coverage, context.Scale(), origin.x, origin.y, Color::White());
  for (std::size_t i = 0; i < s.active.size(); ++i) {
    if ((bits & (1ull << i)) == 0) continue;
    const SpriteMask& mask = *s.active[i];
    const Sprite* sprite = mask.Sprite();
    // Coverage starts afresh for each mask while `inside` keeps its marks, so overlapping masks
    // add up to their union.
    s.coverage.Clear(Color::Clear());
    const Vector2 min{-sprite->Pivot.x * sprite->Size.x, -sprite->Pivot.y * sprite->Size.y};
    Vector2 uvMin, uvMax;
    sprite->UvRect(uvMin, uvMax);
    maskContext.DrawQuad(mask.GetTransform()->LocalToWorldMatrix(), min, min + sprite->Size,
                         sprite->Texture.Get(), uvMin, uvMax, Color::White());
    // In the 0..255 scale of the alpha byte, with a strict test: a cutoff of 0.5 gives 127.5, so
    // alpha 128 passes and 127 does not. At 0 every pixel with some alpha passes, at 1 none does.
    const float cutoff = std::clamp(mask.AlphaCutoff(), 0.0f, 1.0f) * 255.0f;
    for (int y = 0; y < height; ++y) {
      const uint32_t* row =
          s.coverage.Pixels() +
          static_cast<std::size_t>(box.y0 + y) * static_cast<std::size_t>(target.Width()) + box.x0;
      uint8_t* in = s.inside.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (int x = 0; x < width; ++x)
        if (static_cast<float>(row[x] >> 24) > cutoff) in[x] = 1;
    }
  }
  s.coverage.ResetClip();

  s.layer.SetClip(box.x0, box.y0, width, height);
  s.layer.Clear(Color::Clear());
  DrawContext layerContext(s.layer, context.Scale(), origin.x, origin.y, light);
  // The group blends within itself in its sorted order first, and reaches the target as one
  // picture.
  for (Renderer* renderer : group) renderer->Draw(layerContext);
  s.layer.ResetClip();

  for (int y = 0; y < height; ++y) {
    const std::size_t row =
        static_cast<std::size_t>(box.y0 + y) * static_cast<std::size_t>(target.Width()) +
        static_cast<std::size_t>(box.x0);
    uint32_t* drawn = s.layer.Pixels() + row;
    const uint8_t* in =
        s.inside.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // A zeroed pixel is fully transparent, so blending it leaves the target as it was.
    for (int x = 0; x < width; ++x)
      if (in[x] == 0) drawn[x] = 0;
    internal::OverRow(target.Pixels() + row, drawn, width);
  }
}

}  // namespace

bool SpriteMask::Clips(int32_t sortingLayerId, int32_t sortingOrder) const {
  const SortKey key = KeyOf(sortingLayerId, sortingOrder);
  // The back end is excluded and the front end included: within one layer, back order 0 and front
  // order 5 clip orders 1 to 5, but not 0 or 6.
  return KeyOf(backLayer_, backOrder_) < key && !(KeyOf(frontLayer_, frontOrder_) < key);
}

// The list holds plain pointers, so a mask must pass through OnDisable before it is destroyed.
void SpriteMask::OnEnable() { Masks().enabled.push_back(this); }

void SpriteMask::OnDisable() { std::erase(Masks().enabled, this); }

void SpriteMask::Serialize(FieldVisitor& v) {
  Renderer::Serialize(v);
  Field(v, "sprite", sprite_);
  Field(v, "alphaCutoff", alphaCutoff_);
  Field(v, "frontSortingLayerID", frontLayer_);
  Field(v, "frontSortingOrder", frontOrder_);
  Field(v, "backSortingLayerID", backLayer_);
  Field(v, "backSortingOrder", backOrder_);
}

namespace internal {

bool SpriteMasksEnabled() { return !Masks().enabled.empty(); }

bool SpriteMasksClip(int32_t sortingLayerId, int32_t sortingOrder) {
  for (const SpriteMask* mask : Masks().enabled)
    if (mask->Clips(sortingLayerId, sortingOrder)) return true;
  return false;
}

void DrawSortedRenderers(DrawContext& context, std::span<Renderer* const> sorted) {
  SpriteMasks& s = Masks();
  s.active.clear();
  // Keeps the first 64 usable masks, one for each bit of the set; later ones do not clip.
  for (SpriteMask* mask : s.enabled)
    if (mask->Sprite() != nullptr && mask->GetTransform() != nullptr && s.active.size() < 64)
      s.active.push_back(mask);
  std::size_t i = 0;
  while (i < sorted.size()) {
    const uint64_t bits = s.active.empty() ? 0 : MasksOf(*sorted[i], s.active);
    // Only neighbours are joined, which keeps the drawing order: sets A, A, B, A make three runs.
    // Starting at i + 1 means each pass uses up at least one renderer.
    std::size_t end = i + 1;
    while (end < sorted.size() && MasksOf(*sorted[end], s.active) == bits) ++end;
    if (bits == 0) {
      for (std::size_t k = i; k < end; ++k) sorted[k]->Draw(context);
    } else {
      DrawClipped(context, sorted.subspan(i, end - i), bits, s);
    }
    i = end;
  }
}

}  // namespace internal
}  // namespace Engine
