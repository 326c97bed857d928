#pragma once
/// Queries against the 2D physics world.

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"

namespace Engine {

class Collider2D;

/// What a cast found: the collider, the point of contact and the surface normal there.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point;
  Vector2 normal;
  /// Where along the cast the hit lies, 0 at its start and 1 at its end.
  float fraction = 0;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  /// The first collider (triggers included only when `hitTriggers`) that the segment from
  /// `from` to `to` crosses, among the layers of `mask`.
  [[nodiscard]] static RaycastHit2D Linecast(Vector2 from, Vector2 to,
                                             LayerMask mask = LayerMask{-1},
                                             bool hitTriggers = false);
  /// Gravity of the world, in units per second squared.
  [[nodiscard]] static Vector2 Gravity();
  static void SetGravity(Vector2 gravity);
  /// Whether objects on these two layers collide (all pairs do unless switched off).
  static void IgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore = true);
  [[nodiscard]] static bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB);
};

}  // namespace Engine
